/*
 * Runs the album screen: two picture tabs, photos and places, which share a grid of cells and a
 * full view, and a third tab of endings found by type and venue. Awake arranges the ending rows
 * and reads the captions, and OnEnable resets to the first photo page. Navigation changes tab_ or
 * page_ and then calls Refresh, which redraws the screen from those two values. Refresh also loads
 * entries_ for the current picture tab, so it must run after a change of tab before a cell is
 * opened or the full view is stepped.
 */
#include "album/AlbumPages.h"

#include <algorithm>
#include <array>
#include <memory>
#include <nlohmann/json.hpp>

#include "app/engine.h"
#include "app/resources.h"
#include "audio/SoundManager.h"

namespace lumi {

LUMI_REGISTER_COMPONENT(AlbumPages)

namespace {

constexpr float kPageDrag = 200;  // canvas units of a drag that turn a page
// Operation names in cell order: Describe binds entry i to OpenCell(i), so "Open1" opens cell 0.
constexpr const char* kCellOps[AlbumPages::kCells] = {"Open1", "Open2", "Open3", "Open4",  "Open5",  "Open6",
                                                      "Open7", "Open8", "Open9", "Open10", "Open11", "Open12"};
constexpr const char* kRowOps[album::kTypes] = {"EndingRow1", "EndingRow2", "EndingRow3",
                                                "EndingRow4", "EndingRow5", "EndingRow6"};
// Event picture 38 belongs to no scene of a date: the album does not list it.
constexpr int kUnusedPhoto = 38;

Color Hex(const char* text) {
  Color c;
  ParseColor(text, c);
  return c;
}

std::vector<std::string> Strings(const nlohmann::json& doc, const char* key) {
  std::vector<std::string> out;
  auto it = doc.find(key);
  if (it == doc.end() || !it->is_array()) return out;
  // An element that is not a string becomes an empty caption instead of being skipped, so later
  // captions keep the index of their picture.
  for (const auto& v : *it) out.push_back(v.is_string() ? v.get<std::string>() : std::string());
  return out;
}

void Click(Component& c) { SoundManager::Play(c, &SoundManager::Button, 1); }

// A copy of an object of the scene with its parts and children (a button keeps its binding).
std::unique_ptr<GameObject> Copy(Engine* engine, const GameObject& from) {
  auto to = std::make_unique<GameObject>(engine, from.name);
  to->tag = from.tag;
  to->transform.localPosition = from.transform.localPosition;
  to->transform.localScale = from.transform.localScale;
  to->transform.size = from.transform.size;
  to->transform.anchorMin = from.transform.anchorMin;
  to->transform.anchorMax = from.transform.anchorMax;
  to->transform.pivot = from.transform.pivot;
  if (from.label) {
    Label& l = to->AddLabel();
    // Assigning the whole label also overwrites its gameObject pointer with the source's owner, so
    // the new owner is saved first and put back after. The image and the button below need the
    // same.
    GameObject* owner = l.gameObject;
    l = *from.label;
    l.gameObject = owner;
  }
  if (from.image) {
    Image& im = to->AddImage();
    GameObject* owner = im.gameObject;
    im = *from.image;
    im.gameObject = owner;
  }
  if (from.button) {
    Button& b = to->AddButton();
    GameObject* owner = b.gameObject;
    b = *from.button;
    b.gameObject = owner;
  }
  for (const auto& child : from.children()) to->AddChild(Copy(engine, *child));
  to->InitActive(from.activeSelf());
  return to;
}

constexpr int kSceneVenues = 6, kColumns = 3;
// Vertical distances used by LayOutVenues: from one line of cells to the next inside a row, and
// between neighbouring rows.
constexpr float kCellStep = 64, kRowGap = 6;
}  // namespace

void AlbumPages::Describe(Describer& d) {
  d.Field("Photos", &Photos);
  d.Field("Places", &Places);
  d.Field("Cells", &Cells);
  d.Field("Tabs", &Tabs);
  d.Field("Grid", &Grid);
  d.Field("Pager", &Pager);
  d.Field("Endings", &Endings);
  d.Field("EndingRows", &EndingRows);
  d.Field("EndingCells", &EndingCells);
  d.Field("EndingDetail", &EndingDetail);
  d.Field("Counter", &Counter);
  d.Field("PageText", &PageText);
  d.Field("Viewer", &Viewer);
  d.Field("ViewerPicture", &ViewerPicture);
  d.Field("ViewerCaption", &ViewerCaption);
  d.Field("ViewerDay", &ViewerDay);
  d.Op("OpenAlbum", [this] { OpenAlbum(); });
  d.Op("CloseAlbum", [this] { CloseAlbum(); });
  d.Op("PhotoTab", [this] { ShowTab(0); });
  d.Op("PlaceTab", [this] { ShowTab(1); });
  d.Op("EndingTab", [this] { ShowTab(2); });
  d.Op("PrevPage", [this] { PrevPage(); });
  d.Op("NextPage", [this] { NextPage(); });
  // The index is captured by value, so each operation keeps its own cell number after the loop has
  // moved on.
  for (int i = 0; i < kCells; ++i) d.Op(kCellOps[i], [this, i] { OpenCell(i); });
  for (int i = 0; i < album::kTypes; ++i) d.Op(kRowOps[i], [this, i] { ShowRow(i); });
  d.Op("CloseViewer", [this] { CloseViewer(); });
  d.Op("ViewerPrev", [this] { ViewerStep(-1); });
  d.Op("ViewerNext", [this] { ViewerStep(1); });
}

// The captions are the game's words, in text/album.json; a missing or damaged file leaves them
// blank and the album still works.
void AlbumPages::Awake() {
  // Comes before the file is read, because the early returns below would otherwise leave the
  // ending rows without their layout when the captions are missing.
  LayOutVenues();
  std::string text;
  if (!ReadWholeFile(engine().resources().FindContent("text/album.json"), text)) return;
  auto doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) return;
  photoCaptions_ = Strings(doc, "photos");
  placeCaptions_ = Strings(doc, "places");
}

