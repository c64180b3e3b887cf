#include "date/DateHistory.h"

#include <algorithm>
#include <cmath>

#include "app/engine.h"
#include "app/utf8.h"
#include "audio/SoundManager.h"
#include "date/DateManager.h"
#include "date/speakers.h"
#include "date/wording.h"

namespace lumi {

LUMI_REGISTER_COMPONENT(DateHistory)

namespace {

constexpr float kPageDrag = 160;  // canvas units of a drag that turn a page

// A row: its padding, the name line above the text, and the gap between rows (canvas units).
constexpr float kPadTop = 14, kNameLine = 32, kNameGap = 4, kPadBottom = 14, kRowGap = 10;
// The packaged font's line height and advances, in ems, rounded up.
constexpr float kLineHeight = 1.16f, kWide = 0.93f, kNarrow = 0.6f, kThin = 0.3f;

// The player's own words in the narration box besides the answers picked, by scene: keys
// separated by blanks. Every other line of the narration box is narration (or the player's
// thoughts, which read as narration).
struct PlayerLines {
  const char* scene;
  const char* keys;
};
constexpr PlayerLines kPlayerLines[] = {
    {"MyRoomScene", "12 19"},
    {"DateStartScene", "12"},
    {"StartHello", "7"},
    {"MovieScene", "11"},
    {"MovieScene3", "4 6"},
    {"FoodScene", "5 5.0 5.1 5.2 5.3 13 17 19"},
    {"DsessertScene", "7 8 19.classmate 20.stranger.0 20.classmate.0 20.classmate.1 22.bump 33 35"},
    {"GoHomeScene", "3.walk 3.piggyback"},
    {"ParkScene", "11.0 11.1 12.0 12.1"},
    {"ParkScene2", "3 5 5.taken 11.0 11.1 11.2 11.3 12 13 17 19"},
    {"SongScene", "10 11.0 11.1 12"},
    {"SongScene2", "3 5.0 5.1 5.2 5.3 7 7.declined 8 10 11 12.0 12.1 14 18 20"},
    {"WaterParkSceneScene", "10 11.0 11.1 12.0 12.1"},
    {"WaterParkSceneScene2", "3 5 5.taken 11.0 11.1 11.2 11.3 12 13 17 19"},
    {"BaesBallScene", "11"},
    {"BaesBallScene3", "3 4 6"},
    {"SeaScene2", "4 5 10 12 15 16 20"},
    {"SeaScene3", "3 4"},
    {"SeaScene4", "4"},
    {"SeaScene5", "3 4 6 11 12"},
    {"SeaScene6", "3 5 6 7 10 13 14 16.won 16.lost 17 22 23 24"},
    {"SeaScene7", "4 5"},
    {"SeaScene8", "4 5"},
    {"ResultScene", "4 5 6 4.sea 5.sea 4.unsure 5.unsure 6.unsure 7 7.unsure"},
    {"ResultScene2", "8.pity 9.pity 9.ordinary 9.love 9.thanks"},
};

const Color kPartnerRow{1.0f, 0.89f, 0.918f, 1};     // #FFE3EA
const Color kNarrationRow{1.0f, 0.937f, 0.902f, 1};  // #FFEFE6
// The names in colours that keep 5:1 against their rows.
const Color kPartnerName{0.69f, 0.188f, 0.353f, 1};     // #B0305A
const Color kNarrationName{0.478f, 0.353f, 0.404f, 1};  // #7A5A67
constexpr float kFaded = 0.35f;

bool Visible(const Label* l) {
  return l && l->enabled && l->gameObject && l->gameObject->activeInHierarchy() && !l->text.empty();
}

struct Box {
  float x0, y0, x1, y1;
};
Box BoxOf(const GameObject& o) {
  WorldFrame f = ComputeWorldFrame(o);
  Vec2 mn = f.Min();
  Vec2 c[4] = {f.ToCanvas(mn), f.ToCanvas({mn.x + f.size.x, mn.y}), f.ToCanvas({mn.x, mn.y + f.size.y}),
               f.ToCanvas({mn.x + f.size.x, mn.y + f.size.y})};
  Box b{c[0].x, c[0].y, c[0].x, c[0].y};
  for (auto& p : c) {
    b.x0 = std::min(b.x0, p.x), b.x1 = std::max(b.x1, p.x);
    b.y0 = std::min(b.y0, p.y), b.y1 = std::max(b.y1, p.y);
  }
  return b;
}
bool Overlap(const Box& a, const Box& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

Label* ChildLabel(GameObject* row, const char* name) {
  GameObject* c = row ? row->Child(name) : nullptr;
  return c && c->label ? &*c->label : nullptr;
}

}  // namespace

void DateHistory::Describe(Describer& d) {
  d.Field("MainText", &MainText);
  d.Field("TalkText", &TalkText);
  d.Field("GameView", &GameView);
  d.Field("Phone", &Phone);
  d.Field("OpenButton", &OpenButton);
  d.Field("Popup", &Popup);
  d.Field("Rows", &Rows);
  d.Field("List", &List);
  d.Field("PageText", &PageText);
  d.Field("UpButton", &UpButton);
  d.Field("DownButton", &DownButton);
  d.Field("EmptyText", &EmptyText);
  d.Op("HistoryOpenButton", [this] { HistoryOpenButton(); });
  d.Op("HistoryCloseButton", [this] { HistoryCloseButton(); });
  d.Op("HistoryUpButton", [this] { HistoryUpButton(); });
  d.Op("HistoryDownButton", [this] { HistoryDownButton(); });
}

// Before any script runs: a new date starts with no lines; the return from the sea interlude
// and a resumed date go on with the same date (the main menu has put its lines back).
void DateHistory::Awake() {
  const Session::Date& h = DateManager::HandOver();
  if (!h.seaScene4_1 && h.resume.empty()) lines().clear();
  TakeLastLines();
}

// The lines of the labels as they were when the lines were kept are not new. The bubble's lines
// are the partner's and the other speakers'; the narration box's are the narration and the
// player's answers.
void DateHistory::TakeLastLines() {
  lastNarration_.clear();
  lastTalk_.clear();
  for (auto it = lines().rbegin(); it != lines().rend(); ++it) {
    const bool bubble = it->speaker == Speaker::Partner || it->speaker == Speaker::Other;
    std::string& last = bubble ? lastTalk_ : lastNarration_;
    if (last.empty()) last = it->text;
    if (!lastTalk_.empty() && !lastNarration_.empty()) break;
  }
}

void DateHistory::CutBack(std::size_t count) {
  if (lines().size() > count) lines().resize(count);
  TakeLastLines();
  paginated_ = static_cast<std::size_t>(-1);
}

void DateHistory::Start() {
  if (Popup) Popup->SetActive(false);
  for (GameObject* row : Rows)
    if (!ChildLabel(row, "Name") || !ChildLabel(row, "Text"))
      Debug::Log("대화 기록의 줄에 Name 또는 Text 글이 없습니다: " + (row ? row->Path() : std::string("?")));
}

void DateHistory::Update() {
  Record();
  if (OpenButton) {
    // Shown with the date's view, and out of the way of the ringing phone where a narrow screen
    // brings the two together.
    bool show = !GameView || GameView->activeInHierarchy();
    if (show && Phone && Phone->activeInHierarchy() && OpenButton->parent())
      show = !Overlap(BoxOf(*OpenButton), BoxOf(*Phone));
    if (OpenButton->activeSelf() != show) OpenButton->SetActive(show);
  }
  if (Popup && Popup->activeInHierarchy() && paginated_ != lines().size()) {
    // New lines while the popup is open: the newest page follows them; an older page keeps
    // showing the line it began with.
    bool newest = page_ + 1 >= PageCount();
    std::size_t first = Shown().first;
    Paginate();
    int page = PageCount() - 1;
    if (!newest)
      for (int p = 0; p < PageCount(); ++p)
        if (pages_[static_cast<std::size_t>(p)].first <= first && first < pages_[static_cast<std::size_t>(p)].second)
          page = p;
    Show(page);
  }
}

// A line is new when its label shows a text other than the one it showed before.
void DateHistory::Record() {
  if (Visible(MainText) && MainText->text != lastNarration_) {
    lastNarration_ = MainText->text;
    lines().push_back(Attribute(lastNarration_, false));
  }
  if (Visible(TalkText) && TalkText->text != lastTalk_) {
    lastTalk_ = TalkText->text;
    lines().push_back(Attribute(lastTalk_, true));
  }
}

// The wording's text of a known line, filled for this date, compared with the line shown.
DateHistory::Entry DateHistory::Attribute(const std::string& text, bool talk) const {
  const DateManager* dm = engine().FindComponent<DateManager>();
  const std::string yourName = dm ? dm->State().yourName : DateManager::HandOver().yourName;
  Entry partner{true, yourName, text, Speaker::Partner};
  Entry narration{false, kNarrationMark, text, Speaker::Narration};
  if (!dm) return talk ? partner : narration;
  const date::DateState state = dm->State();
  const date::Wording& w = date::Wording::Packaged(engine().resources());
  const date::Partner p{state.yourType, state.Male};
  auto is = [&](const char* scene, const char* key) {
    const std::string* t = w.ok() ? w.Text(scene, key, p) : nullptr;
    return t && date::Fill(*t, state.myName, state.yourName, state.style) == text;
  };
  if (talk) {
    for (const date::RoleLine& r : date::RoleLines())
      if (is(r.scene, r.key)) return {false, r.role, text, Speaker::Other};
    return partner;
  }
  // An answer the player picked, echoed as it reads on its button.
  for (const std::string& s : state.style)
    if (!s.empty() && s == text) return {false, kPlayerMark, text, Speaker::Player};
  for (const PlayerLines& l : kPlayerLines) {
    std::string_view keys = l.keys;
    while (!keys.empty()) {
      std::size_t sp = keys.find(' ');
      const std::string key(keys.substr(0, sp));
      keys = sp == std::string_view::npos ? std::string_view() : keys.substr(sp + 1);
      if (w.Has(l.scene, key) && is(l.scene, key.c_str())) return {false, kPlayerMark, text, Speaker::Player};
    }
  }
  return narration;
}

int DateHistory::EstimateLines(std::string_view text, float width, int size) {
  if (width <= 0 || size <= 0) return 1;
  int lines = 0;
  std::size_t start = 0;
  while (true) {
    std::size_t nl = text.find('\n', start);
    std::string_view part = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    float w = 0;
    for (auto [at, cp] : utf8::CodePoints(part)) {
      const char32_t c = cp.value;
      if (!cp.valid && utf8::IsContinuation(part[at])) continue;  // a stray byte of a broken character
      if (c >= 0x80)
        w += kWide;
      else if ((c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'))
        w += kNarrow;
      else
        w += kThin;
    }
    // Lines break at spaces, so a little more than the plain share of the width.
    lines += std::max(1, static_cast<int>(std::ceil(w * static_cast<float>(size) * 1.08f / width)));
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return lines;
}

float DateHistory::RowHeight(const Entry& e) const {
  Label* text = Rows.empty() ? nullptr : ChildLabel(Rows.front(), "Text");
  int size = text ? text->fontSize : 28;
  float spacing = text ? text->lineSpacing : 1;
  float width = text ? ComputeWorldFrame(*text->gameObject).size.x : 560;
  int n = EstimateLines(e.text, width, size);
  return kPadTop + kNameLine + kNameGap + static_cast<float>(n) * static_cast<float>(size) * kLineHeight * spacing +
         kPadBottom;
}

// Pages from the newest line back, as many lines to a page as the list has room and rows for:
// the page that opens is full and ends with the newest line.
void DateHistory::Paginate() {
  pages_.clear();
  paginated_ = lines().size();
  float room = List ? List->size.y : 700;
  std::size_t last = lines().size();
  float used = 0;
  for (std::size_t i = lines().size(); i-- > 0;) {
    float h = RowHeight(lines()[i]) + (i + 1 < last ? kRowGap : 0);
    if (i + 1 < last && (used + h > room || last - i > Rows.size())) {
      pages_.push_back({i + 1, last});
      last = i + 1;
      h = RowHeight(lines()[i]);
      used = 0;
    }
    used += h;
  }
  if (last > 0) pages_.push_back({0, last});
  std::reverse(pages_.begin(), pages_.end());
}

std::pair<std::size_t, std::size_t> DateHistory::Shown() const {
  if (page_ < 0 || page_ >= PageCount()) return {0, 0};
  return pages_[static_cast<std::size_t>(page_)];
}

void DateHistory::Show(int page) {
  page_ = std::clamp(page, 0, std::max(0, PageCount() - 1));
  auto [first, last] = Shown();
  float y = 0;
  for (std::size_t r = 0; r < Rows.size(); ++r) {
    GameObject* row = Rows[r];
    if (!row) continue;
    std::size_t i = first + r;
    bool used = i < last;
    row->SetActive(used);
    if (!used) continue;
    const Entry& e = lines()[i];
    float h = RowHeight(e);
    row->transform.localPosition = {0, -y, 0};
    row->transform.size.y = h;
    y += h + kRowGap;
    // The partner's and the others' lines in the partner's colours, the player's and narration in
    // the narration's.
    const bool spoken = e.speaker == Speaker::Partner || e.speaker == Speaker::Other;
    if (row->image) row->image->color = spoken ? kPartnerRow : kNarrationRow;
    if (Label* name = ChildLabel(row, "Name")) {
      name->text = !e.name.empty()                 ? e.name
                   : e.speaker == Speaker::Partner ? std::string("상대")
                   : e.speaker == Speaker::Player  ? std::string(kPlayerMark)
                                                   : std::string(kNarrationMark);
      name->color = spoken ? kPartnerName : kNarrationName;
    }
    if (Label* text = ChildLabel(row, "Text")) text->text = e.text;
  }
  if (EmptyText) EmptyText->enabled = lines().empty();
  if (PageText) PageText->text = std::to_string(PageCount() == 0 ? 0 : page_ + 1) + " / " + std::to_string(PageCount());
  // A page button with nothing further that way fades and takes no presses.
  auto dim = [](GameObject* b, bool can) {
    if (!b || !b->button) return;
    b->button->interactable = can;
    float a = can ? 1.0f : kFaded;
    if (b->image) b->image->color.a = a;
    if (Label* l = ChildLabel(b, "Text")) l->color.a = a;
  };
  dim(UpButton, page_ > 0);
  dim(DownButton, page_ + 1 < PageCount());
}

// ---- controls

void DateHistory::HistoryOpenButton() {
  SoundManager::Play(*this, &SoundManager::Button, 1);
  if (!Popup) return;
  Popup->SetActive(true);
  Paginate();
  Show(PageCount() - 1);  // the newest lines
}

void DateHistory::HistoryCloseButton() {
  SoundManager::Play(*this, &SoundManager::Button, 1);
  if (Popup) Popup->SetActive(false);
}

void DateHistory::ScrollAreas(std::vector<ScrollArea>& out) {
  if (!List || !Popup || !Popup->activeInHierarchy() || PageCount() < 2) return;
  out.push_back({SizedAncestor(List->gameObject()), kPageDrag, 1, [this](int steps) {
                   int before = page_;
                   Show(page_ + steps);
                   if (page_ != before) SoundManager::Play(*this, &SoundManager::Button, 1);
                   return page_ != before;
                 }});
}

void DateHistory::HistoryUpButton() {
  SoundManager::Play(*this, &SoundManager::Button, 1);
  Show(page_ - 1);
}

void DateHistory::HistoryDownButton() {
  SoundManager::Play(*this, &SoundManager::Button, 1);
  Show(page_ + 1);
}

// ------------------------------------------------------------------ stored form

std::string DateHistory::EncodeLines(const std::vector<Entry>& lines) { return date::EncodeLines(lines); }

std::optional<std::vector<DateHistory::Entry>> DateHistory::DecodeLines(std::string_view stored) {
  return date::DecodeLines(stored);
}

}  // namespace lumi

namespace lumi::date {

namespace {
constexpr RoleLine kRoleLines[] = {
    {"SeaScene2", "9.talk", "승무원"},
    {"SeaScene2", "11.talk", "승무원"},
    {"DsessertScene", "20.bump.talk", "지나가던 남자"},
    {"DsessertScene", "18.stranger.talk", "낯선 사람"},
    {"DsessertScene", "19.stranger.talk", "낯선 사람"},
    {"DsessertScene", "20.stranger.0.talk", "낯선 사람"},
    {"DsessertScene", "20.stranger.1.talk", "낯선 사람"},
    {"DsessertScene", "21.stranger.talk", "낯선 사람"},
    {"DsessertScene", "18.classmate.talk", "동창"},
    {"DsessertScene", "19.classmate.talk", "동창"},
    {"DsessertScene", "20.classmate.0.talk", "동창"},
    {"DsessertScene", "20.classmate.1.talk", "동창"},
    {"DsessertScene", "21.classmate.talk", "동창"},
};
}  // namespace

std::span<const RoleLine> RoleLines() { return kRoleLines; }

}  // namespace lumi::date
