// The date's state as one value: taken at any beat of whole dates of every venue and both sexes,
// stored and read back, and given to a fresh date screen, which goes on as the date did; and the
// stored form refused, with its reason, when it is not a whole state of a known version.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "codec/base64.h"
#include "date/DateHistory.h"
#include "date/DateResume.h"
#include "date/DateState.h"
#include "date/beat_store.h"
#include "date/wording.h"
#include "date_fixture.h"

namespace lumi {
namespace {

using testing::DateTest;
using testing::Partner;
using testing::Seen;

std::string Describe(const Seen& s) {
  std::string labels;
  for (auto& l : s.labels) labels += l + "|";
  return s.scene + " " + std::to_string(s.next) + " [" + s.place + " " + s.background + "] " + s.narr + " / " + s.talk +
         (s.talkShown ? " (bubble)" : "") + " {" + labels + "}";
}

class DateStateTest : public DateTest {
 protected:
  // One input point of a date: what was seen, and the state stored there.
  struct Beat {
    Seen seen;
    std::string stored;
  };

  // Plays on from here to the end buttons: at input point i the panel's option (pick + i) % n is
  // taken. Records each input point from `first` on.
  void PlayOn(std::vector<Beat>& beats, unsigned pick, std::size_t first, std::size_t until = 400) {
    for (std::size_t i = first; i < until; ++i) {
      Settle();
      if (HasFatalFailure()) return;
      beats.push_back({Look(), date::EncodeStateText(dm->State())});
      if (dm->EndButton->activeInHierarchy() || i + 1 == until) return;
      Advance(pick, i);
      if (HasFatalFailure()) return;
    }
    FAIL() << "the date did not end";
  }
  // The player's move at input point i.
  void Advance(unsigned pick, std::size_t i) {
    if (OpenPanel()) {
      const std::vector<std::string> labels = PanelLabels();
      Pick(labels[(pick + i) % labels.size()]);
    } else if (dm->Result->activeInHierarchy()) {
      Tap("Canvas/GameView/Result");
    } else {
      Press();
    }
    if (HasFatalFailure()) return;
    if (Scene() == "seaScene4" && Next() == 6) Interlude();
  }
  // The sea route's video interlude, and back to the date.
  void Interlude() {
    for (int f = 0; f < 120 && engine.SceneName() == "데이트하기"; ++f) engine.Tick();
    dm = nullptr;
    ASSERT_EQ(engine.SceneName(), "동영상씬");
    GameObject* close = At("Canvas/ClossButton");
    for (int f = 0; f < 300 && !close->activeInHierarchy(); ++f) engine.Tick();
    Tap("Canvas/ClossButton");
    dm = engine.FindComponent<DateManager>();
    ASSERT_NE(dm, nullptr);
  }
};

// Every beat of a date of each venue, for both sexes: the stored state is small and reads back
// as the same value; a fresh screen given the state of a beat shows that beat and plays on
// exactly as the date did, to the same grade.
TEST_F(DateStateTest, AFreshScreenGivenTheStateOfABeatGoesOnAsTheDateDid) {
  std::set<std::string> scenes;
  std::size_t largest = 0;
  for (bool male : {true, false}) {
    for (unsigned pick = 0; pick < testing::kPlaces; ++pick) {
      SCOPED_TRACE((male ? "man, pick " : "woman, pick ") + std::to_string(pick));
      Partner p;
      p.male = male;
      if (!male) p.you = "하윤", p.picture = engine.resources().SpriteKeysIn("여_귀여움").front();
      Open(p);
      std::vector<Beat> played;
      PlayOn(played, pick, 0);
      if (HasFatalFailure()) return;
      ASSERT_GT(played.size(), 40u);
      for (auto& b : played) {
        std::string why;
        const auto decoded = date::DecodeStateText(b.stored, &why);
        ASSERT_TRUE(decoded) << why << " at " << Describe(b.seen);
        EXPECT_EQ(date::EncodeStateText(*decoded), b.stored) << Describe(b.seen);
        const auto bytes = base64::Decode(b.stored);
        largest = std::max(largest, bytes->size());
        scenes.insert(b.seen.scene);
      }

      // Three beats of the date, each given to a fresh screen.
      for (std::size_t at : {std::size_t{3}, played.size() / 2, played.size() - 2}) {
        SCOPED_TRACE("from beat " + std::to_string(at) + ": " + Describe(played[at].seen));
        LoadNow("데이트하기");
        dm = engine.FindComponent<DateManager>();
        ASSERT_NE(dm, nullptr);
        engine.Tick();
        if (engine.ads().InterstitialShowing()) engine.ads().CloseInterstitial();
        std::string why;
        const auto state = date::DecodeStateText(played[at].stored, &why);
        ASSERT_TRUE(state) << why;
        dm->Restore(*state);
        std::vector<Beat> resumed;
        PlayOn(resumed, pick, at);
        if (HasFatalFailure()) return;
        ASSERT_EQ(resumed.size(), played.size() - at);
        for (std::size_t i = 0; i < resumed.size(); ++i) {
          ASSERT_EQ(Describe(resumed[i].seen), Describe(played[at + i].seen)) << "beat " << at + i;
          ASSERT_EQ(resumed[i].stored, played[at + i].stored) << "beat " << at + i;
        }
      }
    }
  }
  for (const char* venue : {"movieScene", "parkScene", "songScene", "WaterParkScene", "baesBallScene", "seaScene"})
    EXPECT_TRUE(scenes.count(venue)) << venue << " was never played";
  EXPECT_LE(largest, 4096u);
  RecordProperty("largest_state_bytes", static_cast<int>(largest));
}

// ------------------------------------------------------------------ resume

class DateResumeTest : public DateStateTest {
 protected:
  struct Kept {
    std::string state, history;
    std::vector<Session::HistoryLine> lines;  // the history popup's lines at that beat
    std::string added;                        // the lines added after `history`
  };
  Kept Record() {
    return {engine.prefs().GetString(DateManager::kResumeKey), engine.prefs().GetString(DateManager::kResumeHistoryKey),
            engine.session().dateHistory, engine.prefs().GetString(DateManager::kResumeAddedLinesKey)};
  }
  // The record as the build before wrote it: the whole history under its key, no added lines.
  static Kept AsBefore(const Kept& k) { return {k.state, DateHistory::EncodeLines(k.lines), k.lines, ""}; }
  // A new start of the game on the same store: a fresh session, the store as `kept` left it, the
  // main menu.
  void Restart(const Kept& kept) {
    dm = nullptr;
    LoadNow("메인화면");
    engine.session() = Session{};
    engine.prefs().SetString(DateManager::kResumeKey, kept.state);
    engine.prefs().SetString(DateManager::kResumeHistoryKey, kept.history);
    if (kept.added.empty())
      engine.prefs().DeleteKey(DateManager::kResumeAddedLinesKey);
    else
      engine.prefs().SetString(DateManager::kResumeAddedLinesKey, kept.added);
    LoadNow("메인화면");
    Frames(2);
  }
  std::string PopupText() { return At("Canvas/DateResume/ResumePopUp/Card/Text")->label->text; }
  bool PopupShown() { return Shown("Canvas/DateResume/ResumePopUp"); }
};

// A date left at any beat (the game killed there: the store as it was at that beat) is offered on
// the next start and comes back at that beat, with its history, and goes on as it would have; a
// finished date leaves nothing to offer. Every other date is left as the build before wrote it (the
// whole history under its key and nothing else), which comes back the same.
TEST_F(DateResumeTest, ADateLeftAtABeatIsOfferedAndComesBackThere) {
  std::set<std::string> scenes;
  for (bool male : {true, false}) {
    for (unsigned pick = 0; pick < testing::kPlaces; ++pick) {
      SCOPED_TRACE((male ? "man, pick " : "woman, pick ") + std::to_string(pick));
      Partner p;
      p.male = male;
      if (!male) p.you = "하윤", p.picture = engine.resources().SpriteKeysIn("여_귀여움").front();
      Open(p);
      std::vector<Beat> played;
      std::vector<Kept> kept;
      // The reference date, with the store's record at each beat.
      for (std::size_t i = 0; i < 400; ++i) {
        PlayOn(played, pick, i, i + 1);
        if (HasFatalFailure()) return;
        kept.push_back(Record());
        if (dm->EndButton->activeInHierarchy()) break;
        Advance(pick, i);
        if (HasFatalFailure()) return;
      }
      ASSERT_TRUE(dm->EndButton->activeInHierarchy());
      for (const char* key :
           {DateManager::kResumeKey, DateManager::kResumeHistoryKey, DateManager::kResumeAddedLinesKey})
        EXPECT_FALSE(engine.prefs().HasKey(key)) << key;
      for (auto& b : played) scenes.insert(b.seen.scene);

      std::size_t at = 5 + (pick * 13 + (male ? 0 : 7)) % (played.size() - 8);
      // The game's result is drawn on every frame while the player looks at its step: where the
      // date goes from there depends on when the press comes, after a resume as in play.
      if (played[at].seen.scene == "baesBallScene2" && played[at].seen.next == 11) ++at;
      SCOPED_TRACE("left at beat " + std::to_string(at) + ": " + Describe(played[at].seen));
      ASSERT_FALSE(kept[at].state.empty());
      const bool before = (pick + (male ? 0 : 1)) % 2 == 1;
      SCOPED_TRACE(before ? "stored as the build before stored it" : "stored as now");
      Restart(before ? AsBefore(kept[at]) : kept[at]);
      ASSERT_TRUE(PopupShown());
      EXPECT_EQ(At("Canvas/DateResume/ResumePopUp/Card/Title")->label->text, "데이트를 이어서 할까요?");
      EXPECT_EQ(PopupText(), std::string(p.you) + " · " + played[at].seen.place);
      Tap("Canvas/DateResume/ResumePopUp/Card/ResumeButton");
      for (int f = 0; f < 5 && engine.SceneName() != "데이트하기"; ++f) engine.Tick();
      ASSERT_EQ(engine.SceneName(), "데이트하기");
      dm = engine.FindComponent<DateManager>();
      ASSERT_NE(dm, nullptr);
      std::vector<Beat> resumed;
      PlayOn(resumed, pick, at, at + 1);
      if (HasFatalFailure()) return;
      ASSERT_EQ(Describe(resumed[0].seen), Describe(played[at].seen));
      EXPECT_EQ(engine.session().dateHistory.size(), kept[at].lines.size());
      for (std::size_t i = 0; i < kept[at].lines.size() && i < engine.session().dateHistory.size(); ++i)
        EXPECT_EQ(engine.session().dateHistory[i].text, kept[at].lines[i].text) << "line " << i;
      Advance(pick, at);
      PlayOn(resumed, pick, at + 1);
      if (HasFatalFailure()) return;
      ASSERT_EQ(resumed.size(), played.size() - at);
      for (std::size_t i = 0; i < resumed.size(); ++i)
        ASSERT_EQ(Describe(resumed[i].seen), Describe(played[at + i].seen)) << "beat " << at + i;
      EXPECT_FALSE(engine.prefs().HasKey(DateManager::kResumeKey));
    }
  }
  for (const char* venue : {"movieScene", "parkScene", "songScene", "WaterParkScene", "baesBallScene", "seaScene"})
    EXPECT_TRUE(scenes.count(venue)) << venue << " was never played";
}

// The stored lines keep who said each (the partner, the narration, the player, another speaker by
// role): a date resumed where the partner's line shows in the bubble, or the narration under it,
// has its history as it was, with no line twice.
TEST_F(DateResumeTest, TheHistoryComesBackWithItsSpeakersAndNoLineTwice) {
  using Speaker = Session::Speaker;
  const std::vector<Session::HistoryLine> lines = {{false, "나레이션", "약속 장소에 도착!", Speaker::Narration},
                                                   {true, "서준", "많이 기다렸어?", Speaker::Partner},
                                                   {false, "나", "아니 나도 방금왔어", Speaker::Player},
                                                   {false, "동창", "어? 너 여기서 뭐 해?", Speaker::Other}};
  const auto back = DateHistory::DecodeLines(DateHistory::EncodeLines(lines));
  ASSERT_TRUE(back);
  ASSERT_EQ(back->size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ((*back)[i].speaker, lines[i].speaker) << lines[i].text;
    EXPECT_EQ((*back)[i].name, lines[i].name);
    EXPECT_EQ((*back)[i].partner, lines[i].partner);
  }

  Partner p;
  Open(p);
  std::vector<Beat> played;
  std::vector<Kept> kept;
  for (std::size_t i = 0; i < 400; ++i) {
    PlayOn(played, 0, i, i + 1);
    if (HasFatalFailure()) return;
    kept.push_back(Record());
    if (dm->EndButton->activeInHierarchy()) break;
    Advance(0, i);
    if (HasFatalFailure()) return;
  }
  // The first beats where the partner's line shows with a narration under it.
  std::vector<std::size_t> bubbles;
  for (std::size_t at = 1; at + 1 < played.size() && bubbles.size() < 3; ++at)
    if (played[at].seen.talkShown && !played[at].seen.talk.empty() && !played[at].seen.narr.empty())
      bubbles.push_back(at);
  ASSERT_FALSE(bubbles.empty());
  for (std::size_t at : bubbles) {
    SCOPED_TRACE("left at beat " + std::to_string(at) + ": " + Describe(played[at].seen));
    Restart(kept[at]);
    ASSERT_TRUE(PopupShown());
    Tap("Canvas/DateResume/ResumePopUp/Card/ResumeButton");
    for (int f = 0; f < 5 && engine.SceneName() != "데이트하기"; ++f) engine.Tick();
    dm = engine.FindComponent<DateManager>();
    ASSERT_NE(dm, nullptr);
    std::vector<Beat> resumed;
    PlayOn(resumed, 0, at, at + 1);
    if (HasFatalFailure()) return;
    const auto& now = engine.session().dateHistory;
    ASSERT_EQ(now.size(), kept[at].lines.size());
    for (std::size_t i = 0; i < now.size(); ++i) {
      EXPECT_EQ(now[i].text, kept[at].lines[i].text) << "line " << i;
      EXPECT_EQ(now[i].speaker, kept[at].lines[i].speaker) << "line " << i;
    }
  }
}

TEST_F(DateResumeTest, DiscardForgetsTheDateAndADamagedRecordGoesWithANoticeOnce) {
  Open();
  Settle();
  Press();
  Settle();
  const Kept kept = Record();
  ASSERT_FALSE(kept.state.empty());

  Restart(kept);
  ASSERT_TRUE(PopupShown());
  Tap("Canvas/DateResume/ResumePopUp/Card/DiscardButton");
  EXPECT_FALSE(PopupShown());
  for (const char* key : {DateManager::kResumeKey, DateManager::kResumeHistoryKey, DateManager::kResumeAddedLinesKey})
    EXPECT_FALSE(engine.prefs().HasKey(key)) << key;
  LoadNow("메인화면");
  Frames(2);
  EXPECT_FALSE(PopupShown());

  const std::string good = kept.state;
  for (const std::string& damaged :
       {std::string("이건 아니야"), good.substr(0, good.size() - 8), std::string("A") + good.substr(1)}) {
    SCOPED_TRACE(damaged);
    recorded.notices.Take();
    Restart({damaged, kept.history, {}, kept.added});
    EXPECT_FALSE(PopupShown());
    EXPECT_FALSE(engine.prefs().HasKey(DateManager::kResumeKey));
    EXPECT_EQ(recorded.notices.Take().first, std::vector<std::string>{DateResume::kDamagedNotice});
    LoadNow("메인화면");
    Frames(2);
    EXPECT_TRUE(recorded.notices.Take().first.empty());
  }
}

// A beat writes the state and the lines added since the whole history was last written; the whole
// history is written again only at the first beat, when the added lines pass their bound and when
// the history was cut back. Read back, the two records give the history of the last beat; added
// lines that follow another whole history, or that are damaged, are left out.
TEST_F(DateResumeTest, ABeatWritesTheAddedLinesAndTheWholeHistoryOnlyWhenItMust) {
  using Speaker = Session::Speaker;
  auto line = [](std::size_t i) {
    return i % 3 == 0 ? Session::HistoryLine{true, "서준", "줄 " + std::to_string(i), Speaker::Partner}
           : i % 3 == 1 ? Session::HistoryLine{false, "나레이션", "이야기 " + std::to_string(i), Speaker::Narration}
                        : Session::HistoryLine{false, "나", "대답 " + std::to_string(i), Speaker::Player};
  };
  auto texts = [](const std::vector<Session::HistoryLine>& v) {
    std::vector<std::string> out;
    for (const auto& l : v) out.push_back(l.name + ":" + l.text + ":" + std::to_string(static_cast<int>(l.speaker)));
    return out;
  };
  date::BeatStore store;
  std::vector<Session::HistoryLine> lines;
  struct Step {
    const char* what;
    std::size_t lines;   // the history's length at the beat
    bool back;           // the beat was gone back to
    std::size_t wholes;  // whole histories written so far
  };
  const Step steps[] = {
      {"the first beat", 3, false, 1},     {"lines added", 5, false, 1},           {"none added", 5, false, 1},
      {"many lines added", 100, false, 2}, {"more added", 102, false, 2},          {"back a beat", 101, true, 3},
      {"added after back", 104, false, 3}, {"the history cut short", 2, false, 4}, {"added again", 3, false, 4},
  };
  std::string wholeBefore;
  for (const Step& st : steps) {
    SCOPED_TRACE(st.what);
    while (lines.size() < st.lines) lines.push_back(line(lines.size()));
    lines.resize(st.lines);
    if (st.back) store.Rewrite();
    ASSERT_TRUE(store.Write("상태", lines));
    EXPECT_EQ(store.WholeWrites(), st.wholes);
    EXPECT_EQ(engine.prefs().GetString(DateManager::kResumeKey), "상태");
    const auto back = date::BeatStore::ReadLines();
    ASSERT_TRUE(back);
    EXPECT_EQ(texts(*back), texts(lines));
    // The added lines stay small: with the state, one page of the file.
    EXPECT_LE(engine.prefs().GetString(DateManager::kResumeAddedLinesKey).size(),
              date::BeatStore::kMostAddedBytes * 4 / 3 + 4);
    wholeBefore = engine.prefs().GetString(DateManager::kResumeHistoryKey);
  }

  // Added lines beside a whole history they do not follow (one written by the build before, which
  // knows nothing of them), or damaged: the whole history alone.
  const std::string added = engine.prefs().GetString(DateManager::kResumeAddedLinesKey);
  lines.push_back(line(99));
  ASSERT_TRUE(store.Write("상태", lines));
  const std::vector<Session::HistoryLine> sameCount = {lines[0], line(7)};
  for (const std::string& other : {DateHistory::EncodeLines(sameCount), DateHistory::EncodeLines(lines)}) {
    engine.prefs().SetString(DateManager::kResumeHistoryKey, other);
    const auto back = date::BeatStore::ReadLines();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->size(), DateHistory::DecodeLines(other)->size());
  }
  engine.prefs().SetString(DateManager::kResumeHistoryKey, wholeBefore);
  for (const std::string& damaged : {std::string("@@@@"), added.substr(0, added.size() - 4), std::string("QUFB")}) {
    engine.prefs().SetString(DateManager::kResumeAddedLinesKey, damaged);
    const auto back = date::BeatStore::ReadLines();
    ASSERT_TRUE(back) << damaged;
    EXPECT_EQ(back->size(), 2u) << damaged;
  }
  engine.prefs().DeleteKey(DateManager::kResumeHistoryKey);
  EXPECT_FALSE(date::BeatStore::ReadLines());
  ASSERT_TRUE(date::BeatStore::Forget());
  EXPECT_TRUE(engine.prefs().All().count(DateManager::kResumeAddedLinesKey) == 0);
}

}  // namespace
}  // namespace lumi