// The scene holds six venues a row, in two lines of three. The venues of a date follow its places
// (album/album_store.h): each cell is named by its venue, and venues past six get cells of their
// own, the rows growing by lines of three and the pages holding as many rows as fit where the
// scene's three are.
void AlbumPages::LayOutVenues() {
  grades_.clear();
  // On a return here grades_ stays empty, and Refresh skips cells it has no label for, so a scene
  // with other counts keeps its ending cells as they are.
  if (EndingCells.size() != std::size_t{album::kTypes} * kSceneVenues ||
      EndingRows.size() != static_cast<std::size_t>(album::kTypes))
    return;
  // Labels, their parents and the rows are all checked before anything is moved, so a gap in the
  // scene's lists cannot leave the layout half changed.
  for (Label* l : EndingCells)
    if (!l || !l->gameObject || !l->gameObject->parent()) return;
  for (GameObject* row : EndingRows)
    if (!row) return;
  // The sixth cell of the first row is the pattern for added venues. The name of its label's
  // object is kept as well, since that is how the label is found again inside a copy.
  const GameObject* model = EndingCells[kSceneVenues - 1]->gameObject->parent();
  const std::string grade = EndingCells[kSceneVenues - 1]->gameObject->name;
  const float height = EndingRows[0]->transform.size.y;
  // A row's position is taken as its centre, so half a height is added or subtracted to reach the
  // upper edge of the first row and the lower edge of the third. Between them lies the space a
  // page may fill.
  const float top = EndingRows[0]->transform.localPosition.y + height / 2;
  const float bottom = EndingRows[2]->transform.localPosition.y - height / 2;
  // Rounds up, so a partly filled line counts: seven venues need (7 + 2) / 3 = 3 lines.
  const int lines = (album::kVenues + kColumns - 1) / kColumns;
  // The scene's height already covers two lines, so only lines beyond those add to it: three lines
  // make a row 64 taller.
  const float grown = height + kCellStep * static_cast<float>(std::max(0, lines - 2));
  // n rows need n heights but only n - 1 gaps, hence the one gap added to the space. With a space
  // of 312 and rows of 100, (312 + 6) / 106 gives 3. The minimum of one also keeps later divisions
  // by rowsAPage_ valid.
  rowsAPage_ = std::max(1, static_cast<int>((top - bottom + kRowGap) / (grown + kRowGap)));
  // Where the scene puts the cells of a row's first line (the same in every row).
  std::array<Vec3, kColumns> columns{};
  // Copied before the loop below, which moves these same cells; reading the positions live would
  // add the lift of the first row more than once.
  for (int c = 0; c < kColumns; ++c)
    columns[static_cast<std::size_t>(c)] =
        EndingCells[static_cast<std::size_t>(c)]->gameObject->parent()->transform.localPosition;
  // A row grows equally up and down from its centre, so its upper edge rises by half the growth.
  // The contents move up by the same amount to keep their distance from that edge.
  const float lift = (grown - height) / 2;
  for (int t = 0; t < album::kTypes; ++t) {
    GameObject* row = EndingRows[static_cast<std::size_t>(t)];
    for (int v = 0; v < album::kVenues; ++v) {
      Label* cell = nullptr;
      if (v < kSceneVenues) {
        cell = EndingCells[static_cast<std::size_t>(t) * kSceneVenues + static_cast<std::size_t>(v)];
      } else {
        GameObject* made = row->AddChild(Copy(&engine(), *model));
        made->name = "Venue" + std::to_string(v + 1);
        GameObject* g = made->Child(grade);
        cell = g && g->label ? &*g->label : nullptr;
      }
      // A missing label is stored as null and not left out, because Refresh finds a cell at type *
      // kVenues + venue and a gap would shift those after it.
      grades_.push_back(cell);
      GameObject* box = cell ? cell->gameObject->parent() : nullptr;
      if (!box || album::kVenues <= kSceneVenues) continue;
      // Lines of three from the top of the grown row, as the scene spaces its two.
      const Vec3& first = columns[static_cast<std::size_t>(v % kColumns)];
      const int line = v / kColumns;
      box->transform.localPosition = {first.x, first.y + lift - kCellStep * static_cast<float>(line), 0};
    }
    if (album::kVenues <= kSceneVenues) continue;
    if (GameObject* name = row->Child("Name")) name->transform.localPosition.y += lift;
    row->transform.size.y = grown;
    // Rows of different pages share the same places: with three rows a page, row 4 sits in slot 1,
    // as row 1 does. Refresh must therefore show the rows of one page only.
    const int at = t % rowsAPage_;
    row->transform.localPosition.y = top - grown / 2 - static_cast<float>(at) * (grown + kRowGap);
  }
}

