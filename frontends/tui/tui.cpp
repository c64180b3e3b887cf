#include "tui/tui.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <istream>
#include <optional>
#include <ostream>
#include <thread>

#include <utf8proc.h>

#include "app/ad_sdk.h"
#include "app/render.h"
#include "app/screen_reader.h"
#include "app/text.h"
#include "app/video.h"

namespace lumi {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kFramePeriod = std::chrono::microseconds(16667);
// A changing screen is printed once it has held still this long (or changed for a second), so a
// text that types itself out letter by letter does not flood the terminal.
constexpr auto kSettle = std::chrono::milliseconds(120);
constexpr auto kMaxUnprinted = std::chrono::milliseconds(1000);
constexpr auto kBareHold = std::chrono::milliseconds(2000);
// How long a command waits for its answer on screen before the next line is read anyway.
constexpr auto kAnswerWait = std::chrono::milliseconds(1500);

bool ClipPlaying(Engine& engine) {
  bool playing = false;
  engine.ForEachObject([&](GameObject& o) {
    if (auto* v = o.GetComponent<VideoPlayer>(); v && v->isPlaying() && o.activeInHierarchy()) playing = true;
  });
  return playing;
}

// Control characters escaped, line breaks kept.
std::string EscapeKeepingLines(std::string_view text) {
  std::string out;
  std::size_t pos = 0;
  while (true) {
    std::size_t nl = text.find('\n', pos);
    out += text::EscapeForTerminal(text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos));
    if (nl == std::string_view::npos) return out;
    out += '\n';
    pos = nl + 1;
  }
}

void AppendLines(std::string& out, const std::vector<std::string>& lines) {
  for (auto& l : lines) out += l + '\n';
}

}  // namespace

bool InBetween(const TerminalScreen& now, const TerminalScreen& shown) {
  if (!now.story.empty() || shown.story.empty()) return false;
  return std::all_of(now.entries.begin(), now.entries.end(), [&](const TerminalScreen::Entry& e) {
    return std::any_of(shown.entries.begin(), shown.entries.end(),
                       [&](const TerminalScreen::Entry& s) { return s.object == e.object && s.field == e.field; });
  });
}

int DisplayWidth(std::string_view text) {
  int w = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    utf8proc_int32_t cp = 0;
    auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + i),
                              static_cast<utf8proc_ssize_t>(text.size() - i), &cp);
    if (n <= 0) {
      ++w;
      ++i;
      continue;
    }
    w += std::max(0, utf8proc_charwidth(cp));
    i += static_cast<std::size_t>(n);
  }
  return w;
}

namespace {

// The code points of a text, each with its width.
struct Glyph {
  std::string_view bytes;
  int width;
};

std::vector<Glyph> Glyphs(std::string_view text) {
  std::vector<Glyph> g;
  std::size_t i = 0;
  while (i < text.size()) {
    utf8proc_int32_t cp = 0;
    auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + i),
                              static_cast<utf8proc_ssize_t>(text.size() - i), &cp);
    std::size_t len = n <= 0 ? 1 : static_cast<std::size_t>(n);
    g.push_back({text.substr(i, len), n <= 0 ? 1 : std::max(0, utf8proc_charwidth(cp))});
    i += len;
  }
  return g;
}

}  // namespace

