// The game's pictures as the player gets them: every background and event picture a date script
// can set exists, every packaged SVG keeps to what the run-time rasteriser really draws (no
// gradients, texts, references or styles, which it would flatten or drop), every one rasterises
// to a shape, and every scene draws with all of its parts shown and no file missing.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "date/DateManager.h"
#include "engine_fixture.h"
#include "sdl/renderer.h"

namespace lumi {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are on disk, so positions found in the text are real file
// offsets. A file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Counts the newlines before pos, so the first line is 1. pos must not lie past the end of the
// text.
int LineOf(const std::string& text, std::size_t pos) {
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(pos), '\n'));
}

// ------------------------------------------------------------ the indices the scripts set

// The values an index expression of a date script can take: integer literals, the file's
// `constexpr int` constants and arrays (an indexed array gives all of its elements), loop
// counters with their bounds, local variables with every value assigned to them, `ranChoice`
// (0 to 2), sums and products of those, and both branches of `?:`.
class IndexValues {
 public:
  // The three passes build on each other. Constants come first because loop bounds are looked up
  // among them, and local variables come last because that pass leaves names already known alone.
  // This is a text search, not a parser, so a declaration spaced in another way is not seen.
  explicit IndexValues(const std::string& source) : src_(source) {
    // constexpr int NAME = value;   constexpr int NAME[…] = {a, b, …};
    for (std::size_t at = 0; (at = src_.find("constexpr int ", at)) != std::string::npos; ++at) {
      // 14 is the length of "constexpr int ", which puts p on the name.
      std::size_t p = at + 14;
      std::string name = Ident(p);
      if (p < src_.size() && src_[p] == '[') p = src_.find(']', p) + 1;
      std::size_t eq = src_.find('=', p), semi = src_.find(';', p);
      // An `=` found after the `;` belongs to a later statement, so this declaration has no value
      // to read.
      if (name.empty() || eq == std::string::npos || semi == std::string::npos || eq > semi) continue;
      std::string value = Trim(src_.substr(eq + 1, semi - eq - 1));
      std::vector<int> values;
      if (!value.empty() && value.front() == '{') {
        std::stringstream items(value.substr(1, value.find('}') - 1));
        std::string item;
        // Each element goes through Eval, so an array may name constants declared above it. An
        // element that cannot be told adds nothing.
        while (std::getline(items, item, ','))
          for (int v : Eval(item)) values.push_back(v);
      } else {
        values = Eval(value);
      }
      known_[name] = values;
    }
    // for (int v = lo; v < hi; ++v)
    for (std::size_t at = 0; (at = src_.find("for (int ", at)) != std::string::npos; ++at) {
      std::size_t p = at + 9;
      std::string v = Ident(p);
      // The header must have exactly this spacing, because p moves by fixed steps: 3 past " = "
      // here, then 2 past "; " to the condition.
      if (v.empty() || src_.compare(p, 3, " = ") != 0) continue;
      std::size_t semi = src_.find(';', p);
      auto lo = Eval(src_.substr(p + 3, semi - p - 3));
      p = semi + 2;
      // The condition has to test the same counter with `<`. Any other loop is left out rather
      // than given a wrong range.
      if (Ident(p) != v || src_.compare(p, 3, " < ") != 0) continue;
      std::size_t semi2 = src_.find(';', p);
      auto hi = Eval(src_.substr(p + 3, semi2 - p - 3));
      // Both bounds must come down to one value. A bound that can be several things, or that is
      // unknown, gives no range.
      if (lo.size() != 1 || hi.size() != 1) continue;
      std::vector<int> range;
      // The upper bound is left out as in the loop itself: with kKinds = 4, `k < kKinds` gives 0,
      // 1, 2, 3.
      for (int x = lo[0]; x < hi[0]; ++x) range.push_back(x);
      known_[v] = range;
    }
    // int name = N;  with every later `name = N` of the file
    for (std::size_t at = 0; (at = src_.find("int ", at)) != std::string::npos; ++at) {
      // An identifier character before "int " means the match is the tail of a longer word.
      if (at > 0 && IdentChar(src_[at - 1])) continue;
      std::size_t p = at + 4;
      std::string name = Ident(p);
      int first;
      // Loop headers match here too, since `int k = 0;` looks like a plain local. Skipping known
      // names keeps the counter's whole range instead of cutting it down to its start value.
      if (name.empty() || known_.count(name) || !Assigned(p, first)) continue;
      std::set<int> values{first};
      // Scopes are not looked at: an assignment to the same name anywhere in the file counts,
      // before or after this declaration.
      for (std::size_t q = 0; (q = src_.find(name, q)) != std::string::npos; q += name.size()) {
        std::size_t e = q + name.size();
        int v;
        // The test on the left keeps `background` from matching inside a longer name. On the
        // right, Assigned wants " = " at once, which rules out longer names there.
        if ((q == 0 || !IdentChar(src_[q - 1])) && Assigned(e, v)) values.insert(v);
      }
      known_[name] = std::vector<int>(values.begin(), values.end());
    }
    // Set last, so it replaces whatever the passes above may have stored under this name.
    known_["ranChoice"] = {0, 1, 2};
  }