void AlbumPages::OnEnable() {
  tab_ = 0;
  page_ = 0;
  viewing_ = -1;
  Refresh();
}

// Maps a position in the album to a picture number. They differ for photos: the unused one is left
// out, so from position 38 on the number is one higher than the position. Both lists are built
// once, which makes returning a reference valid.
const std::vector<int>& AlbumPages::Listed(album::Kind kind) {
  static const std::vector<int> photos = [] {
    std::vector<int> v;
    for (int i = 0; i < album::kPhotos; ++i)
      if (i != kUnusedPhoto) v.push_back(i);
    return v;
  }();
  static const std::vector<int> places = [] {
    std::vector<int> v;
    v.reserve(album::kPlaces);
    for (int i = 0; i < album::kPlaces; ++i) v.push_back(i);
    return v;
  }();
  return kind == album::Kind::Photo ? photos : places;
}

const std::string& AlbumPages::Caption(album::Kind k, int index) const {
  // Static, so that the reference returned for an index without a caption outlives the call.
  static const std::string none;
  const auto& list = k == album::Kind::Photo ? photoCaptions_ : placeCaptions_;
  return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(index)] : none;
}

// The endings: the three men on the first page, the three women on the second (fewer a page when
// the rows hold more venues than fit).
int AlbumPages::Pages() const {
  // Rounds up like the picture pages below: six rows at three a page make two pages, at two a page
  // three.
  if (tab_ == 2) return (album::kTypes + rowsAPage_ - 1) / rowsAPage_;
  const int n = static_cast<int>(Listed(kind()).size());
  return (n + kCells - 1) / kCells;
}