std::vector<std::string> Wrap(std::string_view text, int width, std::string_view first, std::string_view rest) {
  std::vector<std::string> lines;
  std::string line(first);
  int col = DisplayWidth(first);
  const int rest_width = DisplayWidth(rest);
  bool line_has_text = false;
  auto new_line = [&] {
    lines.push_back(std::move(line));
    line = std::string(rest);
    col = rest_width;
    line_has_text = false;
  };
  std::size_t pos = 0;
  bool first_part = true;
  while (true) {
    std::size_t nl = text.find('\n', pos);
    std::string_view part = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    if (!first_part) new_line();
    first_part = false;
    // Words and the spaces before them.
    std::size_t i = 0;
    while (i < part.size()) {
      std::size_t word_start = part.find_first_not_of(' ', i);
      if (word_start == std::string_view::npos) break;
      std::size_t word_end = part.find(' ', word_start);
      if (word_end == std::string_view::npos) word_end = part.size();
      std::string_view spaces = part.substr(i, word_start - i);
      std::string_view word = part.substr(word_start, word_end - word_start);
      i = word_end;
      int ww = DisplayWidth(word);
      int sw = line_has_text ? static_cast<int>(spaces.size()) : 0;
      // Longer than a whole line: letters of East Asian width break anywhere, from where the line
      // stands; anything else (an address) starts a line and runs over it whole.
      std::vector<Glyph> glyphs = Glyphs(word);
      bool wide = std::any_of(glyphs.begin(), glyphs.end(), [](const Glyph& g) { return g.width > 1; });
      bool breaks = wide && ww > width - rest_width;
      if (line_has_text && col + sw + ww > width && !(breaks && col + sw + 2 <= width)) {
        new_line();
        sw = 0;
      }
      if (sw) line += std::string(spaces), col += sw;
      if (!breaks) {
        line += std::string(word);
        col += ww;
        line_has_text = true;
        continue;
      }
      for (const Glyph& g : glyphs) {
        if (line_has_text && col + g.width > width) new_line();
        line += std::string(g.bytes);
        col += g.width;
        line_has_text = true;
      }
    }
    if (nl == std::string_view::npos) break;
    pos = nl + 1;
  }
  lines.push_back(std::move(line));
  return lines;
}

namespace {

// Texts that stand next to each other in one row, their boxes touching, make one phrase on the
// screen ("지금까지" "3" "/ 10 번", the number drawn large between its words): one line to read.
// Texts apart in a row (a label at each end) stay lines of their own, as do the story's parts.
void JoinPhrases(std::vector<ScreenReading::Text>& texts) {
  std::vector<ScreenReading::Text> joined;
  ReadingPlace last;
  for (ScreenReading::Text& t : texts) {
    if (!joined.empty()) {
      ScreenReading::Text& head = joined.back();
      const ReadingPlace& p = t.place;
      float height = std::min(p.bottom - p.top, last.bottom - last.top);
      float middle = (p.top + p.bottom) / 2;
      bool level = middle > last.top && middle < last.bottom;
      bool touching = p.left >= last.left && p.left - last.right < height / 2;
      if (head.role == StoryRole::None && t.role == StoryRole::None && level && touching &&
          head.text.find('\n') == std::string::npos && t.text.find('\n') == std::string::npos) {
        head.text += ' ' + t.text;
        head.place.bottom = std::max(head.place.bottom, p.bottom);
        head.place.top = std::min(head.place.top, p.top);
        head.place.right = p.right;
        last = p;
        continue;
      }
    }
    last = t.place;
    joined.push_back(std::move(t));
  }
  texts = std::move(joined);
}

}  // namespace

