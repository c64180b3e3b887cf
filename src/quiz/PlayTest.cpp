/*
 * Runs a quiz of paired statements and turns the picks into a result code. Start draws statements
 * for the sex in the session and QustMix interleaves them into TatalQuest; from then on count
 * alone decides which two entries are on screen. Both choice buttons go through Choose, which
 * records the pick, then either advances count or closes the test through ResultImage. The outcome
 * leaves through the static fields of ResultPrint and, once ResultButton is pressed, through the
 * preferences. Update only drives the panel's pop-in.
 */
#include "quiz/PlayTest.h"

#include <utility>

#include "ads/AdMobManager.h"
#include "app/engine.h"
#include "app/log.h"
#include "audio/SoundManager.h"
#include "codec/answer_list_codec.h"
#include "quiz/statement_banks.h"
#include "results/ResultPrint.h"
#include "shell/scene_names.h"
#include "shell/screen_words.h"

namespace lumi {

LUMI_REGISTER_COMPONENT(PlayTest)

bool& PlayTest::Man() { return Session::Current().test.Man; }
float& PlayTest::addX() { return Session::Current().test.addX; }

namespace {

constexpr const char* kAnswersKey = "선택문제";

// Fills one bank from content and draws kDrawn different entries of it, in draw order.
// A bank whose content is missing stays empty, and so does its drawn list.
void BuildAndDraw(const Resources& resources, const char* name, int32_t code, int size, std::vector<Quest>& bank,
                  std::vector<Quest>& drawn, const char* log_prefix) {
  // Both lists are emptied before the content is read, so a failed read cannot leave statements of
  // an earlier test behind.
  bank.clear();
  drawn.clear();
  // The result holds exactly size texts or none, which is why the loops below index it without
  // further checks.
  std::vector<std::string> texts = StatementBank(resources, name, static_cast<std::size_t>(size));
  if (texts.empty()) return;
  drawn.assign(PlayTest::kDrawn, Quest{});
  bank.assign(static_cast<std::size_t>(size), Quest{});
  for (auto& q : bank) {
    q.type = code;
    q.On = false;
  }
  for (int i = 0; i < size; ++i) bank[static_cast<std::size_t>(i)].text = std::move(texts[static_cast<std::size_t>(i)]);
  for (int p = 0; p < PlayTest::kDrawn; ++p) {
    // Drawing again until an unused entry turns up gives distinct statements. It ends only because
    // the banks (30 and 28) hold more than kDrawn entries; a bank smaller than kDrawn would loop
    // forever.
    int r = Random::Range(0, size);
    while (bank[static_cast<std::size_t>(r)].On) r = Random::Range(0, size);
    Quest& entry = bank[static_cast<std::size_t>(r)];
    entry.On = true;
    drawn[static_cast<std::size_t>(p)] = entry;
    if (log_prefix) Debug::Log(log_prefix + entry.text);
  }
}

void SetText(Label* label, const std::string& text) {
  if (label) label->text = text;
}

}  // namespace

void PlayTest::Describe(Describer& d) {
  d.Field("QuestTypeSex", &QuestTypeSex);
  d.Field("QuestTypeSexMan", &QuestTypeSexMan);
  d.Field("QuestTypeSexWoman", &QuestTypeSexWoman);
  d.Field("Quest1", &Quest1);
  d.Field("Quest2", &Quest2);
  d.Field("QuestCount", &QuestCount);
  d.Field("Result", &Result);
  d.Field("netOn2", &netOn2);
  d.Field("infor", &infor);
  d.Field("MainPop", &MainPop);
  d.Field("RectT", &RectT);
  d.Op("Chice1Button", [this] { Chice1Button(); });
  d.Op("Chice2Button", [this] { Chice2Button(); });
  d.Op("ResultButton", [this] { ResultButton(); });
  d.Op("MainPopButton", [this] { MainPopButton(); });
  d.Op("MainGoBuutton", [this] { MainGoBuutton(); });
  d.Op("CloesBuutton", [this] { CloesBuutton(); });
}

// The answer list and TatalQuest must be emptied here because Record and QustMix only append. The
// banks have to be drawn before QustMix reads them, and Man() must keep its value in between,
// since Drawn asks it again.
void PlayTest::Start() {
  TypeCountTest = {{0, 1}, {0, 2}, {0, 3}};
  stringQuest.clear();
  TextAni();
  TatalQuest.clear();
  Order = {0, 1, 2};
  if (Man()) {
    if (QuestTypeSex) QuestTypeSex->sprite = QuestTypeSexMan;
    TextQustSetMan();
  } else {
    if (QuestTypeSex) QuestTypeSex->sprite = QuestTypeSexWoman;
    TextQustSetWoman();
  }
  QustMix();
}

void PlayTest::Update() { TextAni(); }

// The units digit of a code is the type number minus one and the tens digit is the sex. Record and
// ResultImage both rely on this scheme, so a new code must be added there too.
void PlayTest::TextQustSetMan() {
  const Resources& res = engine().resources();
  BuildAndDraw(res, "CuteBoyQuest", 10, kManBankSize, CuteBoyQuest, ExamCuteBoyQuest, "귀요미문제: ");
  BuildAndDraw(res, "SharpBoyQuest", 11, kManBankSize, SharpBoyQuest, ExamSharpBoyQuest, "자상문제: ");
  BuildAndDraw(res, "ToughBoyQuest", 12, kManBankSize, ToughBoyQuest, ExamToughBoyQuest, "터프문제: ");
}

void PlayTest::TextQustSetWoman() {
  const Resources& res = engine().resources();
  BuildAndDraw(res, "CuteGirlQuest", 20, kWomanBankSize, CuteGirlQuest, ExamCuteGirlQuest, nullptr);
  BuildAndDraw(res, "SharpGirlQuest", 21, kWomanBankSize, SharpGirlQuest, ExamSharpGirlQuest, nullptr);
  BuildAndDraw(res, "SexyGirlQuest", 22, kWomanBankSize, SexyGirlQuest, ExamSexyGirlQuest, nullptr);
}

const std::vector<Quest>& PlayTest::Drawn(int t) const {
  switch (t) {
    case 0:
      return Man() ? ExamCuteBoyQuest : ExamCuteGirlQuest;
    case 1:
      return Man() ? ExamSharpBoyQuest : ExamSharpGirlQuest;
    default:
      return Man() ? ExamToughBoyQuest : ExamSexyGirlQuest;
  }
}

void PlayTest::QustMix() {
  Debug::Log(std::string(19, '=') + "믹싱된 총 문제" + std::string(20, '='));
  for (int i = 0; i < 20; ++i) {
    int a = Random::Range(0, 2);
    int b = Random::Range(0, 2);
    std::swap(Order[static_cast<std::size_t>(a)], Order[static_cast<std::size_t>(b)]);
  }
  // Taking one statement per type in each round keeps the types of a pair different. With types A,
  // B, C, two rounds give A B C A B C, shown as A-B, C-A, B-C; six rounds give 18 statements, or
  // nine pairs.
  for (std::size_t i = 0; i < static_cast<std::size_t>(kDrawn); ++i)
    for (int j = 0; j < 3; ++j) {
      const std::vector<Quest>& list = Drawn(Order[static_cast<std::size_t>(j)] % 3);
      // A bank without content has no drawn list; the test then stays incomplete.
      if (i < list.size()) TatalQuest.push_back(list[i]);
    }
  count = 0;
  ShowPair();
  SetText(QuestCount, words::Filled(words::kQuiz, "question", "n", "1"));
  for (const Quest& q : TatalQuest) {
    Debug::Log("문제: " + q.text);
    Debug::Log("타입: " + std::to_string(q.type));
  }
}

void PlayTest::ShowPair() {
  const std::size_t first = 2 * static_cast<std::size_t>(count);
  // Pair 4 shows entries 8 and 9. Past the end the labels go blank, as for pair 6 when one bank is
  // missing and only 12 statements exist.
  SetText(Quest1, first < TatalQuest.size() ? TatalQuest[first].text : std::string());
  SetText(Quest2, first + 1 < TatalQuest.size() ? TatalQuest[first + 1].text : std::string());
}

// The text is taken from the label, so this must run before ShowPair replaces it. A type outside
// the cases still enters the answer list but adds to no tally.
void PlayTest::Record(Label* label, const Quest& chosen) {
  stringQuest.push_back(label ? label->text : chosen.text);
  switch (chosen.type) {
    case 10:
    case 20:
      TypeCountTest[0].Addcount += 1;
      Debug::Log("귀요미선택");
      break;
    case 11:
    case 21:
      TypeCountTest[1].Addcount += 1;
      Debug::Log("자상함선택");
      break;
    case 12:
    case 22:
      TypeCountTest[2].Addcount += 1;
      Debug::Log("터프선택");
      break;
    default:
      break;
  }
}

void PlayTest::Choose(Label* label, std::size_t side) {
  SoundManager::Play(*this, &SoundManager::Button, 1);
  // After the ninth answer count is 99, so further presses play the sound and change nothing. The
  // size check protects the fixed indexes used in Record.
  if (count > 8 || count < 0 || TypeCountTest.size() != 3) return;
  const std::size_t entry = 2 * static_cast<std::size_t>(count) + side;
  if (entry >= TatalQuest.size()) return;  // no statement on this button (content missing)
  const Quest chosen = TatalQuest[entry];
  if (count == 8) {
    Record(label, chosen);
    count = 99;
    if (Result) Result->SetActive(true);
    if (infor) infor->SetActive(false);
    ResultImage();
    // The result and its answers are kept together, whatever the store makes of them later.
    ResultPrint::IdeaAnswers = answers::Encode(stringQuest);
    return;
  }
  Record(label, chosen);
  // count is still the zero-based pair just answered, so the next question's number is count + 2:
  // after pair 0 the label reads 2.
  SetText(QuestCount, words::Filled(words::kQuiz, "question", "n", std::to_string(count + 2)));
  count += 1;
  if (count == 8) SetText(QuestCount, words::Text(words::kQuiz, "last_question"));
  addX() = 0.35f;
  ShowPair();
}

void PlayTest::Chice1Button() { Choose(Quest1, 0); }
void PlayTest::Chice2Button() { Choose(Quest2, 1); }

// Sorts the tallies in ascending order, so the winner ends at index 2. Tallies 2, 4, 3 for types
// 1, 2, 3 make type 2 the winner, and the code is 11 for a man. The sort breaks the link between
// index and type that Record needs, so it must follow the last Record.
void PlayTest::ResultImage() {
  if (TypeCountTest.size() != 3) return;
  for (std::size_t a = 0; a < 2; ++a)
    for (std::size_t j = a + 1; j < 3; ++j)
      if (TypeCountTest[j].Addcount < TypeCountTest[a].Addcount) std::swap(TypeCountTest[j], TypeCountTest[a]);
  const int32_t base = Man() ? 10 : 20;
  ResultPrint::IdeaTypeImage = base + (TypeCountTest[2].type - 1);
  if (TypeCountTest[0].Addcount == TypeCountTest[1].Addcount &&
      TypeCountTest[1].Addcount == TypeCountTest[2].Addcount) {
    ResultPrint::IdeaTypeImage = base + Random::Range(0, 3);
  } else if (TypeCountTest[1].Addcount == TypeCountTest[2].Addcount) {
    // Two types share the top score, and their sum identifies them: 3 is types 1 and 2, 4 is 1 and
    // 3, 5 is 2 and 3. Tallies 1, 4, 4 give 5, so a man's result is 11 or 12 at random. A tie of
    // the lower two needs no handling.
    const int32_t s = TypeCountTest[1].type + TypeCountTest[2].type;
    const int r = Random::Range(0, 2);
    if (s == 3)
      ResultPrint::IdeaTypeImage = r == 1 ? base + 1 : base + 0;
    else if (s == 4)
      ResultPrint::IdeaTypeImage = r == 1 ? base + 2 : base + 0;
    else if (s == 5)
      ResultPrint::IdeaTypeImage = r == 1 ? base + 2 : base + 1;
  }
  for (const TypeCount& t : TypeCountTest)
    Debug::Log("점수" + std::to_string(t.Addcount) + "타입" + std::to_string(t.type));
}

// The width grows by three times the frame time, so from 0.35 it takes about 0.22 to reach 1. A
// step may overshoot, and the second test then sets the scale to exactly 1.
void PlayTest::TextAni() {
  if (addX() < 1) {
    addX() += 3 * Time::deltaTime();
    if (RectT) RectT->localScale = {addX(), 1, 1};
  }
  if (addX() >= 1 && RectT) RectT->localScale = {1, 1, 1};
}

void PlayTest::SaveScores() {
  if (!PlayerPrefs::SetString(kAnswersKey, answers::Encode(stringQuest))) {
    // The result screen goes on with the answers held beside the result (a save writes them);
    // the player hears that this test's answers were not kept.
    Debug::Log(std::string("선택문제를 저장하지 못했습니다: ") + engine().prefs().LastError());
    engine().Notice(words::Text(words::kQuiz, "save_failed"));
  }
}

// Without a network the method stops before saving, so the answers stay in place and the button
// can be pressed again. A failed save does not hold back the result screen.
void PlayTest::ResultButton() {
  SoundManager::Play(*this, &SoundManager::Button, 1);
  if (Application::internetReachability() == Reachability::NotReachable) {
    if (netOn2) netOn2->enabled = true;
    return;
  }
  if (netOn2) netOn2->enabled = false;
  SaveScores();
  count = 0;
  if (AdMobManager::instance) AdMobManager::instance->ShowInterstitialAd();
  SceneManager::LoadScene(scene::kResults);
}

void PlayTest::MainPopButton() {
  SoundManager::Play(*this, &SoundManager::Button, 1);
  if (MainPop) MainPop->SetActive(true);
}

void PlayTest::MainGoBuutton() {
  SoundManager::Play(*this, &SoundManager::Button, 1);
  SceneManager::LoadScene(scene::kMainMenu);
}

void PlayTest::CloesBuutton() {
  SoundManager::Play(*this, &SoundManager::Button, 1);
  if (MainPop) MainPop->SetActive(false);
}

}  // namespace lumi