void AlbumPages::OpenAlbum() {
  Click(*this);
  gameObject()->SetActive(true);
}

void AlbumPages::CloseAlbum() {
  Click(*this);
  gameObject()->SetActive(false);
}

void AlbumPages::ShowTab(int tab) {
  Click(*this);
  // A tab number out of range falls back to the photos.
  tab_ = tab < 0 || tab > 2 ? 0 : tab;
  page_ = 0;
  Refresh();
}

// The pages go round, as the app list's do.
void AlbumPages::ScrollAreas(std::vector<ScrollArea>& out) {
  GameObject* shown = tab_ == 2 ? Endings : Grid;
  // With a single page there is nothing to turn, and while the full view is open a drag must not
  // turn the pages beneath it.
  if (!shown || Pages() < 2 || (Viewer && Viewer->activeInHierarchy())) return;
  out.push_back({SizedAncestor(shown), kPageDrag, 1, [this](int steps) {
                   Click(*this);
                   const int n = Pages();
                   // The remainder of a negative number is negative in C++, so n is added and the
                   // remainder taken again. One step back from page 0 of 4 gives -1, then 3.
                   page_ = ((page_ + steps) % n + n) % n;
                   Refresh();
                   return true;
                 }});
}

void AlbumPages::PrevPage() {
  Click(*this);
  const int n = Pages();
  page_ = (page_ - 1 + n) % n;
  Refresh();
}

void AlbumPages::NextPage() {
  Click(*this);
  page_ = (page_ + 1) % Pages();
  Refresh();
}

void AlbumPages::OpenCell(int cell) {
  if (tab_ == 2) return;
  // Position in the whole list, not on the page: with twelve cells, cell 3 of page_ 2 is position
  // 27.
  const int at = page_ * kCells + cell;
  const auto& listed = Listed(kind());
  // The last page may have fewer entries than cells, so this test has to come before the lookups
  // below.
  if (cell < 0 || cell >= kCells || at >= static_cast<int>(listed.size())) return;
  // entries_ is indexed by picture number, so the position goes through the list first. An unseen
  // entry is ignored without a click sound.
  if (!entries_[static_cast<std::size_t>(listed[static_cast<std::size_t>(at)])].seen) return;
  Click(*this);
  ShowViewer(at);
}

void AlbumPages::CloseViewer() {
  Click(*this);
  viewing_ = -1;
  if (Viewer) Viewer->SetActive(false);
}

// The full view steps through the seen entries only, going round.
void AlbumPages::ViewerStep(int by) {
  if (viewing_ < 0) return;
  Click(*this);
  const auto& listed = Listed(kind());
  const int n = static_cast<int>(listed.size());
  // Counts up to n inclusive, so the search ends back at the current entry; if that is the only
  // one seen, it is shown again.
  for (int step = 1; step <= n; ++step) {
    const int at = ((viewing_ + by * step) % n + n) % n;
    if (entries_[static_cast<std::size_t>(listed[static_cast<std::size_t>(at)])].seen) {
      ShowViewer(at);
      return;
    }
  }
}