  // The values of an expression; `unknown` names what could not be told.
  std::vector<int> Eval(const std::string& expr, std::string* unknown = nullptr) const {
    // Splits at the loosest operator first and recurses into the parts: `?:`, then `+`, then `*`,
    // then brackets, literals and names. This order gives the usual precedence without a token
    // list.
    std::string e = Trim(expr);
    // An empty expression gives no values and leaves `unknown` untouched, so callers must check
    // for an empty result as well.
    if (e.empty()) return {};
    // a ? b : c at the top level
    int depth = 0;
    for (std::size_t i = 0; i < e.size(); ++i) {
      char c = e[i];
      if (c == '(' || c == '[') ++depth;
      if (c == ')' || c == ']') --depth;
      // The condition is not evaluated, as either branch may be taken: `Male ? 0 : 19` gives 0 and
      // 19. A `?` inside brackets waits until the brackets are opened further down.
      if (c == '?' && depth == 0) {
        std::size_t colon = e.find(':', i);
        auto a = Eval(e.substr(i + 1, colon - i - 1), unknown), b = Eval(e.substr(colon + 1), unknown);
        a.insert(a.end(), b.begin(), b.end());
        return a;
      }
    }
    // sums, then products
    for (char op : {'+', '*'}) {
      depth = 0;
      // Runs from the right, so the depth counts closing brackets up and opening ones down. The
      // rightmost operator outside brackets splits the expression, and the left part is split
      // again by the recursion.
      for (std::size_t i = e.size(); i-- > 0;) {
        char c = e[i];
        if (c == ')' || c == ']') ++depth;
        if (c == '(' || c == '[') --depth;
        if (c == op && depth == 0) {
          std::vector<int> out;
          // Every value of the left is paired with every value of the right, as if the two were
          // independent. With k from 0 to 3, `3 * k` gives 0, 3, 6, 9. Repeats are kept, and one
          // side without values leaves the whole result empty.
          for (int x : Eval(e.substr(0, i), unknown))
            for (int y : Eval(e.substr(i + 1), unknown)) out.push_back(op == '+' ? x + y : x * y);
          return out;
        }
      }
    }
    // No `+` or `*` is left outside brackets here, so the outer pair can come off and its content
    // start again from `?:`.
    if (e.front() == '(' && e.back() == ')') return Eval(e.substr(1, e.size() - 2), unknown);
    if (std::isdigit(static_cast<unsigned char>(e.front()))) return {std::stoi(e)};
    // The subscript is dropped without being read: `kPicture[kind]` stands for all elements of
    // kPicture, even when nothing is known of `kind`.
    std::string name = e.substr(0, e.find('['));
    // A known name may hold an empty list, when its initialiser could not be told. That comes back
    // empty without setting `unknown`.
    if (auto it = known_.find(Trim(name)); it != known_.end()) return it->second;
    // Only the last unreadable part is kept, as each one overwrites the one before.
    if (unknown) *unknown = e;
    return {};
  }

