// contactsheet: the game's pictures on one sheet, as the game rasterises them.
//
//   contactsheet [--compare] [--portraits N] OUT.png ROOT...
//
// ROOT are content roots (the packaged content/ and the build's gen/). The sheet shows every
// background (images/bg), every event picture (images/event), N portraits (default 20, taken in
// turn from the six type folders) and the interface pictures (images/ui), each captioned with its
// key, rasterised by SDL_image's built-in SVG rasteriser at the size shown.
//
// --compare also draws every packaged SVG with rsvg-convert (a complete SVG renderer) and prints
// how far the two pictures differ, worst first, and the same for a sample with a gradient, which
// the built-in rasteriser draws as one flat colour.

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

// Lays pictures from the content roots out in titled sections on one ARGB surface, saves it as a
// PNG and, when asked, measures how far SDL_image's SVG drawing is from that of rsvg-convert. main
// collects files by key through PicturesIn, adds up the sheet size with SectionHeight and then
// walks the same sections again to draw, so both passes must agree on tile, caption and padding
// sizes. Rasterise and RasteriseFully hand out ARGB8888 surfaces that the caller frees, and
// PixelAt relies on that format. The comparison runs after the sheet is saved and does not change
// the exit status.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Colours are 0xAARRGGBB, the order in which Fill and Text take them apart. OverCream repeats the
// FF, F6 and F0 of kCream by hand, so a new background colour must be changed in both places.
constexpr Uint32 kCream = 0xFFFFF6F0, kPlum = 0xFF4A2C3A, kRose = 0xFFC9446C, kCard = 0xFFFFFFFF;
constexpr int kPad = 16, kCaption = 26, kHeading = 56;

// Folders under images/. Their order is the order in which main takes one person from each in
// turn.
const char* const kTypeFolders[] = {"남_귀여움", "남_다정함", "남_씩씩함", "여_귀여움", "여_청순함", "여_섹시함"};

struct Picture {
  // The folder, a slash and the file's stem; main prints what follows the slash.
  std::string key;
  fs::path file;
};

// Pictures directly in images/<folder> of the roots, by key; an earlier root wins.
std::vector<Picture> PicturesIn(const std::vector<fs::path>& roots, const std::string& folder) {
  // A map keeps the keys sorted, so the sheet does not depend on the unspecified order of
  // directory iteration.
  std::map<std::string, fs::path> found;
  for (const fs::path& root : roots) {
    fs::path dir = root / "images" / folder;
    // A root may lack this folder; directory_iterator would throw on a missing directory.
    if (!fs::is_directory(dir)) continue;
    for (auto& e : fs::directory_iterator(dir))
      if (e.is_regular_file() && e.path().extension() == ".svg") {
        std::string key = folder + "/" + e.path().stem().string();
        // emplace leaves an existing key alone, which is what lets the earlier root win.
        found.emplace(key, e.path());
      }
  }
  std::vector<Picture> out;
  for (auto& [k, f] : found) out.push_back({k, f});
  return out;
}

// Passing 0 for one of the two sizes makes SDL_image derive it from the picture's proportions.
// Returns null on failure; otherwise the caller owns the surface.
SDL_Surface* Rasterise(const fs::path& file, int width, int height) {
  SDL_RWops* rw = SDL_RWFromFile(file.string().c_str(), "rb");
  if (!rw) return nullptr;
  SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, width, height);
  // IMG_LoadSizedSVG_RW does not close its stream, so it is closed here, before the result is
  // tested, to cover failure too.
  SDL_RWclose(rw);
  if (!s) return nullptr;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(s);
  return argb;
}