namespace lumi {
namespace {

// A state with every field away from its initial value.
date::DateState Sample() {
  date::DateState s;
  s.myName = "지수";
  s.yourName = "서준";
  s.yourType = 2;
  s.Male = true;
  auto picture = std::make_shared<SpriteAsset>();
  picture->key = "남_다정함/서준";
  picture->name = "서준";
  s.Picture = picture;
  s.LoadStart = true;
  s.alpha = 0.25f;
  s.Alpha = {1, 1, 1, 0.5f};
  s.FadeOnOff = s.SceneEnd = s.EventOn = s.Fail = s.Normal = true;
  s.parkScene2 = true;
  s.Next = 17;
  s.ButtonName = "Button3";
  s.ranChoice = 4;
  s.style.assign(date::kStyleSlots, "");
  s.style[2] = "놀이공원";
  s.style[6] = "롤러코스터";
  s.chosen[2] = {"MyRoomScene/15.labels", 1};
  s.chosen[6] = {"ParkScene2/4.labels", 0};
  s.num = 1;
  s.win = 2;
  s.playOn = {true, false, false, true};
  s.playCount = 2;
  s.playOn2 = {false, true, false, false};
  s.playCount2 = 1;
  s.addS = 1.125f;
  s.count = 0.5f;
  s.rng.Seed(12345, 678);
  s.screen.place = "놀이공원";
  s.screen.background = 4;
  s.screen.photo = date::DateScreen::kPartnerPicture;
  s.screen.narration = "다음엔 뭘 탈까?";
  s.screen.talk = "지수야~";
  s.screen.panel = 4;
  s.screen.captions = {"롤러코스터", "회전목마", "바이킹", "귀신의집"};
  s.screen.shown = date::DateScreen::kMainPhoto | date::DateScreen::kTalkBox | date::DateScreen::kMainText;
  s.screen.music = 2;
  s.screen.photoX = -600;
  s.screen.photoScale = 1.3f;
  return s;
}

uint32_t Crc32(const std::vector<uint8_t>& b, std::size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    c ^= b[i];
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return ~c;
}
// The bytes with their last four made the checksum of the rest again.
std::vector<uint8_t> Sealed(std::vector<uint8_t> b) {
  const uint32_t c = Crc32(b, b.size() - 4);
  for (int i = 0; i < 4; ++i) b[b.size() - 4 + i] = static_cast<uint8_t>(c >> (8 * i));
  return b;
}

// The restaurant panels of the venues are remembered as options of the meal's kinds: each offers
// those kinds, in their order, for every partner.
TEST(DateChoices, EveryRestaurantPanelOffersTheMealsKindsInTheirOrder) {
  Engine engine(testing::TestOptions());
  std::string error;
  ASSERT_TRUE(engine.Init(error)) << error;
  const date::Wording& w = date::Wording::Packaged(engine.resources());
  for (int type : {1, 2, 3}) {
    for (bool male : {true, false}) {
      const auto* kinds = w.Labels("FoodScene", "kinds", {type, male});
      ASSERT_NE(kinds, nullptr);
      for (auto [scene, key] : {std::pair{"MovieScene3", "5.labels"},
                                {"BaesBallScene3", "5.labels"},
                                {"ParkScene2", "18.labels"},
                                {"WaterParkSceneScene2", "18.labels"},
                                {"SongScene2", "19.labels"}}) {
        const auto* labels = w.Labels(scene, key, {type, male});
        ASSERT_NE(labels, nullptr) << scene;
        EXPECT_EQ(*labels, *kinds) << scene << " " << type << male;
      }
    }
  }
}

TEST(DateStateCodec, EveryFieldReadsBackAndTheRandomDrawsGoOnAlike) {
  date::DateState s = Sample();
  const std::vector<uint8_t> bytes = date::EncodeState(s);
  std::string why;
  auto back = date::DecodeState(bytes.data(), bytes.size(), &why);
  ASSERT_TRUE(back) << why;
  EXPECT_TRUE(*back == s);
  EXPECT_EQ(back->Picture->name, "서준");
  for (int i = 0; i < 20; ++i) EXPECT_EQ(back->rng.Range(0, 1000), s.rng.Range(0, 1000));
  // A fresh state (no picture, no choices, no style) too.
  const date::DateState fresh;
  const std::string text = date::EncodeStateText(fresh);
  auto again = date::DecodeStateText(text, &why);
  ASSERT_TRUE(again) << why;
  EXPECT_TRUE(*again == fresh);
}

TEST(DateStateCodec, ADamagedOrUnknownStateIsRefusedWithItsReason) {
  const std::vector<uint8_t> good = date::EncodeState(Sample());
  auto with = [&](auto change) {
    std::vector<uint8_t> b = good;
    change(b);
    return b;
  };
  // The scene flag's name in the encoding, to put an unknown one in its place.
  const std::string flag = "parkScene2";
  const auto at = std::search(good.begin(), good.end(), flag.begin(), flag.end()) - good.begin();
  ASSERT_LT(static_cast<std::size_t>(at), good.size());
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;
  } cases[] = {
      {"empty", {}, "too short"},
      {"another kind of data", with([](auto& b) { b[0] = 'X'; }), "not a date state"},
      {"a later version", with([](auto& b) { b[3] = 2; }), "unknown version (2)"},
      {"one byte changed", with([](auto& b) { b[10] ^= 0x20; }), "checksum"},
      {"cut short", with([](auto& b) { b.resize(b.size() - 9); }), "checksum"},
      {"cut short, sealed again", Sealed(with([](auto& b) { b.erase(b.end() - 12, b.end() - 4); })), "cut short"},
      {"extra bytes, sealed again", Sealed(with([](auto& b) {
         b.insert(b.end() - 4, {1, 2});
       })),
       "extra bytes"},
      {"an unknown scene, sealed again", Sealed(with([&](auto& b) { b[at] = '\n'; })), "unknown scene flag"},
      {"a huge text length, sealed again", Sealed(with([](auto& b) {
         b.erase(b.begin() + 4);  // myName's length becomes a long varint
         b.insert(b.begin() + 4, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F});
       })),
       "too long"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    EXPECT_FALSE(date::DecodeState(c.bytes.data(), c.bytes.size(), &why));
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    EXPECT_EQ(why.find('\n'), std::string::npos);
  }
  std::string why;
  EXPECT_FALSE(date::DecodeStateText("%%%%", &why));
  EXPECT_NE(why.find("not a date state"), std::string::npos) << why;
}

}  // namespace
}  // namespace lumi
