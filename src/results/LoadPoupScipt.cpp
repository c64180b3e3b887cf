#include "results/LoadPoupScipt.h"

#include "app/engine.h"
#include "app/session.h"
#include "app/text.h"
#include "audio/SoundManager.h"
#include "codec/answer_list_codec.h"
#include "date/DateManager.h"
#include "results/ResultCard.h"
#include "results/slot_keys.h"
#include "shell/scene_names.h"
#include "shell/screen_words.h"

namespace lumi {

LUMI_REGISTER_COMPONENT(LoadPoupScipt)

LoadPoupScipt*& LoadPoupScipt::instance() { return Session::Current().viewer.instance; }
int32_t& LoadPoupScipt::SlotType() { return Session::Current().viewer.SlotType; }
std::string& LoadPoupScipt::MyName() { return Session::Current().viewer.MyName; }
std::string& LoadPoupScipt::ShownImageName() { return Session::Current().viewer.ShownImageName; }
Sprite& LoadPoupScipt::ShownPicture() { return Session::Current().viewer.ShownPicture; }
std::string& LoadPoupScipt::ShownPass() { return Session::Current().viewer.ShownPass; }

namespace {

constexpr std::size_t kShownAnswers = 9;

void SetText(Label* l, const std::string& s) {
  if (l) l->text = s;
}

void Click(const Component& c) { SoundManager::Play(c, &SoundManager::Button, 1); }

}  // namespace

void LoadPoupScipt::Describe(Describer& d) {
  d.Field("QuestText", &QuestText);
  d.Field("QuestName", &QuestName);
  d.Field("ImageName", &ImageName);
  d.Field("Picture", &Picture);
  d.Field("ButtonName", &ButtonName);
  d.Field("PictureOn", &PictureOn);
  d.Field("datebutton", &datebutton);
  d.Field("pass", &pass);
  d.Field("DateStartName", &DateStartName);
  d.Field("inputField", &inputField);
  d.Op("PictureButton", [this] { PictureButton(); });
  d.Op("ShowShareButton", [this] { ShowShareButton(); });
  d.Op("DateButton", [this] { DateButton(); });
  d.Op("DateButtonStart", [this] { DateButtonStart(); });
  d.Op("DatecloseButton", [this] { DatecloseButton(); });
  d.Op("closeButton", [this] { closeButton(); });
}

void LoadPoupScipt::Awake() {
  instance() = this;
  if (datebutton) dateless_caption_ = datebutton->text;
}

// Every time the detail popup opens.
void LoadPoupScipt::OnEnable() {
  if (inputField) inputField->SetText("");
  listSet();
}

void LoadPoupScipt::Start() {
  SetText(ButtonName, words::Text(words::kResults, "photo_show"));
  QuestList.clear();
  listSet();
  MyName().clear();
}

void LoadPoupScipt::OnDestroy() {
  if (instance() == this) instance() = nullptr;
}

void LoadPoupScipt::listSet() {
  const int n = SlotType();
  if (slots::Valid(n) && PlayerPrefs::HasKey(slots::AnswerKey(n))) {
    const std::string stored = PlayerPrefs::GetString(slots::AnswerKey(n));
    if (!PlayerPrefs::SetString(slots::kViewedAnswersKey, stored)) Debug::Log("로드문제 저장 실패");
    SetText(QuestName,
            words::Filled(words::kResults, "viewer_title", "name", PlayerPrefs::GetString(slots::NameKey(n))));
    // The slot's own answers, also when the scratch copy could not be written.
    ShowAnswers(stored);
    SetText(ImageName, PlayerPrefs::GetString(slots::PictureNameKey(n)));
    PassFind(PlayerPrefs::GetString(slots::TypeCodeKey(n)));
  } else if (slots::Valid(n)) {
    // A slot with a name but no answers (a damaged store): its own heading, empty numbered lines
    // and no person to show or date, never what the slot seen before left.
    if (!PlayerPrefs::SetString(slots::kViewedAnswersKey, "")) Debug::Log("로드문제 저장 실패");
    SetText(QuestName,
            words::Filled(words::kResults, "viewer_title", "name", PlayerPrefs::GetString(slots::NameKey(n))));
    ShowAnswers("");
    SetText(ImageName, "");
    pass.clear();
    if (Picture) Picture->sprite = slots::PictureOrNeutral(engine().resources(), "", *Picture);
  }
  if (slots::IsTypeKey(pass))
    SetText(datebutton, words::Text(words::kResults, "date_button"));
  else
    SetText(datebutton, dateless_caption_);
  Remember();
}

void LoadPoupScipt::PassFind(const std::string& num) {
  if (auto code = slots::ParseTypeCode(num))
    if (auto key = slots::TypeKeyOf(*code)) pass = std::string(*key);
  Debug::Log(pass);
  if (!Picture) return;
  // Looked up by exact key in the packaged pictures (a name is never made into a file path);
  // without one the image shows its neutral silhouette.
  const std::string key = slots::IsTypeKey(pass) ? pass + "/" + (ImageName ? ImageName->text : std::string()) : "";
  Picture->sprite = slots::PictureOrNeutral(engine().resources(), key, *Picture);
}

void LoadPoupScipt::LoadScores() { ShowAnswers(PlayerPrefs::GetString(slots::kViewedAnswersKey, "")); }

// An empty or unreadable list shows empty numbered lines, never the answers of a slot seen before.
void LoadPoupScipt::ShowAnswers(const std::string& stored) {
  QuestList.clear();
  if (!stored.empty()) {
    std::string why;
    if (auto list = answers::Decode(stored, &why))
      QuestList = std::move(*list);
    else
      Debug::Log("저장된 답을 읽을 수 없습니다: " + why);
  }
  for (std::size_t i = 0; i < kShownAnswers && i < QuestText.size(); ++i)
    SetText(QuestText[i], std::to_string(i + 1) + "." + (i < QuestList.size() ? QuestList[i] : std::string()));
}

void LoadPoupScipt::Remember() {
  ShownImageName() = ImageName ? ImageName->text : std::string();
  ShownPicture() = Picture ? Picture->sprite : nullptr;
  ShownPass() = pass;
}

void LoadPoupScipt::PictureButton() {
  Click(*this);
  if (!ButtonName) return;
  if (ButtonName->text == words::Text(words::kResults, "photo_show")) {
    if (PictureOn) PictureOn->SetActive(true);
    ButtonName->text = words::Text(words::kResults, "photo_close");
  } else if (ButtonName->text == words::Text(words::kResults, "photo_close")) {
    if (PictureOn) PictureOn->SetActive(false);
    ButtonName->text = words::Text(words::kResults, "photo_show");
  }
}

void LoadPoupScipt::ShowShareButton() {
  Click(*this);
  const std::string name = ImageName ? ImageName->text : std::string();
  // Only a slot with a type and a person has a result to share.
  if (!slots::IsTypeKey(pass) || name.empty()) return;
  int32_t type = 0;
  for (int32_t code : {10, 11, 12, 20, 21, 22})
    if (slots::TypeKeyOf(code) == pass) type = code;
  card::Result r{Picture ? Picture->sprite : nullptr, name, type, QuestList};
  // A person picked by chance from another type's pictures is found in that type's folder, with
  // their portrait, as the result screen showed them.
  Resources& res = engine().resources();
  if (!res.HasSprite(pass + "/" + name)) {
    for (int32_t code = type / 10 * 10; code < type / 10 * 10 + 3; ++code) {
      const std::string key = std::string(*slots::TypeKeyOf(code)) + "/" + name;
      if (res.HasSprite(key)) {
        r.portrait = res.LoadSprite(key);
        r.type = code;
        break;
      }
    }
  }
  card::ShareResult(engine(), r);
}

void LoadPoupScipt::DateButton() {
  Click(*this);
  // A slot whose type code names no type has no partner to date.
  if (!slots::IsTypeKey(pass)) return;
  if (DateStartName) DateStartName->SetActive(true);
}

void LoadPoupScipt::DateButtonStart() {
  Click(*this);
  if (!slots::IsTypeKey(pass)) return;
  std::string name = inputField ? text::CleanInput(inputField->text, slots::kNameLimit) : std::string();
  // A name that shows nothing is no name.
  if (text::IsBlank(name)) {
    name = "???";
    if (inputField) inputField->SetText(name);
  }
  MyName() = name;
  Remember();
  DateManager::HandOver().LoadStart = true;
  SceneManager::LoadScene(scene::kDate);
}

void LoadPoupScipt::DatecloseButton() {
  Click(*this);
  if (DateStartName) DateStartName->SetActive(false);
}

void LoadPoupScipt::closeButton() {
  if (PictureOn) PictureOn->SetActive(false);
  SetText(ButtonName, words::Text(words::kResults, "photo_show"));
}

}  // namespace lumi
