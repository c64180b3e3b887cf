// The history of a date: it watches the narration (`MainText`) and the partner's speech (`TalkText`)
// of the date screen and keeps every new line once, in order, with who said it: the partner (by
// name), the player ("나", the answers the player picked and the player's words at the
// homecoming), another person by role (the train's attendant, the stranger, the classmate, the man
// who bumped into the player), or narration. A button at the top of the screen opens a popup that
// shows the lines a page at a time, newest last, with ▲ and ▼ to page back and forth.
//
// It only reads the date's labels: the scripts run on as before while the popup is open (its
// backdrop takes the presses). The lines outlive the screen only for the return from the sea
// interlude, which resumes the same date; every other start of the screen is a new date.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/component.h"
#include "app/scroll.h"
#include "app/session.h"
#include "date/history_record.h"

namespace lumi {

class DateHistory : public Component, public Scrollable {
  LUMI_COMPONENT(DateHistory)
 public:
  // A line with its speaker and the label shown for them.
  using Entry = Session::HistoryLine;
  using Speaker = Session::Speaker;
  static constexpr const char* kNarrationMark = date::kNarrationMark;
  static constexpr const char* kPlayerMark = date::kPlayerMark;
  static constexpr const char* kEmptyText = "아직 기록된 이야기가 없어요";

  // ---- scene data
  Label* MainText = nullptr;       // the date's narration
  Label* TalkText = nullptr;       // the partner's speech (inside the speech bubble)
  GameObject* GameView = nullptr;  // the open button shows with the date's view (not over a ride clip)
  GameObject* Phone = nullptr;     // the ringing phone: the open button makes way where they would meet
  GameObject* OpenButton = nullptr;
  GameObject* Popup = nullptr;
  std::vector<GameObject*> Rows;     // line slots, each with the labels "Name" and "Text"
  RectTransform* List = nullptr;     // the area the rows fill, from its top
  Label* PageText = nullptr;         // "2 / 5"
  GameObject* UpButton = nullptr;    // older lines
  GameObject* DownButton = nullptr;  // newer lines
  Label* EmptyText = nullptr;

  void Describe(Describer& d) override;
  void Awake() override;
  void Start() override;
  void Update() override;
  // The wheel and drags over the open history turn its pages (towards the newer lines as the
  // finger pushes up), as its buttons do.
  void ScrollAreas(std::vector<ScrollArea>& out) override;

  // ---- controls
  void HistoryOpenButton();
  void HistoryCloseButton();
  void HistoryUpButton();
  void HistoryDownButton();

  // Going back in the date: the lines after the first `count` are dropped, and the labels as
  // they are now count as kept.
  void CutBack(std::size_t count);

  // The lines of this date so far.
  static const std::vector<Entry>& Lines() { return lines(); }
  int Page() const { return page_; }
  int PageCount() const { return static_cast<int>(pages_.size()); }
  // The lines shown on the open page: [first, last).
  std::pair<std::size_t, std::size_t> Shown() const;

  // The lines as stored text (Base64 of a count, then each line's kind, name and text), and
  // back; nothing when the text is not such a list.
  static std::string EncodeLines(const std::vector<Entry>& lines);
  static std::optional<std::vector<Entry>> DecodeLines(std::string_view text);

  // How many lines a text takes in a label of the given width at the given size (an estimate
  // from the packaged font's proportions, a little generous).
  static int EstimateLines(std::string_view text, float width, int size);

 private:
  void Record();
  void TakeLastLines();
  // Who says a line shown in the speech bubble (talk) or the narration box.
  Entry Attribute(const std::string& text, bool talk) const;
  void Paginate();
  void Show(int page);
  float RowHeight(const Entry& e) const;

  // The lines live in the engine's session, so that they outlive the screen.
  static std::vector<Entry>& lines() { return Session::Current().dateHistory; }
  std::string lastNarration_, lastTalk_;
  std::vector<std::pair<std::size_t, std::size_t>> pages_;
  std::size_t paginated_ = static_cast<std::size_t>(-1);
  int page_ = 0;
};

}  // namespace lumi