// A row pressed: how many of the endings with that type were found.
void AlbumPages::ShowRow(int type) {
  if (type < 0 || type >= album::kTypes || !EndingDetail) return;
  Click(*this);
  const album::Endings all = album::LoadEndings();
  const auto& row = all[static_cast<std::size_t>(type)];
  // Each venue of the row holds a bit mask with bit g set when grade g was found, so a value of 5
  // counts as two endings. The total counts only the pairs of venue and grade that Reachable
  // accepts.
  int found = 0, reachable = 0;
  for (int v = 0; v < album::kVenues; ++v)
    for (int g = 0; g < album::kGrades; ++g) {
      found += (row[static_cast<std::size_t>(v)] >> g) & 1;
      reachable += album::Reachable(v, g);
    }
  EndingDetail->text =
      std::string(album::TypeWord(type)) + "와 찾은 엔딩 " + std::to_string(found) + "/" + std::to_string(reachable);
}

// Expects a valid position in the current list and does not check it; OpenCell and ViewerStep test
// the range and the seen flag first.
void AlbumPages::ShowViewer(int at) {
  const int index = Listed(kind())[static_cast<std::size_t>(at)];
  const album::Entry& e = entries_[static_cast<std::size_t>(index)];
  // Keeps the list position, not the picture number, because ViewerStep counts along the list.
  viewing_ = at;
  const auto& sprites = kind() == album::Kind::Photo ? Photos : Places;
  if (ViewerPicture)
    ViewerPicture->sprite =
        index < static_cast<int>(sprites.size()) ? sprites[static_cast<std::size_t>(index)] : nullptr;
  if (ViewerCaption) ViewerCaption->text = Caption(kind(), index);
  if (ViewerDay)
    ViewerDay->text = e.year > 0 ? "처음 본 날 " + std::to_string(e.year) + "년 " + std::to_string(e.month) + "월 " +
                                       std::to_string(e.day) + "일"
                                 : std::string();
  if (Viewer) Viewer->SetActive(true);
}