  // Every call `fn(…, index)` (the index is the last argument) with the values of its index.
  struct Use {
    int line;
    std::string expr;
    // In the order Eval made them, with repeats; compare as a set.
    std::vector<int> values;
    // Stays empty when every name in the expression was found.
    std::string unknown;
  };
  std::vector<Use> Calls(const std::string& fn) const {
    std::vector<Use> out;
    for (std::size_t pos = src_.find(fn + "("); pos != std::string::npos; pos = src_.find(fn + "(", pos + 1)) {
      // A `:` before the name marks a qualified definition such as `DateManager::EventPicture(`,
      // which is no call.
      if (pos > 0 &&
          (std::isalnum(static_cast<unsigned char>(src_[pos - 1])) || src_[pos - 1] == ':' || src_[pos - 1] == '_'))
        continue;  // another name, or the definition
      // The scan starts on the opening bracket itself, so the depth is 1 inside the call and
      // reaches 0 at its matching bracket.
      std::size_t open = pos + fn.size(), close = open;
      int depth = 0;
      std::size_t last_comma = open;
      for (; close < src_.size(); ++close) {
        char c = src_[close];
        if (c == '(' || c == '[' || c == '{') ++depth;
        if (c == ')' || c == ']' || c == '}') {
          if (--depth == 0) break;
        }
        // Only commas at depth 1 part the call's own arguments. In `Place(Word(kHome, "0." + w +
        // ".place"), background)` the comma inside Word is at depth 2 and is passed over. With a
        // single argument, last_comma stays on the opening bracket and the whole content is taken.
        if (c == ',' && depth == 1) last_comma = close;
      }
      std::string arg = src_.substr(last_comma + 1, close - last_comma - 1);
      if (arg.find("int ") != std::string::npos) continue;  // a declaration
      Use u{LineOf(src_, pos), Trim(arg), {}, {}};
      u.values = Eval(u.expr, &u.unknown);
      out.push_back(u);
    }
    return out;
  }

 private:
  // The cast matters because isalnum is undefined for negative values, and the bytes of non-ASCII
  // text can be negative where char is signed.
  static bool IdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
  // The identifier at p (p moves past it).
  std::string Ident(std::size_t& p) const {
    // With no identifier at p the result is empty and p stays put, which the callers take as "no
    // name here".
    std::size_t b = p;
    while (p < src_.size() && IdentChar(src_[p])) ++p;
    return src_.substr(b, p - b);
  }
  // " = N;" or " = N," at p: an integer literal assigned.
  bool Assigned(std::size_t p, int& v) const {
    if (src_.compare(p, 3, " = ") != 0) return false;
    p += 3;
    std::size_t b = p;
    // The sign belongs to the value, but at least one digit must follow it.
    if (p < src_.size() && src_[p] == '-') ++p;
    std::size_t digits = p;
    while (p < src_.size() && std::isdigit(static_cast<unsigned char>(src_[p]))) ++p;
    // The literal has to end the assignment. `= 3 + x;` is refused, so a computed value is never
    // taken for its first number.
    if (p == digits || p >= src_.size() || (src_[p] != ';' && src_[p] != ',')) return false;
    v = std::stoi(src_.substr(b, p - b));
    return true;
  }
  static std::string Trim(std::string s) {
    auto ws = [](char c) { return c == ' ' || c == '\n' || c == '\t'; };
    while (!s.empty() && ws(s.front())) s.erase(s.begin());
    while (!s.empty() && ws(s.back())) s.pop_back();
    return s;
  }
  // A reference, not a copy: the source string must outlive this object, so never pass a
  // temporary.
  const std::string& src_;
  // Name to every value it can take, in one table for the whole file. A constant or counter
  // declared again under the same name replaces the earlier entry.
  std::map<std::string, std::vector<int>> known_;
};