TerminalScreen ReadScreen(Engine& engine, const TerminalScreen* previous, std::string_view answered) {
  TerminalScreen s;
  s.scene = engine.SceneName();
  s.banner = engine.ads().BannerShown();
  s.interstitial = engine.ads().InterstitialShowing();
  if (s.interstitial) {
    s.texts.push_back(std::string("[전면 광고] ") + kInterstitialText);
    s.entries.push_back({nullptr, false, "광고 닫기 (X)"});
    s.popup = true;
    return s;
  }
  static ScreenReader reader;
  ReadingOptions options;
  options.fields = true;
  options.siblingCaptions = true;
  options.speakers = true;
  ScreenReading r = reader.Read(engine, options);
  s.clip = ClipPlaying(engine);
  s.popup = r.popup || r.dialog;

  for (ScreenReading::Text& t : r.texts) {
    std::string marker;
    switch (t.role) {
      case StoryRole::Narration:
        marker = kNarrationMarker;
        break;
      case StoryRole::Talk:
        marker = "[" + (t.speaker.empty() ? std::string(kPartnerName) : t.speaker) + "] ";
        break;
      case StoryRole::None:
        break;
    }
    if (!marker.empty()) s.story += marker + t.text + '\n';
    if (t.role == StoryRole::Narration) s.narration = t.text;
    if (t.role == StoryRole::Talk) s.talk = t.text;
    t.text = marker + t.text;
  }
  SortForReading(r.texts);
  ReadColumnsWhole(r.texts);
  auto find = [&](StoryRole role) {
    return std::find_if(r.texts.begin(), r.texts.end(), [&](auto& t) { return t.role == role; });
  };
  auto narration = find(StoryRole::Narration), talk = find(StoryRole::Talk);
  if (narration != r.texts.end() && talk != r.texts.end() && talk < narration && !s.narration.empty() &&
      !s.talk.empty()) {
    bool repeats_answer = !answered.empty() && s.narration.find(answered) != std::string::npos;
    bool only_talk_new = previous && previous->narration == s.narration && previous->talk != s.talk;
    bool as_before =
        previous && previous->narration == s.narration && previous->talk == s.talk && previous->narration_first;
    bool only_narration_new = previous && previous->talk == s.talk && previous->narration != s.narration;
    s.narration_first = !only_narration_new && (repeats_answer || only_talk_new || as_before);
    if (s.narration_first) std::rotate(talk, narration, narration + 1);
  }

  JoinPhrases(r.texts);

  SortForReading(r.fields);
  SortForReading(r.buttons);
  std::vector<ScreenReading::Control> controls = r.fields;
  controls.insert(controls.end(), r.buttons.begin(), r.buttons.end());
  for (auto& c : controls) {
    if (c.field) {
      const TextInput& in = *c.object->input;
      s.entries.push_back({c.object, true, in.text.empty() ? "(" + in.placeholder + ")" : in.text, false});
    } else {
      s.entries.push_back({c.object, false, std::move(c.caption), c.next});
    }
  }
  // A heading beside its row of controls is read right before them, among the numbered entries.
  std::vector<std::size_t> labels = RowLabels(r.texts, controls);
  if (s.clip) s.texts.push_back(kClipText);
  for (std::size_t i = 0; i < r.texts.size(); ++i) {
    if (labels[i] >= s.entries.size()) {
      s.texts.push_back(std::move(r.texts[i].text));
      continue;
    }
    std::string& heading = s.entries[labels[i]].heading;
    heading += (heading.empty() ? "" : "\n") + r.texts[i].text;
  }
  return s;
}

std::string TerminalScreen::Actionable() const {
  std::string a;
  for (auto& e : entries) a += (e.field ? "F " : "B ") + e.text + '\n';
  return a;
}

std::string TerminalScreen::Hint(int width) const {
  bool next_shown = std::any_of(entries.begin(), entries.end(), [](const Entry& e) { return e.next; });
  bool field_shown = std::any_of(entries.begin(), entries.end(), [](const Entry& e) { return e.field; });
  std::vector<std::string> parts;
  if (next_shown) parts.push_back("Enter 다음");
  if (!entries.empty()) parts.push_back(next_shown ? "번호 선택" : "번호 누르기");
  if (field_shown) parts.push_back("번호 글 적기");
  parts.push_back(popup ? "b 닫기" : "b 나가기");
  parts.push_back("q 끝");
  // Whole parts on each line, as many as fit.
  std::string out, line;
  for (auto& p : parts) {
    if (!line.empty() && DisplayWidth(line) + 3 + DisplayWidth(p) > width) {
      out += line + '\n';
      line.clear();
    }
    line += (line.empty() ? "" : " · ") + p;
  }
  return out + line + '\n';
}

