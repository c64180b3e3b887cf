/*
 * Shows a start-up failure in a small window and blocks until it is dismissed. ShowStartError
 * tries the font files one after another through ShowBoxWithFont, which wraps the message with
 * WrapText, sizes the window to the resulting lines and runs its own event loop. ShowBoxWithFont
 * starts and stops the video subsystem and SDL_ttf itself, so a failed try leaves the next one a
 * fresh start. Once a box has been tried, SDL_Quit shuts down the whole of SDL.
 */
#include "sdl/error_box.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include "sdl/renderer.h"
#include "sdl/window.h"

namespace lumi {

namespace {

// The message's lines as they fit `width` pixels in `font` (a word wider than the line, such as a
// path, is cut between characters).
std::vector<std::string> WrapText(TTF_Font* font, const std::string& message, int width) {
  std::vector<std::string> lines;
  // Text that SDL_ttf cannot measure counts as not fitting.
  auto fits = [&](const std::string& t) {
    int w = 0, h = 0;
    return TTF_SizeUTF8(font, t.c_str(), &w, &h) == 0 && w <= width;
  };
  std::size_t start = 0;
  // With <= an empty message, or one that ends in a newline, still gives a blank last line, so the
  // result holds at least one line.
  while (start <= message.size()) {
    std::size_t end = message.find('\n', start);
    std::string para = message.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::string line;
    std::size_t i = 0;
    while (i < para.size()) {
      std::size_t sp = para.find(' ', i);
      // A word keeps the space after it ("ab cd" gives "ab " and "cd"), so words join again
      // without a separator; that space counts towards the width.
      std::string word = para.substr(i, sp == std::string::npos ? std::string::npos : sp - i + 1);
      i = sp == std::string::npos ? para.size() : sp + 1;
      if (fits(line + word)) {
        line += word;
        continue;
      }
      if (!line.empty()) lines.push_back(line);
      line.clear();
      // A word that merely did not fit behind the earlier text comes here too, and is built up
      // whole on the cleared line.
      for (std::size_t k = 0; k < word.size();) {  // by code points
        std::size_t n = 1;
        while (k + n < word.size() && (static_cast<unsigned char>(word[k + n]) & 0xC0) == 0x80) ++n;
        std::string next = line + word.substr(k, n);
        // A line is broken only when it already holds something: a character wider than the whole
        // line is still placed, and the loop moves on.
        if (!line.empty() && !fits(next)) {
          lines.push_back(line);
          next = word.substr(k, n);
        }
        line = next;
        k += n;
      }
    }
    lines.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// A message box drawn with the game's own font, so that the Korean reads on any desktop (the
// system's boxes draw with whatever fonts the X server has). False when it cannot be shown.
bool ShowBoxWithFont(const StartError& error, const std::filesystem::path& font_file) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  bool shown = false;
  if (TTF_Init() == 0) {
    TTF_Font* title = TTF_OpenFont(font_file.c_str(), 22);
    TTF_Font* body = TTF_OpenFont(font_file.c_str(), 16);
    if (title && body) {
      constexpr int kWidth = 440, kPad = 24, kButtonW = 120, kButtonH = 44;
      std::vector<std::string> lines = WrapText(body, error.message, kWidth - 2 * kPad);
      const int line_h = TTF_FontLineSkip(body), title_h = TTF_FontLineSkip(title);
      // The lines get 440 - 2 * 24 = 392 pixels of width. The fixed parts of the height add up to
      // 24 + 12 + 20 + 44 + 24 = 124, so a message of two lines makes a window of 124 + title_h +
      // 2 * line_h.
      const int height = kPad + title_h + 12 + static_cast<int>(lines.size()) * line_h + 20 + kButtonH + kPad;
      SDL_Window* w =
          SDL_CreateWindow(kStartErrorTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, height, 0);
      SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE) : nullptr;
      if (r) {
        // Set as soon as there is something to draw with: however the loop below ends, the caller
        // opens no second box.
        shown = true;
        const SDL_Rect button{(kWidth - kButtonW) / 2, height - kPad - kButtonH, kButtonW, kButtonH};
        auto text = [&](TTF_Font* f, const std::string& t, int x, int y, SDL_Color c, bool centre) {
          // SDL_ttf renders no empty text; a blank line only takes up its height in draw.
          if (t.empty()) return;
          SDL_Surface* sf = TTF_RenderUTF8_Blended(f, t.c_str(), c);
          if (!sf) return;
          if (SDL_Texture* tx = SDL_CreateTextureFromSurface(r, sf)) {
            SDL_Rect d{centre ? x - sf->w / 2 : x, y, sf->w, sf->h};
            SDL_RenderCopy(r, tx, nullptr, &d);
            SDL_DestroyTexture(tx);
          }
          SDL_FreeSurface(sf);
        };
        auto draw = [&] {
          SDL_SetRenderDrawColor(r, 255, 255, 255, 255);
          SDL_RenderClear(r);
          text(title, kStartErrorTitle, kPad, kPad, SDL_Color{40, 30, 50, 255}, false);
          int y = kPad + title_h + 12;
          for (auto& l : lines) {
            text(body, l, kPad, y, SDL_Color{40, 30, 50, 255}, false);
            y += line_h;
          }
          SDL_SetRenderDrawColor(r, 196, 60, 100, 255);
          SDL_RenderFillRect(r, &button);
          text(body, "확인", kWidth / 2, button.y + (kButtonH - line_h) / 2, SDL_Color{255, 255, 255, 255}, true);
          SDL_RenderPresent(r);
        };
        draw();
        for (bool done = false; !done;) {
          SDL_Event e;
          // A failed wait closes the box rather than spinning on the error.
          if (!SDL_WaitEvent(&e)) break;
          switch (e.type) {
            case SDL_QUIT:
              done = true;
              break;
            // No frame loop repaints this window, so its contents are drawn again when it is
            // uncovered.
            case SDL_WINDOWEVENT:
              if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                done = true;
              else if (e.window.event == SDL_WINDOWEVENT_EXPOSED)
                draw();
              break;
            case SDL_KEYDOWN:
              done = e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER ||
                     e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_SPACE;
              break;
            case SDL_MOUSEBUTTONUP: {
              // Any mouse button released over the button closes the box, wherever it was pressed.
              SDL_Point p{e.button.x, e.button.y};
              done = SDL_PointInRect(&p, &button);
              break;
            }
            default:
              break;
          }
        }
      }
      if (r) SDL_DestroyRenderer(r);
      if (w) SDL_DestroyWindow(w);
    }
    // Either font may have failed to open while the other did; the one that opened must be closed
    // before TTF_Quit.
    if (title) TTF_CloseFont(title);
    if (body) TTF_CloseFont(body);
    TTF_Quit();
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return shown;
}

}  // namespace

void ShowStartError(const StartError& error, const std::vector<std::filesystem::path>& content_roots) {
  if (!DisplayAvailable()) return;
  // The first of the game's fonts that opens (where one of them is damaged, the other may serve);
  // the system's box where none does.
  bool shown = false;
  for (const char* name : {SceneRenderer::kRegularFont, SceneRenderer::kBoldFont}) {
    std::error_code ec;
    // Once a box has been shown, `!shown` skips the remaining folders and fonts, so the player has
    // one box to close.
    for (auto& root : content_roots)
      if (!shown && std::filesystem::is_regular_file(root / name, ec)) shown = ShowBoxWithFont(error, root / name);
  }
  if (!shown) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kStartErrorTitle, error.message.c_str(), nullptr);
  SDL_Quit();
}

}  // namespace lumi