TEST(FeelPictures, EveryBackgroundAndEventPictureTheDateScriptsSetExists) {
  Engine engine(testing::TestOptions());
  std::string error;
  ASSERT_TRUE(engine.Init(error)) << error;
  ASSERT_TRUE(engine.LoadSceneNow("데이트하기", error)) << error;
  auto* dm = engine.FindComponent<DateManager>();
  ASSERT_NE(dm, nullptr);
  struct List {
    const char* fn;
    // Refers to the list inside the scene's DateManager, so the engine has to stay alive for the
    // whole test.
    const std::vector<Sprite>& sprites;
    std::size_t size;
    const char* folder;
  } lists[] = {{"Place", dm->BackgroundImage, 32, "bg"}, {"EventPicture", dm->ChiceImage, 49, "event"}};

  for (const List& l : lists) {
    SCOPED_TRACE(l.fn);
    ASSERT_EQ(l.sprites.size(), l.size);
    for (std::size_t i = 0; i < l.sprites.size(); ++i) {
      ASSERT_TRUE(l.sprites[i]);
      char key[32];
      // Two digits with a leading zero: index 7 of the backgrounds must have the key "bg/07". An
      // inserted or swapped sprite shows up at the first index it shifts.
      std::snprintf(key, sizeof key, "%s/%02zu", l.folder, i);
      EXPECT_EQ(l.sprites[i]->key, key) << "the list is in the order of its pictures";
      EXPECT_TRUE(!l.sprites[i]->file.empty() && fs::is_regular_file(l.sprites[i]->file)) << key;
    }
  }

  std::map<std::string, std::set<int>> used;
  // Looks at the .cpp files directly in src/date, not in subfolders. Each gets a reader of its
  // own, so a constant declared in a header or another script counts as unknown.
  for (auto& e : fs::directory_iterator(fs::path(LUMICEL_SOURCE_DIR) / "src/date")) {
    if (e.path().extension() != ".cpp") continue;
    std::string src = ReadFile(e.path());
    IndexValues values(src);
    for (const List& l : lists)
      for (const auto& u : values.Calls(l.fn)) {
        std::string where =
            e.path().filename().string() + ":" + std::to_string(u.line) + " " + l.fn + "(… " + u.expr + ")";
        EXPECT_TRUE(u.unknown.empty()) << where << ": cannot tell which pictures `" << u.unknown
                                       << "` stands for; use a constant, an array of constants or a counted loop";
        // Separate from the check above, because an empty list can come without an unknown name,
        // as from a loop whose range is empty.
        EXPECT_FALSE(u.values.empty()) << where;
        for (int v : u.values) {
          EXPECT_TRUE(v >= 0 && v < static_cast<int>(l.sprites.size())) << where << " sets picture " << v;
          used[l.fn].insert(v);
        }
      }
  }
  // The scripts reach most of both lists (event picture 38 is free).
  EXPECT_GE(used["Place"].size(), 30u);
  EXPECT_GE(used["EventPicture"].size(), 40u);
  // For information only: an index no script sets is printed and fails nothing.
  for (const List& l : lists) {
    std::string unused;
    for (int i = 0; i < static_cast<int>(l.size); ++i)
      if (!used[l.fn].count(i)) unused += " " + std::to_string(i);
    std::printf("  %-12s indices no script sets:%s\n", l.fn, unused.empty() ? " none" : unused.c_str());
  }
}