std::string TerminalScreen::Format(int width) const {
  width = std::max(width, 20);
  std::string o = "\n──── " + text::EscapeForTerminal(scene) + " ────\n";
  for (auto& t : texts) {
    std::string text = EscapeKeepingLines(t);
    // The hanging indent lines up under the text after its mark ("[나레이션] ", "[민준] ").
    std::string mark;
    if (!text.empty() && text[0] == '[') {
      std::size_t close = text.find("] ");
      if (close != std::string::npos && close < 40) mark = text.substr(0, close + 2);
    }
    std::string body = text.substr(mark.size());
    std::string first = "  " + mark;
    int indent = DisplayWidth(first);
    if (indent > width / 2) indent = 4;
    AppendLines(o, Wrap(body, width, first, std::string(static_cast<std::size_t>(indent), ' ')));
  }
  if (!entries.empty()) o += '\n';
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    if (!e.heading.empty()) AppendLines(o, Wrap(EscapeKeepingLines(e.heading), width, "  ", "  "));
    std::string head = "  [" + std::to_string(i + 1) + "] " + (e.field ? "입력칸: " : "");
    std::string text = EscapeKeepingLines(e.text) + (e.next ? " (Enter)" : "");
    int indent = std::min(DisplayWidth("  [" + std::to_string(i + 1) + "] "), width / 2);
    AppendLines(o, Wrap(text, width, head, std::string(static_cast<std::size_t>(indent), ' ')));
  }
  if (banner) o += std::string("  [광고 배너] ") + kBannerText + "\n";
  o += Hint(width) + "> ";
  return o;
}

namespace {

// The terminal's width in columns: of standard output when it is a terminal, else $COLUMNS, else 80.
int TerminalWidth(const std::ostream& out) {
  if (&out == &std::cout) {
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
  }
  if (const char* c = std::getenv("COLUMNS")) {
    int n = std::atoi(c);
    if (n > 0) return n;
  }
  return 80;
}

class TerminalBackend : public PlatformBackend {
 public:
  explicit TerminalBackend(std::ostream& out) : out_(out) {}
  void OpenUrl(const std::string& url) override {
    out_ << "\n[주소] " << text::EscapeForTerminal(url) << "\n";
    out_.flush();
    spoke = true;
  }
  // No clipboard here: the engine then shows the message itself so the player can copy it.
  ShareOutcome Share(const ShareMessage&) override { return ShareOutcome::Failed; }
  void Notice(const std::string& t) override {
    std::string s = "\n";
    AppendLines(s, Wrap(EscapeKeepingLines(t), TerminalWidth(out_), "[알림] ", "       "));
    out_ << s;
    out_.flush();
    spoke = true;
  }
  void Quit() override { quit = true; }
  bool quit = false;
  bool spoke = false;  // an address or a notice was printed after the last prompt

 private:
  std::ostream& out_;
};

// Lines typed on standard input, read without ever holding up the frames.
class LineSource {
 public:
  explicit LineSource(std::istream& in) : in_(in), fd_(&in == &std::cin ? 0 : -1) {}
  bool eof() const { return eof_; }
  // Waits up to `ms` for input and queues every complete line.
  void Wait(int ms, std::deque<std::string>& lines) {
    if (eof_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      return;
    }
    if (fd_ < 0) {  // a stream in memory: one line at a time
      std::string line;
      if (lines.empty() && std::getline(in_, line))
        lines.push_back(line);
      else if (!in_)
        eof_ = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      return;
    }
    pollfd p{fd_, POLLIN, 0};
    int r = poll(&p, 1, ms);
    if (r <= 0) return;
    char buf[4096];
    ssize_t n = read(fd_, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n <= 0) {
      eof_ = true;
      if (!pending_.empty()) lines.push_back(std::move(pending_));
      return;
    }
    pending_.append(buf, static_cast<std::size_t>(n));
    std::size_t nl;
    while ((nl = pending_.find('\n')) != std::string::npos) {
      lines.push_back(pending_.substr(0, nl));
      pending_.erase(0, nl + 1);
    }
  }

 private:
  std::istream& in_;
  int fd_;
  bool eof_ = false;
  std::string pending_;
};

std::string Trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t\r"), e = s.find_last_not_of(" \t\r");
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// The Escape key, as a terminal in line mode delivers it: one or more escape characters alone.
bool IsEscapeKey(const std::string& line) {
  return !line.empty() && line.find_first_not_of('\x1b') == std::string::npos;
}

}  // namespace

