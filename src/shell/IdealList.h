// The candidate list: the people who stand as ideal types, one name per line, men and women apart.
// `IdealListScroll` shows a window of each long list and moves it a page at a time with its
// buttons, a line at a time with the wheel and drags.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "app/component.h"
#include "app/scroll.h"

namespace lumi {

class IdealList : public Component {
  LUMI_COMPONENT(IdealList)
 public:
  Label* ManNameText = nullptr;
  Label* WomanNameText = nullptr;

  void Describe(Describer& d) override;
  void Start() override;

  // The two lists as packaged, one name per line without a line feed after the last;
  // empty when the content cannot be read.
  static std::string ManNames();
  static std::string WomanNames();
};

class IdealListScroll : public Component, public Scrollable {
  LUMI_COMPONENT(IdealListScroll)
 public:
  // The full lists (usually the IdealList labels, not drawn themselves) and the labels that show
  // `Lines` of them at a time; `ManPage` / `WomanPage` say which lines are shown.
  Label* ManSource = nullptr;
  Label* WomanSource = nullptr;
  Label* ManView = nullptr;
  Label* WomanView = nullptr;
  Label* ManPage = nullptr;
  Label* WomanPage = nullptr;
  int Lines = 14;

  void Describe(Describer& d) override;
  void Update() override;
  // Each column scrolls a line at a time with the wheel (three a notch) and a drag over it.
  void ScrollAreas(std::vector<ScrollArea>& out) override;

  void ManUp() { Move(man_, -1); }
  void ManDown() { Move(man_, 1); }
  void WomanUp() { Move(woman_, -1); }
  void WomanDown() { Move(woman_, 1); }

 private:
  struct Column {
    Label** source;
    Label** view;
    Label** page;
    std::string seen;  // the source text the lines were taken from
    std::vector<std::string> lines;
    std::size_t first = 0;
  };
  void Move(Column& c, int pages);
  bool MoveLines(Column& c, int lines);
  void Refresh(Column& c, bool force);
  void Show(Column& c);

  Column man_{&ManSource, &ManView, &ManPage, {}, {}, 0};
  Column woman_{&WomanSource, &WomanView, &WomanPage, {}, {}, 0};
  bool shown_ = false;
};

}  // namespace lumi