TEST(FeelPictures, TheIndexReaderTellsTheFormsTheScriptsUse) {
  const std::string src = R"(
constexpr int kKinds = 4;
constexpr int kPicture[kKinds] = {9, 8, 11, 10};
constexpr int kFirst = 3;
  for (int k = 0; k < kKinds; ++k)
    for (int d = 0; d < 3; ++d) EventPicture(kFirst + 3 * k + d);
  int background = 17;
  if (x) background = 15;
  else if (y) way = "subway", background = 16;
  Place(Word(kHome, "0." + w + ".place"), background);
  Place(Word(kRoom, "0.place"), Male ? 0 : 19);
  Place(style[29], kPicture[kind]);
  Place(Word(kCafe, "0.place"), 12 + ranChoice);
  EventPicture(mystery);
void DateManager::EventPicture(int index) {}
)";
  IndexValues v(src);
  auto ev = v.Calls("EventPicture");
  // Two, not three: the definition on the last line of the sample is skipped for the `::` before
  // its name. The first call gives 3 + {0, 3, 6, 9} + {0, 1, 2}, which is 3 to 14 without a gap.
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(std::set<int>(ev[0].values.begin(), ev[0].values.end()),
            (std::set<int>{3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
  EXPECT_EQ(ev[1].unknown, "mystery");
  auto pl = v.Calls("Place");
  ASSERT_EQ(pl.size(), 4u);
  // In the order of the calls. The 15, 16, 17 are the three assignments to `background`, and 12 to
  // 14 come from 12 + ranChoice. Sets are compared because order and repeats carry no meaning.
  const std::vector<std::vector<int>> want = {{15, 16, 17}, {0, 19}, {9, 8, 11, 10}, {12, 13, 14}};
  for (std::size_t i = 0; i < pl.size(); ++i) {
    EXPECT_TRUE(pl[i].unknown.empty()) << pl[i].expr;
    EXPECT_EQ(std::set<int>(pl[i].values.begin(), pl[i].values.end()), std::set<int>(want[i].begin(), want[i].end()))
        << pl[i].expr;
  }
}

// ------------------------------------------------------------ the SVG subset

std::vector<fs::path> PackagedSvgs() {
  std::vector<fs::path> out;
  for (const fs::path& root : {fs::path(LUMICEL_CONTENT_DIR) / "images", fs::path(LUMICEL_GEN_DIR) / "images"}) {
    // The directory iterator throws on a folder that does not exist, so a missing root is passed
    // over.
    if (!fs::is_directory(root)) continue;
    for (auto& e : fs::recursive_directory_iterator(root))
      if (e.is_regular_file() && e.path().extension() == ".svg") out.push_back(e.path());
  }
  // Directory order is unspecified; sorting makes failures come in the same order on every run.
  std::sort(out.begin(), out.end());
  return out;
}

// name="value" pairs up to the end of a tag ("/" allowed at the end); false on anything else.
bool ReadAttributes(const std::string& t, std::vector<std::pair<std::string, std::string>>& out) {
  std::size_t p = 0;
  auto ws = [&] {
    while (p < t.size() && std::isspace(static_cast<unsigned char>(t[p]))) ++p;
  };
  while (true) {
    ws();
    // A slash counts as the end only when it is the very last character, as in `r="2"/`.
    if (p >= t.size() || (t[p] == '/' && p + 1 == t.size())) return true;
    std::size_t b = p;
    while (p < t.size() && (std::isalnum(static_cast<unsigned char>(t[p])) || t[p] == '-' || t[p] == ':')) ++p;
    if (p == b) return false;
    std::string name = t.substr(b, p - b);
    ws();
    if (p >= t.size() || t[p] != '=') return false;
    ++p;
    ws();
    // Only double quotes are taken; a value in single quotes makes the whole tag unreadable. Pairs
    // read before a failure stay in `out`.
    if (p >= t.size() || t[p] != '"') return false;
    std::size_t close = t.find('"', p + 1);
    if (close == std::string::npos) return false;
    out.push_back({name, t.substr(p + 1, close - p - 1)});
    p = close + 1;
  }
}

bool IsPaint(const std::string& v) {
  if (v == "none") return true;
  // Lengths 4 and 7 are `#rgb` and `#rrggbb`. Colour names, `rgb(…)` and `url(#g)` all fail here.
  if ((v.size() != 4 && v.size() != 7) || v[0] != '#') return false;
  return std::all_of(v.begin() + 1, v.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// matrix(…), translate(…), rotate(…), scale(…) with numbers, one or more.
bool IsTransform(const std::string& v) {
  std::size_t p = 0;
  int parts = 0;
  while (p < v.size()) {
    while (p < v.size() && v[p] == ' ') ++p;
    if (p == v.size()) break;
    std::size_t open = v.find('(', p), close = v.find(')', p);
    if (open == std::string::npos || close == std::string::npos || close < open) return false;
    std::string fn = v.substr(p, open - p);
    if (fn != "matrix" && fn != "translate" && fn != "rotate" && fn != "scale") return false;
    // Checks the characters only, not how many numbers there are or whether each is well formed.
    for (std::size_t i = open + 1; i < close; ++i)
      if (!std::strchr("-0123456789.eE ,", v[i])) return false;
    p = close + 1;
    ++parts;
  }
  // An empty or blank value holds no function and is refused.
  return parts > 0;
}

// What is wrong with an SVG for the run-time rasteriser (nanosvg) and the browser alike, or "":
// only the shapes, paints and transforms both draw the same.
std::string SubsetProblem(const std::string& svg) {
  static const std::set<std::string> kElements = {"svg",     "g",    "path",     "rect",   "circle",
                                                  "ellipse", "line", "polyline", "polygon"};
  static const std::set<std::string> kAttributes = {"xmlns",
                                                    "width",
                                                    "height",
                                                    "viewBox",
                                                    "d",
                                                    "points",
                                                    "x",
                                                    "y",
                                                    "rx",
                                                    "ry",
                                                    "cx",
                                                    "cy",
                                                    "r",
                                                    "x1",
                                                    "y1",
                                                    "x2",
                                                    "y2",
                                                    "fill",
                                                    "stroke",
                                                    "stroke-width",
                                                    "opacity",
                                                    "fill-opacity",
                                                    "stroke-opacity",
                                                    "stroke-linecap",
                                                    "stroke-linejoin",
                                                    "fill-rule",
                                                    "transform"};
  std::size_t pos = 0;
  // True until the first element has passed its checks, so only that element must be <svg> and
  // carry the size attributes.
  bool root = true;
  while ((pos = svg.find('<', pos)) != std::string::npos) {
    // Comments go first, since their text may hold `<` or `>` that would be taken for tags.
    if (svg.compare(pos, 4, "<!--") == 0) {
      std::size_t end = svg.find("-->", pos);
      if (end == std::string::npos) return "an unclosed comment";
      pos = end + 3;
      continue;
    }
    // The first `>` ends the tag, even one inside a quoted value. The cut then leaves a quote
    // open, and ReadAttributes reports the tag as unreadable.
    std::size_t end = svg.find('>', pos);
    if (end == std::string::npos) return "an unclosed tag";
    std::string tag = svg.substr(pos + 1, end - pos - 1);
    pos = end + 1;
    if (!tag.empty() && tag.front() == '/') continue;
    if (!tag.empty() && tag.front() == '?') continue;  // <?xml …?>
    // Stopping at `/` as well lets `<g/>` read as "g".
    std::string name = tag.substr(0, tag.find_first_of(" \t\n/"));
    if (!kElements.count(name)) return "element <" + name + ">";
    if (root && name != "svg") return "the root is <" + name + ">";
    std::set<std::string> seen;
    std::vector<std::pair<std::string, std::string>> attributes;
    if (!ReadAttributes(tag.substr(name.size()), attributes)) return "a tag that cannot be read: <" + tag + ">";
    for (auto& [a, v] : attributes) {
      seen.insert(a);
      if (!kAttributes.count(a)) return "attribute " + a + " on <" + name + ">";
      if ((a == "fill" || a == "stroke") && !IsPaint(v)) return a + "=\"" + v + "\" on <" + name + ">";
      if (a == "transform" && !IsTransform(v)) return "transform=\"" + v + "\"";
      // nanosvg gives a group's opacity to each of its shapes, a browser to the group as a whole:
      // where the shapes overlap the two differ. Opacity goes on the shapes.
      if (name == "g" && (a == "opacity" || a == "fill-opacity" || a == "stroke-opacity")) return a + " on <g>";
    }
    if (root) {
      for (const char* need : {"xmlns", "width", "height", "viewBox"})
        if (!seen.count(need)) return std::string("the root has no ") + need;
      root = false;
    }
  }
  if (root) return "no <svg> element";
  return "";
}

TEST(FeelPictures, EveryPackagedSvgKeepsToWhatTheRasteriserDraws) {
  auto files = PackagedSvgs();
  // Without a least number, a wrong folder would give an empty list and the loop would pass with
  // nothing checked.
  ASSERT_GT(files.size(), 100u);
  for (const fs::path& f : files) {
    std::string problem = SubsetProblem(ReadFile(f));
    EXPECT_EQ(problem, "") << f;
  }
  // The check itself: what nanosvg would draw flat or not at all is caught.
  const std::string head = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10">)";
  const std::pair<const char*, const char*> faults[] = {
      {R"x(<defs><linearGradient id="g"/></defs>)x", "element <defs>"},
      {R"x(<rect width="10" height="10" fill="url(#g)"/>)x", "fill=\"url(#g)\" on <rect>"},
      {R"x(<text x="1" y="5">가</text>)x", "element <text>"},
      {R"x(<rect width="10" height="10" style="fill:red"/>)x", "attribute style on <rect>"},
      {R"x(<rect class="a" width="10" height="10"/>)x", "attribute class on <rect>"},
      {R"x(<use href="#a"/>)x", "element <use>"},
      {R"x(<circle r="2" filter="url(#f)"/>)x", "attribute filter on <circle>"},
      {R"x(<g opacity="0.8"><circle r="2"/><circle r="3"/></g>)x", "opacity on <g>"},
  };
  // The wanted text is the first problem met, as the check stops there: the gradient sample is
  // reported for <defs>, before its <linearGradient> is reached.
  for (auto& [body, want] : faults) EXPECT_EQ(SubsetProblem(head + body + "</svg>"), want) << body;
  EXPECT_EQ(
      SubsetProblem(head + R"x(<g transform="rotate(5 5 5)"><circle cx="5" cy="5" r="3" fill="#FF7A9C"/></g></svg>)x"),
      "");
  // viewBox is missing too, but xmlns is the first one asked for.
  EXPECT_EQ(SubsetProblem(R"(<svg width="10" height="10"><rect width="1" height="1"/></svg>)"),
            "the root has no xmlns");
}

// Every picture comes out of the run-time rasteriser as a shape: not empty, not one flat colour.
TEST(FeelPictures, EveryPackagedSvgRasterisesToAPicture) {
  for (const fs::path& f : PackagedSvgs()) {
    SDL_RWops* rw = SDL_RWFromFile(f.string().c_str(), "rb");
    ASSERT_NE(rw, nullptr) << f;
    // Height 0 lets SDL_image work it out from the width of 96, keeping the picture's proportions.
    // The call does not close the stream, so that is done below, before a failed load can leave
    // the test.
    SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, 96, 0);
    SDL_RWclose(rw);
    ASSERT_NE(s, nullptr) << f << ": " << IMG_GetError();
    // In this format a pixel is one 32-bit number with its alpha in the top 8 bits, which the
    // shifts below rely on.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    ASSERT_NE(argb, nullptr);
    std::set<uint32_t> colours;
    int opaque = 0;
    for (int y = 0; y < argb->h; ++y) {
      // The pitch is in bytes and may be more than 4 times the width, so the row is found by byte
      // arithmetic before the cast to pixels.
      auto* row = reinterpret_cast<const uint32_t*>(static_cast<const unsigned char*>(argb->pixels) + y * argb->pitch);
      for (int x = 0; x < argb->w; ++x) {
        if ((row[x] >> 24) > 200) ++opaque;
        // The whole ARGB value is stored, so the same colour at another alpha counts as another
        // entry. Fully transparent pixels are left out.
        if ((row[x] >> 24) > 0) colours.insert(row[x]);
      }
    }
    // A clip's layers may be a thin streak or a soft flash; every other picture is a shape.
    if (f.string().find("/images/clips/") != std::string::npos) {
      EXPECT_GT(colours.size(), 0u) << f << " draws nothing";
    } else {
      // At least about a twentieth must be nearly solid (alpha above 200): for 96 x 96 that is
      // more than 460 pixels.
      EXPECT_GT(opaque, argb->w * argb->h / 20) << f << " is (nearly) empty";
      EXPECT_GE(colours.size(), 3u) << f << " is one flat colour";
    }
    SDL_FreeSurface(argb);
  }
}

// ------------------------------------------------------------ every scene, every part

// Each scene with every object shown and every picture enabled (popups, the date's frames, the
// stamp, the kiss) draws offscreen without a missing or unreadable file.
TEST(FeelPictures, EverySceneDrawsWithAllItsPartsShown) {
  int scenes = 0;
  for (const std::string& name : testing::SceneNames()) {
    SCOPED_TRACE(name);
    // A new engine for each scene, so nothing shown or enabled in one carries over into the next.
    Engine engine(testing::TestOptions());
    std::string error;
    ASSERT_TRUE(engine.Init(error)) << error;
    ASSERT_TRUE(engine.LoadSceneNow(name, error)) << error;
    engine.Tick();
    int pictures = 0;
    // A std::function, since the lambda has to call itself by name for the children.
    std::function<void(GameObject&)> show = [&](GameObject& o) {
      if (!o.activeSelf()) o.SetActive(true);
      if (o.image && o.image->sprite) {
        o.image->enabled = true;
        ++pictures;
      }
      // The size is read again at every step, so the loop also copes if showing an object adds
      // children.
      for (std::size_t i = 0; i < o.children().size(); ++i) show(*o.children()[i]);
    };
    for (std::size_t i = 0; i < engine.Roots().size(); ++i) show(*engine.Roots()[i]);
    OffscreenFrame frame;
    ASSERT_TRUE(frame.Render(engine, error)) << error;
    // Each problem is its own failure and none stops the test, so one run lists them for all
    // scenes.
    for (const std::string& p : frame.renderer()->problems()) ADD_FAILURE() << p;
    EXPECT_GT(pictures, 0);
    ++scenes;
  }
  // Guards against a short scene list, with which the loop would pass after checking little.
  EXPECT_GE(scenes, 8);
}

}  // namespace
}  // namespace lumi