void AlbumPages::Refresh() {
  const bool endings = tab_ == 2;
  // Brings the page back into range should the number of pages be smaller than when page_ was set.
  page_ = page_ % Pages();
  if (PageText) PageText->text = std::to_string(page_ + 1) + " / " + std::to_string(Pages());
  const album::Endings found = album::LoadEndings();
  if (Counter) {
    if (endings) {
      Counter->text =
          "찾은 엔딩 " + std::to_string(album::CountEndings(found)) + "/" + std::to_string(album::ReachableCount());
    } else {
      Counter->text = "사진 " + std::to_string(album::CountSeen(album::Kind::Photo)) + "/" +
                      std::to_string(Listed(album::Kind::Photo).size()) + " · 장소 " +
                      std::to_string(album::CountSeen(album::Kind::Place)) + "/" +
                      std::to_string(Listed(album::Kind::Place).size());
    }
  }
  // viewing_ is a position in the current tab's list and would point at another picture after a
  // change of tab, so each redraw closes the full view.
  if (Viewer) Viewer->SetActive(false);
  viewing_ = -1;
  for (std::size_t t = 0; t < Tabs.size(); ++t) {
    GameObject* tab = Tabs[t];
    if (!tab) continue;
    const bool on = static_cast<int>(t) == tab_;
    if (tab->image) tab->image->color = Hex(on ? "#C9446C" : "#FFF6F0");
    if (GameObject* text = tab->Child("Text"); text && text->label)
      text->label->color = Hex(on ? "#FFFFFF" : "#4A2C3A");
  }
  if (Grid) Grid->SetActive(!endings);
  if (Endings) Endings->SetActive(endings);

  if (endings) {
    if (EndingDetail) EndingDetail->text.clear();
    // Each cell named by its venue, read when the page is first shown (the date's wording).
    if (!named_) {
      named_ = true;
      // The size test ends the loop at once when LayOutVenues gave up. A venue without a word
      // keeps the text its cell already has.
      for (int v = 0; v < album::kVenues && grades_.size() == std::size_t{album::kTypes * album::kVenues}; ++v) {
        const std::string word = album::VenueWord(v);
        for (int t = 0; t < album::kTypes && !word.empty(); ++t) {
          Label* l = grades_[static_cast<std::size_t>(t) * album::kVenues + static_cast<std::size_t>(v)];
          GameObject* place = l ? l->gameObject->parent()->Child("Place") : nullptr;
          if (place && place->label) place->label->text = word;
        }
      }
    }
    const album::Endings& e = found;
    // Integer division gives a row's page: at three a page, rows 0 to 2 are on page 0 and rows 3
    // to 5 on page 1.
    for (std::size_t r = 0; r < EndingRows.size(); ++r)
      if (EndingRows[r]) EndingRows[r]->SetActive(static_cast<int>(r) / rowsAPage_ == page_);
    for (int t = 0; t < album::kTypes; ++t)
      for (int v = 0; v < album::kVenues; ++v) {
        // The same order in which LayOutVenues filled grades_: all venues of one type, then the
        // next type.
        const auto i = static_cast<std::size_t>(t) * album::kVenues + static_cast<std::size_t>(v);
        if (i >= grades_.size() || !grades_[i]) continue;
        Label* l = grades_[i];
        // A negative result means no ending was found for this type and venue; the cell then shows
        // "?" in the plain colours. Testing it also keeps colors from being read at a negative
        // index.
        const int best = album::Best(e[static_cast<std::size_t>(t)][static_cast<std::size_t>(v)]);
        static const char* const colors[album::kGrades] = {"#5E6480", "#7A5A68", "#B23A5E", "#A8244F"};
        l->text = best >= 0 ? album::GradeWord(best) : "?";
        l->color = Hex(best >= 0 ? colors[best] : "#7E5F6C");
        if (GameObject* cell = l->gameObject ? l->gameObject->parent() : nullptr; cell && cell->image)
          cell->image->color = Hex(best >= 0 ? "#FFE3EA" : "#FFF6F0");
      }
    // entries_ still belongs to the picture tab shown before; OpenCell refuses to work on the
    // endings tab, so it is not read from there.
    return;
  }

  // Loaded again on each redraw of a picture tab, so entries_ matches the current kind and takes
  // in pictures seen since.
  entries_ = album::Load(kind());
  const auto& listed = Listed(kind());
  const auto& sprites = kind() == album::Kind::Photo ? Photos : Places;
  for (int c = 0; c < kCells && c < static_cast<int>(Cells.size()); ++c) {
    GameObject* cell = Cells[static_cast<std::size_t>(c)];
    if (!cell) continue;
    const int at = page_ * kCells + c;
    // On the last page the cells past the end of the list are hidden, and the next line skips them
    // before the list is read out of range.
    cell->SetActive(at < static_cast<int>(listed.size()));
    if (at >= static_cast<int>(listed.size())) continue;
    const int index = listed[static_cast<std::size_t>(at)];
    const bool seen = entries_[static_cast<std::size_t>(index)].seen;
    if (GameObject* pic = cell->Child("Picture"); pic && pic->image) {
      // An unseen picture gets no sprite and its image is switched off, so nothing of it shows
      // behind the lock.
      pic->image->sprite =
          seen && index < static_cast<int>(sprites.size()) ? sprites[static_cast<std::size_t>(index)] : nullptr;
      pic->image->enabled = seen;
    }
    if (GameObject* lock = cell->Child("Lock")) lock->SetActive(!seen);
    if (cell->image) cell->image->color = Hex(seen ? "#FFFFFF" : "#F1DCE3");
    if (cell->button) {
      cell->button->interactable = seen;
      // An unseen entry gets a fixed text saying so, which avoids giving away the real caption.
      cell->button->caption = seen                           ? Caption(kind(), index)
                              : kind() == album::Kind::Photo ? "아직 못 본 사진"
                                                             : "아직 못 본 장소";
    }
  }
}

}  // namespace lumi