int RunTerminal(Engine& engine, std::istream& in, std::ostream& out) {
  TerminalBackend backend(out);
  PlatformBackend* previous = engine.backend();
  engine.SetBackend(&backend);
  engine.SetFixedStep(false);
  LineSource source(in);
  std::deque<std::string> lines;

  // What was printed last: the numbers the player reads refer to it.
  std::string printed, candidate;
  TerminalScreen shown_screen;
  bool printed_any = false;
  auto candidate_since = Clock::now(), changing_since = candidate_since;
  bool changing = false;
  // The prompt is owed again when something was printed under the screen (an address, a notice) or
  // a command changed nothing on it: the line the player typed took the last one.
  bool owe_prompt = false;
  // A command that acted on the game waits for the screen that answers it before the next line is
  // read; a command that changed nothing on screen gives way after a while.
  bool awaiting = true;
  auto awaiting_since = Clock::now();
  auto print = [&](TerminalScreen screen, const std::string& text) {
    out << text;
    out.flush();
    printed = text;
    shown_screen = std::move(screen);
    printed_any = true;
    changing = false;
    awaiting = false;
    backend.spoke = false;
    owe_prompt = false;
  };
  auto say = [&](const std::string& message) {
    std::string s = "\n";
    AppendLines(s, Wrap(message, TerminalWidth(out), "", "  "));
    out << s << "> ";
    out.flush();
  };
  auto acted = [&] {
    awaiting = true;
    awaiting_since = Clock::now();
  };

  bool release_pointer = false, release_back = false, quit = false;
  std::string answered;  // the caption of the choice pressed last, until the next press
  auto press = [&](GameObject* button, const std::string& caption) {
    answered = caption;
    engine.PointerDown(button);
    release_pointer = true;
    acted();
  };
  auto handle = [&](const std::string& raw) {
    std::string line = Trim(raw);
    if (line.empty()) {
      // Enter goes on, as in the window.
      auto next = std::find_if(shown_screen.entries.begin(), shown_screen.entries.end(),
                               [](const TerminalScreen::Entry& e) { return e.next; });
      GameObject* now = engine.NextStepButton();
      if (next != shown_screen.entries.end() && now == next->object)
        press(now, "");
      else
        say(shown_screen.entries.empty() ? "지금은 누를 것이 없어요. 잠시 기다려 주세요."
                                         : "Enter로 넘어갈 수 없는 화면이에요. 번호를 골라 주세요.");
      return;
    }
    if (line == "q" || line == "Q" || line == "quit") {
      quit = true;
      return;
    }
    if (line == "b" || line == "B" || line == "back" || IsEscapeKey(line)) {
      engine.KeyDown("escape");
      release_back = true;
      acted();
      return;
    }
    std::size_t space = line.find(' ');
    std::string number = line.substr(0, space), rest = space == std::string::npos ? "" : Trim(line.substr(space));
    int n = 0;
    auto r = std::from_chars(number.data(), number.data() + number.size(), n);
    if (r.ec != std::errc() || r.ptr != number.data() + number.size()) {
      say("알 수 없는 입력이에요: " + text::EscapeForTerminal(line) + " (번호, 번호와 글, Enter, b, q)");
      return;
    }
    if (n < 1 || n > static_cast<int>(shown_screen.entries.size())) {
      say("그런 번호는 없어요: " + number);
      return;
    }
    // The number names what the player saw; it must still be there to be pressed or filled.
    const TerminalScreen::Entry& seen = shown_screen.entries[static_cast<std::size_t>(n - 1)];
    TerminalScreen now = ReadScreen(engine, &shown_screen, answered);
    auto same = std::find_if(now.entries.begin(), now.entries.end(), [&](const TerminalScreen::Entry& e) {
      return e.object == seen.object && e.field == seen.field && (e.field || e.text == seen.text);
    });
    if (same == now.entries.end()) {
      out << "\n(화면이 바뀌었어요. 다시 골라 주세요)";
      std::string text = now.Format(TerminalWidth(out));
      print(std::move(now), text);
      return;
    }
    const TerminalScreen::Entry& e = *same;
    if (!e.object) {
      engine.ads().CloseInterstitial();
      acted();
    } else if (e.field) {
      if (rest.empty()) {
        say("입력칸에 넣을 글도 함께 적어 주세요: " + number + " 글");
        return;
      }
      e.object->input->composition.clear();
      e.object->input->SetText(rest);
      acted();
    } else if (!rest.empty()) {
      say(number + "번은 버튼이에요. 번호만 적어 주세요.");
    } else {
      press(e.object, e.next ? "" : e.text);
    }
  };

  auto last = Clock::now(), next = last;
  std::optional<Clock::time_point> leave_at;
  Clock::time_point enter_since{};
  bool enter_waiting = false;
  while (!quit && !backend.quit && !engine.QuitRequested()) {
    auto now = Clock::now();
    if (now >= next) {
      float dt = std::chrono::duration<float>(now - last).count();
      last = now;
      next += kFramePeriod;
      if (next < now) next = now + kFramePeriod;
      bool had_release = release_pointer || release_back;
      engine.Tick(dt);
      // A press is down for one frame and comes up in the next, as a finger does.
      if (release_pointer) engine.PointerUp(engine.PressedObject());
      if (release_back) engine.KeyUp("escape");
      release_pointer = release_back = false;
      if (engine.QuitRequested()) break;

      // A new screen is printed when what the player can act on changed, when the story moved on,
      // or in answer to a command, once it has held still for a moment. A turning banner or a
      // timed effect alone prints nothing: the next screen shows it as it is then.
      TerminalScreen current = ReadScreen(engine, &shown_screen, answered);
      std::string screen = current.Format(TerminalWidth(out));
      bool wanted = !printed_any || awaiting || current.Actionable() != shown_screen.Actionable() ||
                    current.story != shown_screen.story;
      if (screen == printed || !wanted) {
        changing = false;
      } else {
        if (!changing || screen != candidate) {
          if (!changing) changing_since = now;
          changing = true;
          candidate = screen;
          candidate_since = now;
        }
        // A date screen emptied for a moment (the fade between two places) is no screen of its own
        // unless it stays.
        bool bare = InBetween(current, shown_screen);
        if (bare ? now - candidate_since >= kBareHold
                 : (now - candidate_since >= kSettle || now - changing_since >= kMaxUnprinted))
          print(std::move(current), screen);
      }
      if (awaiting && printed_any && !changing && now - awaiting_since >= kAnswerWait) {
        awaiting = false;
        owe_prompt = true;
      }
      if (backend.spoke) owe_prompt = true, backend.spoke = false;
      if (owe_prompt && printed_any && !awaiting && !changing) {
        out << "> ";
        out.flush();
        owe_prompt = false;
      }
      // An Enter waits a moment for a next-step button that is on its way (a script of lines may
      // run ahead of a picture that slides in).
      bool next_shown = std::any_of(shown_screen.entries.begin(), shown_screen.entries.end(),
                                    [](const TerminalScreen::Entry& e) { return e.next; });
      if (!awaiting && !lines.empty() && Trim(lines.front()).empty() && !next_shown) {
        if (!enter_waiting) enter_waiting = true, enter_since = now;
        if (now - enter_since < kAnswerWait) continue;
      }
      // One command a frame, none while a press is still coming up, and none before the screen it
      // answers is shown.
      if (!had_release && !awaiting && !lines.empty()) {
        enter_waiting = false;
        std::string l = std::move(lines.front());
        lines.pop_front();
        handle(l);
      }
      if (source.eof() && lines.empty() && !awaiting && !leave_at) leave_at = now + std::chrono::milliseconds(400);
      if (leave_at && now >= *leave_at && !changing) break;
      continue;
    }
    int ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count()) + 1;
    source.Wait(ms, lines);
  }
  out << "\n안녕히 가세요.\n";
  out.flush();
  engine.SetBackend(previous);
  return 0;
}

}  // namespace lumi