void Fill(SDL_Surface* s, int x, int y, int w, int h, Uint32 argb) {
  SDL_Rect r{x, y, w, h};
  SDL_FillRect(s, &r, SDL_MapRGBA(s->format, (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, argb >> 24));
}

// Centres the text within max_w, or cuts it off on the right when it is wider. With max_w 120,
// text 80 wide starts at x + 20, while text 150 wide starts at x and loses its last 30 pixels.
// Without a font it draws nothing, so a sheet can be made without captions.
void Text(SDL_Surface* sheet, TTF_Font* font, const std::string& text, int x, int y, int max_w, Uint32 argb) {
  if (!font || text.empty()) return;
  SDL_Color c{static_cast<Uint8>((argb >> 16) & 0xFF), static_cast<Uint8>((argb >> 8) & 0xFF),
              static_cast<Uint8>(argb & 0xFF), 255};
  SDL_Surface* t = TTF_RenderUTF8_Blended(font, text.c_str(), c);
  if (!t) return;
  SDL_Rect src{0, 0, std::min(t->w, max_w), t->h};
  SDL_Rect dst{x + std::max(0, (max_w - t->w) / 2), y, 0, 0};
  SDL_BlitSurface(t, &src, sheet, &dst);
  SDL_FreeSurface(t);
}

struct Section {
  std::string title;
  std::vector<Picture> pictures;
  int tileW, tileH, columns;
};

int SectionHeight(const Section& s) {
  // Rounds up to whole rows: 32 pictures in 11 columns give (32 + 10) / 11 = 3. An empty section
  // has no rows and keeps just its heading and padding.
  int rows = (static_cast<int>(s.pictures.size()) + s.columns - 1) / s.columns;
  return kHeading + rows * (s.tileH + kCaption + kPad) + kPad;
}

// Composites a straight-alpha ARGB pixel over cream.
void OverCream(Uint32 p, double& r, double& g, double& b) {
  double a = ((p >> 24) & 0xFF) / 255.0;
  // A fully transparent pixel becomes 255, 246, 240 whatever colour it stores, so hidden colours
  // do not count as a difference in Compare.
  r = ((p >> 16) & 0xFF) * a + 0xFF * (1 - a);
  g = ((p >> 8) & 0xFF) * a + 0xF6 * (1 - a);
  b = (p & 0xFF) * a + 0xF0 * (1 - a);
}

// The pitch is in bytes and may include padding, so the row is found on a byte pointer before
// indexing in 32-bit pixels. There is no bounds check.
Uint32 PixelAt(SDL_Surface* s, int x, int y) {
  return reinterpret_cast<const Uint32*>(static_cast<const unsigned char*>(s->pixels) + y * s->pitch)[x];
}

// Draws a file with rsvg-convert at the given size; null when it cannot.
SDL_Surface* RasteriseFully(const fs::path& file, int w, int h, const fs::path& scratch) {
  std::string ws = std::to_string(w), hs = std::to_string(h), out = scratch.string(), in = file.string();
  // posix_spawnp wants writable char pointers and a closing null. The pointers lead into the local
  // strings above, which must therefore stay alive and unchanged until the call.
  std::vector<char*> argv = {const_cast<char*>("rsvg-convert"),
                             const_cast<char*>("-w"),
                             ws.data(),
                             const_cast<char*>("-h"),
                             hs.data(),
                             const_cast<char*>("-o"),
                             out.data(),
                             in.data(),
                             nullptr};
  pid_t pid;
  if (posix_spawnp(&pid, "rsvg-convert", nullptr, nullptr, argv.data(), environ) != 0) return nullptr;
  int status = 0;
  // The output file is complete only once the child has ended, so the wait comes before IMG_Load.
  // It also collects the child's exit status.
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return nullptr;
  SDL_Surface* s = IMG_Load(out.c_str());
  if (!s) return nullptr;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(s);
  return argb;
}

struct Difference {
  std::string what;
  double mean = 0;   // mean absolute difference of the colour channels over cream, 0..255
  double share = 0;  // share of pixels that differ by more than 48 in some channel
};

// Fills d and returns true only when both renderers give a picture of the same size; otherwise d
// stays as it was and main counts the file as not compared.
bool Compare(const std::string& what, const fs::path& file, const fs::path& scratch, Difference& d) {
  SDL_Surface* a = Rasterise(file, 120, 0);
  if (!a) return false;
  // The first drawing fixes the width at 120 and lets the height follow; its actual size is then
  // requested here so that pixels can be compared one to one.
  SDL_Surface* b = RasteriseFully(file, a->w, a->h, scratch);
  if (!b || b->w != a->w || b->h != a->h) {
    SDL_FreeSurface(a);
    if (b) SDL_FreeSurface(b);
    return false;
  }
  double sum = 0;
  long differ = 0;
  for (int y = 0; y < a->h; ++y)
    for (int x = 0; x < a->w; ++x) {
      double ar, ag, ab, br, bg, bb;
      OverCream(PixelAt(a, x, y), ar, ag, ab);
      OverCream(PixelAt(b, x, y), br, bg, bb);
      double dr = std::fabs(ar - br), dg = std::fabs(ag - bg), db = std::fabs(ab - bb);
      sum += (dr + dg + db) / 3;
      if (std::max({dr, dg, db}) > 48) ++differ;
    }
  double n = static_cast<double>(a->w) * a->h;
  d = {what, sum / n, differ / n};
  SDL_FreeSurface(a);
  SDL_FreeSurface(b);
  return true;
}

int Usage(const char* me) {
  std::fprintf(stderr, "usage: %s [--compare] [--portraits N] OUT.png ROOT...\n", me);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool compare = false;
  int portraits = 20;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--compare")
      compare = true;
    else if (a == "--portraits" && i + 1 < argc)
      portraits = std::atoi(argv[++i]);
    else
      args.push_back(a);
  }
  if (args.size() < 2) return Usage(argv[0]);
  const fs::path out = args[0];
  std::vector<fs::path> roots(args.begin() + 1, args.end());

  if (TTF_Init() != 0) {
    std::fprintf(stderr, "contactsheet: %s\n", TTF_GetError());
    return 1;
  }
  TTF_Font* caption = nullptr;
  TTF_Font* heading = nullptr;
  // Each font comes from the first root that has it, so the two may come from different roots.
  for (const fs::path& r : roots) {
    if (!caption) caption = TTF_OpenFont((r / "fonts/NanumSquareRoundR.ttf").string().c_str(), 18);
    if (!heading) heading = TTF_OpenFont((r / "fonts/NanumSquareRoundB.ttf").string().c_str(), 30);
  }
  if (!caption || !heading) std::fprintf(stderr, "contactsheet: the packaged font is missing; no captions\n");

  std::vector<Picture> people;
  {
    std::vector<std::vector<Picture>> folders;
    for (const char* f : kTypeFolders) folders.push_back(PicturesIn(roots, f));
    // Takes the i-th picture of each folder before any folder's next one. With six full folders
    // and 20 wanted, three rounds give 18 and the first two folders supply the rest. A round that
    // adds nothing means every list is used up and ends the loop.
    for (std::size_t i = 0; static_cast<int>(people.size()) < portraits; ++i) {
      bool any = false;
      for (auto& f : folders)
        if (i < f.size() && static_cast<int>(people.size()) < portraits) {
          people.push_back(f[i]);
          any = true;
        }
      if (!any) break;
    }
  }
  std::vector<Section> sections = {
      {"배경 (BackgroundImage 0–31)", PicturesIn(roots, "bg"), 135, 240, 11},
      {"이벤트 그림 (ChiceImage 0–48)", PicturesIn(roots, "event"), 120, 150, 12},
      {"인물 " + std::to_string(people.size()) + "명", people, 120, 150, 12},
      {"화면 그림 (ui)", PicturesIn(roots, "ui"), 120, 120, 12},
  };
  int width = 0, height = kPad;
  for (const Section& s : sections) {
    // The widest section decides: 16 + 11 * (135 + 16) = 1677 for the backgrounds against 16 + 12
    // * (120 + 16) = 1648 for the others.
    width = std::max(width, kPad + s.columns * (s.tileW + kPad));
    height += SectionHeight(s);
  }
  SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!sheet) {
    std::fprintf(stderr, "contactsheet: %s\n", SDL_GetError());
    return 1;
  }
  Fill(sheet, 0, 0, width, height, kCream);
  int y = kPad, failed = 0, drawn = 0;
  for (const Section& s : sections) {
    Text(sheet, heading, s.title, kPad, y + 8, width - 2 * kPad, kRose);
    y += kHeading;
    for (std::size_t i = 0; i < s.pictures.size(); ++i) {
      int col = static_cast<int>(i) % s.columns, row = static_cast<int>(i) / s.columns;
      int x0 = kPad + col * (s.tileW + kPad), y0 = y + row * (s.tileH + kCaption + kPad);
      Fill(sheet, x0 - 2, y0 - 2, s.tileW + 4, s.tileH + 4, kCard);
      // Fits the tile's width first. A result taller than the tile is thrown away and drawn again
      // by height, so the picture is rasterised at its final size rather than scaled.
      SDL_Surface* p = Rasterise(s.pictures[i].file, s.tileW, 0);
      if (p && p->h > s.tileH) {  // taller than the tile: fit the height instead
        SDL_FreeSurface(p);
        p = Rasterise(s.pictures[i].file, 0, s.tileH);
      }
      if (p) {
        SDL_SetSurfaceBlendMode(p, SDL_BLENDMODE_BLEND);
        SDL_Rect dst{x0 + (s.tileW - p->w) / 2, y0 + (s.tileH - p->h) / 2, 0, 0};
        SDL_BlitSurface(p, nullptr, sheet, &dst);
        SDL_FreeSurface(p);
        ++drawn;
      } else {
        // A picture that cannot be drawn leaves a rose tile and makes the exit status 1, but the
        // rest of the sheet is still produced.
        Fill(sheet, x0, y0, s.tileW, s.tileH, kRose);
        std::fprintf(stderr, "contactsheet: cannot draw %s: %s\n", s.pictures[i].file.string().c_str(), IMG_GetError());
        ++failed;
      }
      std::string key = s.pictures[i].key;
      Text(sheet, caption, key.substr(key.find('/') + 1), x0, y0 + s.tileH + 3, s.tileW, kPlum);
    }
    // SectionHeight includes the heading, which y has already passed, so it is taken off here.
    y += SectionHeight(s) - kHeading;
  }
  // A bare file name has an empty parent path, so the current directory stands in for it.
  fs::create_directories(out.parent_path().empty() ? fs::path(".") : out.parent_path());
  if (IMG_SavePNG(sheet, out.string().c_str()) != 0) {
    std::fprintf(stderr, "contactsheet: cannot write %s: %s\n", out.string().c_str(), IMG_GetError());
    return 1;
  }
  std::printf("%s: %d x %d, %d pictures", out.string().c_str(), width, height, drawn);
  for (const Section& s : sections) std::printf(", %zu %s", s.pictures.size(), s.title.c_str());
  std::printf("\n");
  SDL_FreeSurface(sheet);

  if (compare) {
    // One scratch file next to the output serves all comparisons; each one overwrites it, and it
    // is removed at the end.
    fs::path scratch = out.parent_path() / "contactsheet-compare.png";
    std::vector<Difference> all;
    int unreadable = 0;
    for (const fs::path& root : roots) {
      fs::path images = root / "images";
      if (!fs::is_directory(images)) continue;
      for (auto& e : fs::recursive_directory_iterator(images)) {
        if (!e.is_regular_file() || e.path().extension() != ".svg") continue;
        Difference d;
        if (Compare(fs::relative(e.path(), images).string(), e.path(), scratch, d))
          all.push_back(d);
        else
          ++unreadable;
      }
    }
    std::sort(all.begin(), all.end(), [](const Difference& a, const Difference& b) { return a.mean > b.mean; });
    double mean = 0;
    for (auto& d : all) mean += d.mean;
    // With no compared pictures the sum stays 0 and the division by zero is avoided.
    if (!all.empty()) mean /= static_cast<double>(all.size());
    std::printf("built-in rasteriser against rsvg-convert, %zu pictures at 120 px wide (%d not compared):\n",
                all.size(), unreadable);
    std::printf("  mean difference %.2f of 255; worst:\n", mean);
    for (std::size_t i = 0; i < all.size() && i < 8; ++i)
      std::printf("  %6.2f  %5.1f %% of pixels  %s\n", all[i].mean, all[i].share * 100, all[i].what.c_str());
    // The reason for the subset: a linear gradient comes out as one colour.
    fs::path sample = out.parent_path() / "contactsheet-gradient.svg";
    std::ofstream(sample)
        << R"x(<svg xmlns="http://www.w3.org/2000/svg" width="120" height="120" viewBox="0 0 120 120">)x"
        << R"x(<defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="0">)x"
        << R"x(<stop offset="0" stop-color="#FF7A9C"/><stop offset="1" stop-color="#8CC8FF"/>)x"
        << R"x(</linearGradient></defs><rect width="120" height="120" fill="url(#g)"/></svg>)x";
    Difference g;
    if (Compare("a linear gradient from rose to sky", sample, scratch, g))
      std::printf("  sample: %s differs by %.2f of 255 (%.1f %% of pixels)\n", g.what.c_str(), g.mean, g.share * 100);
    fs::remove(scratch);
    fs::remove(sample);
  }
  if (caption) TTF_CloseFont(caption);
  if (heading) TTF_CloseFont(heading);
  TTF_Quit();
  return failed ? 1 : 0;
}
