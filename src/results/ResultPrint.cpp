/*
 * Runs the result screen, from the picture drawn at random for the tested type to sharing, dating,
 * the chance pick and saving. IdeaTypeImage and IdeaAnswers are static and must be set before
 * Start, which picks IdeaImage from the type's list. IdeaImage is the person on view for the rest
 * of the screen: share, date and save read it and do nothing useful without it, which HasResult
 * checks. A chance pick replaces IdeaImage but leaves IdeaTypeImage, so the two can name different
 * types. Saving goes in steps, from SaveButton through SaveButtonN to SaveNowButton or
 * CloseButton2.
 */
#include "results/ResultPrint.h"

#include "app/engine.h"
#include "app/text.h"
#include "audio/SoundManager.h"
#include "codec/answer_list_codec.h"
#include "date/DateManager.h"
#include "quiz/PlayTest.h"
#include "results/ResultCard.h"
#include "results/slot_keys.h"
#include "shell/OnOffItem.h"
#include "shell/OnOffItem1.h"
#include "shell/scene_names.h"
#include "shell/screen_words.h"

namespace lumi {

LUMI_REGISTER_COMPONENT(ResultPrint)

int32_t ResultPrint::IdeaTypeImage = 0;
// The answer list in its encoded form: saving stores it as it is, and sharing decodes it.
std::string ResultPrint::IdeaAnswers;

namespace {

// References may be unset, so a missing object is passed over instead of stopping the handler.
void Show(GameObject* o, bool on) {
  if (o) o->SetActive(on);
}

void SetText(Label* l, const std::string& s) {
  if (l) l->text = s;
}

void Click(const Component& c) { SoundManager::Play(c, &SoundManager::Button, 1); }

// What a name field holds, as a player could have typed it; a name that shows nothing (only
// spaces or invisible characters) is no name.
std::string NameIn(const TextInput* field) {
  std::string name = field ? text::CleanInput(field->text, slots::kNameLimit) : std::string();
  return text::IsBlank(name) ? std::string() : name;
}

}  // namespace

// Binds fields and button handlers to string names. The handlers capture `this`, so they may only
// run while the component lives.
void ResultPrint::Describe(Describer& d) {
  d.Field("IdeaImage", &IdeaImage);
  d.Field("IdeaImageNow", &IdeaImageNow);
  d.Field("IdeaName", &IdeaName);
  d.Field("SexInfo", &SexInfo);
  d.Field("ResultSex", &ResultSex);
  d.Field("ResultSexMan", &ResultSexMan);
  d.Field("ResultSexWoman", &ResultSexWoman);
  d.Field("SavePopupTop", &SavePopupTop);
  d.Field("SavePopup", &SavePopup);
  d.Field("SaveStart", &SaveStart);
  d.Field("SaveSlotChice", &SaveSlotChice);
  d.Field("SlotText", &SlotText);
  d.Field("inputField", &inputField);
  d.Field("saveInfoInput", &saveInfoInput);
  d.Field("DateStartName", &DateStartName);
  d.Field("NameinputField", &NameinputField);
  d.Field("CuteBoyImage", &CuteBoyImage);
  d.Field("SharpBoyImage", &SharpBoyImage);
  d.Field("ToughBoyImage", &ToughBoyImage);
  d.Field("CuteGirlImage", &CuteGirlImage);
  d.Field("SharpGirlImage", &SharpGirlImage);
  d.Field("SexyGirlImage", &SexyGirlImage);
  d.Field("ChancePopUp", &ChancePopUp);
  d.Field("ChanceCount", &ChanceCount);
  d.Field("ChanceNameField", &ChanceNameField);
  d.Field("NameInfo", &NameInfo);
  d.Field("sex", &sex);
  d.Field("ChanceBox", &ChanceBox);
  d.Field("pass", &pass);

  d.Op("againButton", [this] { againButton(); });
  d.Op("ShowShareButton", [this] { ShowShareButton(); });
  d.Op("DateButton", [this] { DateButton(); });
  d.Op("DateButtonStart", [this] { DateButtonStart(); });
  d.Op("DatecloseButton", [this] { DatecloseButton(); });
  d.Op("ChancePopUpButton", [this] { ChancePopUpButton(); });
  d.Op("ChancePopUpClose", [this] { ChancePopUpClose(); });
  d.Op("NameListPopUpButton", [this] { NameListPopUpButton(); });
  d.Op("NameListPopUpClose", [this] { NameListPopUpClose(); });
  d.Op("ChancePrint", [this] { ChancePrint(); });
  d.Op("SaveButton", [this] { SaveButton(); });
  // The table is sized by slots::kCount but its names are written out: a larger count would leave
  // null entries at the end, a smaller one would not compile.
  static const char* const kSaveOps[slots::kCount] = {"SaveButton1", "SaveButton2",  "SaveButton3",  "SaveButton4",
                                                      "SaveButton5", "SaveButton6",  "SaveButton7",  "SaveButton8",
                                                      "SaveButton9", "SaveButton10", "SaveButton11", "SaveButton12"};
  // `n` is captured by value, so each handler keeps its own slot number: entry 0, "SaveButton1",
  // saves to slot 1.
  for (int n = 1; n <= slots::kCount; ++n) d.Op(kSaveOps[n - 1], [this, n] { SaveButtonN(n); });
  d.Op("SaveNowButton", [this] { SaveNowButton(); });
  d.Op("CloseButton", [this] { CloseButton(); });
  d.Op("CloseButton2", [this] { CloseButton2(); });
}

void ResultPrint::Start() {
  // Cleared before imagePrint, which leaves it alone when the type has no pictures; the screen
  // then shows no person. imagePrint must run before ShowPicture, which displays its pick.
  IdeaImage = nullptr;
  // Slots count from 1 and labels from 0. Slots beyond the end of SlotText simply have no label.
  for (int n = 1; n <= slots::kCount; ++n)
    if (static_cast<std::size_t>(n) <= SlotText.size())
      SetText(SlotText[static_cast<std::size_t>(n - 1)], slots::Label(n));
  imagePrint();
  ShowSex();
  ShowPicture();
  SetText(sex, words::Text(words::kResults, PlayTest::Man() ? "sex_man" : "sex_woman"));
  // Each start of this screen adds one to the chance count, up to 10: a stored 9 becomes 10 and
  // starts the pulse, and a stored 10 stays 10 and pulses again. The count is read afresh for the
  // second test, so the pulse begins on the very visit that reaches 10.
  if (PlayerPrefs::GetInt(kChanceKey, 0) <= 9) PlayerPrefs::SetInt(kChanceKey, PlayerPrefs::GetInt(kChanceKey, 0) + 1);
  if (PlayerPrefs::GetInt(kChanceKey, 0) > 9) SetPulse(true);
}

void ResultPrint::Update() {
  // The next press takes away the notice that NameCheck shows when a typed name is not found.
  if (Input::GetButtonDown("Fire1") && NameInfo) NameInfo->enabled = false;
}

// --- the picture

const std::vector<Sprite>* ResultPrint::ListOf(int32_t code) const {
  // The result points at a member list, so it is valid only as long as this component. Codes
  // without a list, such as the initial 0, give null, which imagePrint checks.
  switch (code) {
    case 10:
      return &CuteBoyImage;
    case 11:
      return &SharpBoyImage;
    case 12:
      return &ToughBoyImage;
    case 20:
      return &CuteGirlImage;
    case 21:
      return &SharpGirlImage;
    case 22:
      return &SexyGirlImage;
    default:
      return nullptr;
  }
}

void ResultPrint::imagePrint() {
  const std::vector<Sprite>* list = ListOf(IdeaTypeImage);
  if (!list || list->empty()) return;
  // The upper bound is the list's size, so this relies on Range leaving that bound out: five
  // pictures need an index from 0 to 4. A null entry may be drawn too, and HasResult is then
  // false.
  IdeaImage = (*list)[static_cast<std::size_t>(Random::Range(0, static_cast<int>(list->size())))];
}

// Handlers that read IdeaImage->name must ask this first, as the picture may be null.
bool ResultPrint::HasResult() const { return IdeaImage && slots::TypeKeyOf(IdeaTypeImage).has_value(); }

void ResultPrint::ShowSex() {
  if (ResultSex) ResultSex->sprite = PlayTest::Man() ? ResultSexWoman : ResultSexMan;
  SetText(SexInfo, words::Text(words::kResults, PlayTest::Man() ? "same_man" : "same_woman"));
}

// Without a picture the frame shows the image's neutral silhouette and the name stays empty.
void ResultPrint::ShowPicture() {
  if (IdeaImageNow)
    IdeaImageNow->sprite = IdeaImage ? IdeaImage : slots::PictureOrNeutral(engine().resources(), "", *IdeaImageNow);
  SetText(IdeaName, IdeaImage ? IdeaImage->name : std::string());
}

void ResultPrint::SetPulse(bool on) {
  if (!ChanceBox) return;
  // The search includes inactive objects, so the pulse can be switched even while its object is
  // hidden. Start turns it on for a full count and NameCheck turns it off once the chance is used.
  if (auto* pulse = ChanceBox->GetComponentInChildren<OnOffItem1>(/*include_inactive=*/true)) pulse->SetEnabled(on);
}

// --- buttons

void ResultPrint::againButton() {
  Click(*this);
  SceneManager::LoadScene(scene::kMainMenu);
}

void ResultPrint::ShowShareButton() {
  Click(*this);
  if (!HasResult()) return;
  // The card describes the person shown: after a chance pick, the type whose pictures hold them.
  card::ShareResult(engine(), {IdeaImage, IdeaImage->name, card::TypeOfPortrait(IdeaImage, IdeaTypeImage),
                               answers::Decode(IdeaAnswers).value_or(std::vector<std::string>{})});
}

// Only opens the name prompt; the date itself begins in DateButtonStart.
void ResultPrint::DateButton() {
  Click(*this);
  if (!HasResult()) return;
  Show(DateStartName, true);
}

void ResultPrint::DateButtonStart() {
  Click(*this);
  // Checked again here, since this handler is bound on its own and reads IdeaImage->name below.
  if (!HasResult()) return;
  std::string name = NameIn(NameinputField);
  if (name.empty()) {
    name = "???";
    if (NameinputField) NameinputField->SetText(name);
  }
  // Everything must be handed over before the scene is loaded. LoadStart is false for a date begun
  // here and true for one begun from a saved slot, so it has to be reset each time.
  DateManager::HandOver().myName = name;
  DateManager::HandOver().yourName = IdeaImage->name;
  DateManager::HandOver().Male = PlayTest::Man();
  DateManager::HandOver().Picture = IdeaImage;
  DateManager::HandOver().LoadStart = false;
  if (auto number = slots::TypeNumberOf(IdeaTypeImage)) DateManager::HandOver().yourType = *number;
  SceneManager::LoadScene(scene::kDate);
}

void ResultPrint::DatecloseButton() {
  Click(*this);
  Show(DateStartName, false);
}

void ResultPrint::ChancePopUpButton() {
  Click(*this);
  // The entries of ChancePopUp have fixed roles: 0 tells how far the count has come, 1 opens once
  // the count reaches kChanceReady, and 2 is the name list. Each use checks the size, so a shorter
  // list just opens nothing.
  const int32_t count = PlayerPrefs::GetInt(kChanceKey, 0);
  if (count >= kChanceReady) {
    if (ChancePopUp.size() > 1) Show(ChancePopUp[1], true);
  } else {
    if (!ChancePopUp.empty()) Show(ChancePopUp[0], true);
    SetText(ChanceCount, std::to_string(count));
  }
}

void ResultPrint::ChancePopUpClose() {
  Click(*this);
  // Closes both, as either may be the one that was opened, depending on the count at that time.
  if (!ChancePopUp.empty()) Show(ChancePopUp[0], false);
  if (ChancePopUp.size() > 1) Show(ChancePopUp[1], false);
}

void ResultPrint::NameListPopUpButton() {
  Click(*this);
  if (ChancePopUp.size() > 2) Show(ChancePopUp[2], true);
}

void ResultPrint::NameListPopUpClose() {
  Click(*this);
  if (ChancePopUp.size() > 2) Show(ChancePopUp[2], false);
}

void ResultPrint::ChancePrint() { NameCheck(); }

// The chance pick: the first picture of the tested sex whose name is exactly the typed text.
void ResultPrint::NameCheck() {
  const std::string typed = ChanceNameField ? ChanceNameField->text : std::string();
  // The order of the lists is the order of the search. Only the tested sex is covered, so a name
  // from the other three lists is not found.
  const std::vector<Sprite>* lists[3];
  if (PlayTest::Man())
    lists[0] = &CuteBoyImage, lists[1] = &SharpBoyImage, lists[2] = &ToughBoyImage;
  else
    lists[0] = &CuteGirlImage, lists[1] = &SharpGirlImage, lists[2] = &SexyGirlImage;
  for (const auto* list : lists) {
    for (const Sprite& picture : *list) {
      if (picture && picture->name == typed) {
        IdeaImage = picture;
        pass = true;
      }
      // Once a pick has succeeded, a list is looked at no further than its first picture.
      if (pass) break;
    }
  }
  // A miss costs nothing: the count, the picture and the open popup stay as they were, and the
  // field is emptied for another try.
  if (!pass) {
    if (NameInfo) NameInfo->enabled = true;
    if (ChanceNameField) ChanceNameField->SetText("");
    return;
  }
  ShowSex();
  ShowPicture();
  // The chance is spent only after a pick. Counting begins again from 0, and the next start of
  // this screen makes it 1.
  PlayerPrefs::SetInt(kChanceKey, 0);
  if (ChancePopUp.size() > 1) Show(ChancePopUp[1], false);
  if (OnOffItem::instance) OnOffItem::instance->addS = 0;
  SoundManager::Play(*this, &SoundManager::ChoiceButton, 1);
  SoundManager::Play(*this, &SoundManager::Result, 1);
  SetPulse(false);
}

// --- the save popups

void ResultPrint::SaveButton() {
  Click(*this);
  if (!HasResult()) return;
  Show(SavePopupTop, true);
}

void ResultPrint::SaveButtonN(int n) {
  Click(*this);
  // Kept for SaveNowButton, which has no slot number of its own. Nothing is written yet.
  SaveSlotChice = n;
  Show(SaveStart, true);
  // A slot counts as taken when it holds answers. The text then asks about overwriting, but the
  // save itself is not held back.
  SetText(saveInfoInput, words::Text(words::kResults,
                                     PlayerPrefs::HasKey(slots::AnswerKey(n)) ? "slot_overwrite" : "slot_name_prompt"));
  Show(SavePopup, false);
}

void ResultPrint::SaveNowButton() {
  Click(*this);
  std::string name = NameIn(inputField);
  if (name.empty()) name = slots::kNoName;
  const int n = SaveSlotChice;
  // The answers of the test whose result is shown. When the store missed them at the end of the
  // test, "선택문제" is set right again in the same transaction as the slot.
  const std::string& answers = IdeaAnswers;
  // The slot, then the result and its answers are checked before anything is written. Each branch
  // goes on to the closing steps below, so the popups close even when nothing was saved.
  if (!slots::Valid(n)) {
    Debug::Log("저장할 슬롯이 골라지지 않았습니다");
  } else if (!HasResult() || answers.empty()) {
    Debug::Log("저장할 테스트 결과가 없습니다");
  } else {
    std::string why;
    // The type stored is the tested one, even after a chance pick from another type. The
    // saved-result viewer allows for this when sharing, by looking for the person in the sibling
    // types' folders.
    slots::Record record{name, answers, IdeaImage->name, IdeaTypeImage};
    record.latestAnswers = PlayerPrefs::GetString(slots::kAnswersKey, "") != answers;
    // The label and the input field change only after the write has succeeded, so on failure the
    // slot keeps its old caption and the typed name stays in the field.
    if (slots::Write(n, record, why)) {
      if (static_cast<std::size_t>(n) <= SlotText.size()) SetText(SlotText[static_cast<std::size_t>(n - 1)], name);
      if (inputField) inputField->SetText("");
      engine().Notice(words::Text(words::kResults, "saved"));
    } else {
      Debug::Log("슬롯 " + std::to_string(n) + " 저장 실패: " + why);
      engine().Notice(words::Text(words::kResults, "save_failed"));
    }
  }
  Click(*this);
  // Puts the popups back to their first step. SaveButton shows only SavePopupTop, so SavePopup,
  // hidden by SaveButtonN, must be on again for the next save to begin at the slot list.
  Show(SaveStart, false);
  Show(SavePopup, true);
  Show(SavePopupTop, false);
}

// Leaves from the slot list, where SaveButtonN has not yet swapped the popups, so only the outer
// one needs hiding.
void ResultPrint::CloseButton() {
  Click(*this);
  Show(SavePopupTop, false);
}

// Leaves from the name step without saving, and undoes the swap made by SaveButtonN as well. The
// slot chosen stays in SaveSlotChice until another is picked.
void ResultPrint::CloseButton2() {
  Click(*this);
  Show(SaveStart, false);
  Show(SavePopup, true);
  Show(SavePopupTop, false);
}

}  // namespace lumi
