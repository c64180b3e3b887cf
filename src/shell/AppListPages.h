// The app list shown a page at a time: one page object per page, the others hidden.
#pragma once
#include <vector>

#include "app/component.h"

namespace lumi {

class AppListPages : public Component {
  LUMI_COMPONENT(AppListPages)
 public:
  std::vector<GameObject*> Pages;
  Label* PageText = nullptr;  // "1 / 3"

  void Describe(Describer& d) override;
  void OnEnable() override;  // every opening starts on the first page

  void PrevPageButton();
  void NextPageButton();
  int Page() const { return page_; }

 private:
  void Show(int page);
  int page_ = 0;
};

}  // namespace lumi
