// The album popup of the main menu: the pictures and places seen in dates as pages of
// thumbnails (the ones not seen yet as a soft "?"), a full view of one with its caption and the
// day it was first seen, and the endings page: the best grade reached with each partner type at
// each venue.
#pragma once
#include <string>
#include <vector>

#include "album/album_store.h"
#include "app/component.h"
#include "app/scroll.h"

namespace lumi {

class AlbumPages : public Component, public Scrollable {
  LUMI_COMPONENT(AlbumPages)
 public:
  static constexpr int kCells = 12;  // thumbnails a page

  std::vector<Sprite> Photos;  // the date's ChiceImage, in its order
  std::vector<Sprite> Places;  // the date's BackgroundImage
  std::vector<GameObject*> Cells;
  std::vector<GameObject*> Tabs;  // photos, places, endings
  GameObject* Grid = nullptr;
  GameObject* Pager = nullptr;
  GameObject* Endings = nullptr;
  std::vector<GameObject*> EndingRows;  // one a partner type, three a page
  std::vector<Label*> EndingCells;      // six venues of each type, type-major (a cell's "Place" names its venue)
  Label* EndingDetail = nullptr;        // what was found with the type of the row last pressed
  Label* Counter = nullptr;             // pictures and places seen; on the endings page, the endings found
  Label* PageText = nullptr;
  GameObject* Viewer = nullptr;
  Image* ViewerPicture = nullptr;
  Label* ViewerCaption = nullptr;
  Label* ViewerDay = nullptr;

  void Describe(Describer& d) override;
  void Awake() override;
  void OnEnable() override;  // every opening starts on the first page of pictures, fresh from the store
  // The wheel and drags over the pages turn them, as the pager's buttons do (not under the full view).
  void ScrollAreas(std::vector<ScrollArea>& out) override;

  void OpenAlbum();
  void CloseAlbum();
  void ShowTab(int tab);
  void PrevPage();
  void NextPage();
  void OpenCell(int cell);
  void CloseViewer();
  void ViewerStep(int by);
  void ShowRow(int type);

  int tab() const { return tab_; }
  int page() const { return page_; }
  int Pages() const;
  // The entries the album lists for a kind: every picture a date can show.
  static const std::vector<int>& Listed(album::Kind kind);
  const std::string& Caption(album::Kind kind, int index) const;

 private:
  void Refresh();
  void ShowViewer(int listed);
  album::Kind kind() const { return tab_ == 1 ? album::Kind::Place : album::Kind::Photo; }

  int tab_ = 0;  // 0 photos, 1 places, 2 endings
  int page_ = 0;
  int viewing_ = -1;  // the position in Listed() shown full size, or -1
  std::vector<album::Entry> entries_;
  std::vector<std::string> photoCaptions_, placeCaptions_;
  // The endings page: a cell of each venue in each type's row, type-major (the scene's six
  // venues, then cells made for the venues after them), and the rows a page.
  void LayOutVenues();
  std::vector<Label*> grades_;
  int rowsAPage_ = 3;
  bool named_ = false;  // the cells' venue names read
};

}  // namespace lumi
