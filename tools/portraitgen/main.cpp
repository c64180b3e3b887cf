// portraitgen: draws the result portraits of the game's people.
//
// Reads content/text/people.json and writes one flat-illustration SVG per
// person to <out>/<TypeKey>/<name>.svg (480 x 600), plus the neutral
// placeholder <out>/ui/portrait_none.svg. Every choice (face, hair, eyes,
// clothes, colours, accessories) comes from a hash of the person's type and
// name through our own generator, so the output is byte-identical on every
// machine. Only the SVG subset that the run-time rasteriser draws is used:
// path, rect, circle, ellipse, line and polygon with plain attributes.
//
// Usage: portraitgen <people.json> <images-dir>

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Turns lists of names into SVG portraits that depend on nothing but the type key, the name, its
// place in the list and the tables here. main hashes key and name to a seed, makeLook spends
// random draws in a fixed order to fill a Look, and drawPortrait paints it in layers from
// background to accessories through one Svg writer. The writer keeps mirror, scale and lift as
// state for all later shapes, so whoever switches mirroring on must switch it off again. Adding,
// removing or moving a draw, or editing a palette, changes existing portraits. main retries a name
// with a new seed until its signature is unused within its type.
constexpr double kW = 480.0;
constexpr double kH = 600.0;
// Half of kW. Bodies, faces and hair are laid out as offsets from this line, and it is also the
// axis that Svg mirrors about.
constexpr double kCx = 240.0;
constexpr double kPi = 3.14159265358979323846;
// Scaling keeps the point (240, 590) fixed: a design x of 340 is drawn at 240 + 1.1 * 100 = 350.
constexpr double kFigureScale = 1.1;  // design size to drawn size
// Given in design units and applied before scaling, so the body rises by 18 * 1.1 = 19.8 drawn
// units.
constexpr double kBodyLift = 18;      // shoulders sit a little higher than designed

// ---------------------------------------------------------------- hashing

std::uint64_t fnv1a(std::string_view s) {
  // The 64-bit FNV-1a start value; the multiplier below is its prime. std::hash would not do here,
  // as its results may differ between standard libraries.
  std::uint64_t h = 14695981039346656037ull;
  // The bytes must be unsigned. The Korean keys contain UTF-8 bytes above 0x7F, and a signed char
  // would be sign-extended and flip the upper bits of h as well, giving other portraits on
  // platforms where char is signed.
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// splitmix64: small, fast, and the same everywhere.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    // The state merely steps by a constant, wrapping modulo 2^64; the scrambling below works on a
    // copy, so a seed fully decides the sequence.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Integer in [0, n).
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
  // Real in [lo, hi].
  double range(double lo, double hi) {
    // Keeps the top 53 bits, as many as a double holds exactly, so u is a multiple of 2^-53 from 0
    // up to but not including 1.
    double u = static_cast<double>(next() >> 11) / static_cast<double>(1ull << 53);
    return lo + (hi - lo) * u;
  }
  // Costs one draw whatever p is, so tuning a probability does not shift the draws that follow.
  bool chance(double p) { return range(0.0, 1.0) < p; }
  template <class T>
  const T& pick(const std::vector<T>& v) {
    return v[static_cast<std::size_t>(below(static_cast<int>(v.size())))];
  }

 private:
  std::uint64_t state_;
};

// ---------------------------------------------------------------- colours

struct Col {
  int r = 0, g = 0, b = 0;
};

// Rounds to the nearest integer after cutting off both ends, so colour arithmetic may overshoot
// freely. hex relies on this range.
int clamp255(double v) { return v < 0 ? 0 : v > 255 ? 255 : static_cast<int>(std::lround(v)); }

// t = 0 gives a and t = 1 gives b. Mixing 100 with 200 at 0.25 gives 125 in that channel.
Col mix(Col a, Col b, double t) {
  return {clamp255(a.r + (b.r - a.r) * t), clamp255(a.g + (b.g - a.g) * t), clamp255(a.b + (b.b - a.b) * t)};
}
// A factor below 1 darkens: white at 0.8 becomes 204 in each channel. Black stays black, as the
// channels are multiplied.
Col shade(Col c, double f) { return {clamp255(c.r * f), clamp255(c.g * f), clamp255(c.b * f)}; }
Col tint(Col c, double t) { return mix(c, Col{255, 255, 255}, t); }
// Three draws, one per channel. Their order is fixed because a braced list is evaluated from left
// to right, which ordinary function arguments are not.
Col jitter(Col c, Rng& rng, int amount) {
  return {clamp255(c.r + rng.range(-amount, amount)), clamp255(c.g + rng.range(-amount, amount)),
          clamp255(c.b + rng.range(-amount, amount))};
}
// Brightness 0..255, for picking a readable detail colour.
double luma(Col c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }

std::string hex(Col c) {
  // Exactly a hash sign, six digits and the terminator; it fits because each channel is within
  // 0..255.
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", c.r, c.g, c.b);
  return buf;
}

const Col kWhite{255, 255, 255};
const Col kPlum{74, 44, 58};

// ---------------------------------------------------------------- SVG writing

std::string num(double v) {
  // One decimal at most, with a useless ".0" dropped: 12.0 becomes "12" and 12.34 becomes "12.3".
  // A tiny negative such as -0.04 prints as "-0.0", is cut to "-0" and ends as "0".
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  std::string s = buf;
  if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
  if (s == "-0") s = "0";
  return s;
}

// Path data builder.
class P {
 public:
  // The capital letters are SVG's absolute commands, so all coordinates are positions, not steps.
  // Each call returns the builder for chaining and continues from the point where the previous one
  // ended.
  P& M(double x, double y) { return cmd('M', {x, y}); }
  P& L(double x, double y) { return cmd('L', {x, y}); }
  P& Q(double x1, double y1, double x, double y) { return cmd('Q', {x1, y1, x, y}); }
  P& C(double x1, double y1, double x2, double y2, double x, double y) { return cmd('C', {x1, y1, x2, y2, x, y}); }
  P& Z() {
    d_ += 'Z';
    return *this;
  }
  const std::string& str() const { return d_; }

 private:
  // Separates commands with a space except after Z: M(10, 20).L(30, 40).Z() gives "M10 20 L30
  // 40Z".
  P& cmd(char c, std::initializer_list<double> v) {
    if (!d_.empty() && d_.back() != 'Z') d_ += ' ';
    d_ += c;
    bool first = true;
    for (double x : v) {
      if (!first) d_ += ' ';
      d_ += num(x);
      first = false;
    }
    return *this;
  }
  std::string d_;
};

// Paint attributes of one shape.
struct Paint {
  // shape writes this out even when it is "none", because SVG fills a shape black if no fill is
  // given.
  std::string fill = "none";
  std::string stroke;
  double width = 0;
  double opacity = 1;
  bool round = true;
};

Paint fill(Col c, double opacity = 1) { return {hex(c), "", 0, opacity, true}; }
Paint outlined(Col f, Col s, double w) { return {hex(f), hex(s), w, 1, true}; }
Paint line(Col s, double w, double opacity = 1) { return {"none", hex(s), w, opacity, true}; }

// Collects the document as text in drawing order. SVG paints in that order, so a later call covers
// an earlier one and the sequence of calls decides what is in front.
class Svg {
 public:
  // The size is spelled out here and has to match kW and kH.
  Svg() { out_ = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"480\" height=\"600\" viewBox=\"0 0 480 600\">\n"; }
  void path(const P& p, const Paint& paint, const std::string& transform = "") {
    shape("path", "d=\"" + p.str() + "\"", paint, transform);
  }
  void rect(double x, double y, double w, double h, double rx, const Paint& paint) {
    std::string a = "x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(w) + "\" height=\"" + num(h) + "\"";
    if (rx > 0) a += " rx=\"" + num(rx) + "\"";
    shape("rect", a, paint);
  }
  void circle(double x, double y, double r, const Paint& paint) {
    shape("circle", "cx=\"" + num(x) + "\" cy=\"" + num(y) + "\" r=\"" + num(r) + "\"", paint);
  }
  void ellipse(double x, double y, double rx, double ry, const Paint& paint, double rotate = 0) {
    std::string a = "cx=\"" + num(x) + "\" cy=\"" + num(y) + "\" rx=\"" + num(rx) + "\" ry=\"" + num(ry) + "\"";
    // Turns the ellipse about its own centre, so x and y stay its position whatever the angle.
    shape("ellipse", a, paint, rotate != 0 ? "rotate(" + num(rotate) + " " + num(x) + " " + num(y) + ")" : "");
  }
  void polygon(const std::vector<std::pair<double, double>>& pts, const Paint& paint) {
    std::string a = "points=\"";
    for (std::size_t i = 0; i < pts.size(); ++i) {
      if (i) a += ' ';
      a += num(pts[i].first) + "," + num(pts[i].second);
    }
    a += "\"";
    shape("polygon", a, paint);
  }
  std::string finish() { return out_ + "</svg>\n"; }
  // While set, shapes are drawn mirrored about the vertical centre line.
  void setMirror(bool m) { mirror_ = m; }
  // The figure is drawn a little larger than its design size, scaled about
  // a point near the bottom centre; lift moves a layer up before scaling.
  void setFigure(double scale, double lift) {
    scale_ = scale;
    lift_ = lift;
  }

 private:
  // Writes one element with the current mirror, scale and lift. A shape's own transform is
  // appended after the figure matrix; SVG applies the last one first, so an ellipse is turned in
  // design coordinates and then scaled or mirrored with the rest.
  void shape(const char* tag, const std::string& attrs, const Paint& p, const std::string& transform = "") {
    out_ += "<";
    out_ += tag;
    out_ += ' ';
    out_ += attrs;
    std::string t;
    // With the default state no matrix is written, which is how the background keeps plain frame
    // coordinates.
    if (mirror_ || scale_ != 1 || lift_ != 0) {
      // x' = 240 +- k (x - 240), y' = 590 + k (y - lift - 590)
      const double k = scale_, sx = mirror_ ? -k : k;
      // Scaled by 1.1, mirrored and without lift this is matrix(-1.1 0 0 1.1 504 -59): a design x
      // of 340 lands at 504 - 374 = 130, as far left of 240 as it would otherwise be to the right.
      t = "matrix(" + num3(sx) + " 0 0 " + num3(k) + " " + num3(kCx - sx * kCx) + " " + num3(590 - k * (590 + lift_)) +
          ")";
    }
    if (!transform.empty()) t += (t.empty() ? "" : " ") + transform;
    if (!t.empty()) out_ += " transform=\"" + t + "\"";
    out_ += " fill=\"" + p.fill + "\"";
    // The width is in design units and grows with the matrix: an outline of 3 on the figure is
    // drawn 3.3 wide.
    if (!p.stroke.empty() && p.width > 0) {
      out_ += " stroke=\"" + p.stroke + "\" stroke-width=\"" + num(p.width) + "\"";
      if (p.round) out_ += " stroke-linecap=\"round\" stroke-linejoin=\"round\"";
    }
    // Applies to the whole element, fill and stroke together. Full opacity is the SVG default and
    // is left out.
    if (p.opacity < 1) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%.2f", p.opacity);
      out_ += " opacity=\"";
      out_ += buf;
      out_ += "\"";
    }
    out_ += "/>\n";
  }
  // The matrix needs more digits than num gives, since a small error in a factor grows with the
  // coordinate. Trailing zeros go, so 1.100 becomes "1.1"; the loop stops at the decimal point at
  // the latest, so -59.000 becomes "-59".
  static std::string num3(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    std::string r = buf;
    while (r.back() == '0') r.pop_back();
    if (r.back() == '.') r.pop_back();
    if (r == "-0") r = "0";
    return r;
  }
  std::string out_;
  bool mirror_ = false;
  double scale_ = 1, lift_ = 0;
};

// ---------------------------------------------------------------- people

enum class Kind { CuteMan, KindMan, SturdyMan, CuteWoman, PureWoman, BoldWoman };

// The key does three jobs: it finds the list in the JSON, names the output folder and goes into
// the hash. Renaming one therefore changes the portraits of all its people.
struct TypeInfo {
  const char* key;
  Kind kind;
};

const std::array<TypeInfo, 6> kTypes{{{"남_귀여움", Kind::CuteMan},
                                      {"남_다정함", Kind::KindMan},
                                      {"남_씩씩함", Kind::SturdyMan},
                                      {"여_귀여움", Kind::CuteWoman},
                                      {"여_청순함", Kind::PureWoman},
                                      {"여_섹시함", Kind::BoldWoman}}};

bool isMan(Kind k) { return k == Kind::CuteMan || k == Kind::KindMan || k == Kind::SturdyMan; }

enum class Hair {
  Fluffy,
  Mushroom,
  Curly,  // cute man
  SidePart,
  Comma,
  Dandy,  // affectionate man
  Crew,
  Spiky,
  Quiff,
  TwoBlock,  // sturdy man
  BobBangs,
  TwinTails,
  Buns,
  HimeCut,  // cute woman
  LongCurtain,
  LongSeeThrough,
  LongBlunt,
  HalfBraid,  // innocent woman
  Wavy,
  Sleek,
  Ponytail,
  ChicBob  // bold woman
};

enum class Eyes { Big, Happy, Wink, Gentle, Smiling, Sharp, Sparkly, Soft, Almond };
enum class Mouth { Open, Cat, Smile, Grin, Smirk, SmallO, SoftLips, BoldLips, LipSmirk };
enum class Clothes {
  Hoodie,
  Sweatshirt,
  Knit,  // cute man
  Shirt,
  Cardigan,
  Vest,  // affectionate man
  Jacket,
  TrackJacket,
  Jersey,  // sturdy man
  CollarDress,
  Sailor,
  Overalls,  // cute woman
  Blouse,
  LightCardigan,
  Frill,  // innocent woman
  OffShoulder,
  Blazer,
  Turtleneck,
  SportZip  // bold woman
};
enum class Decor { Halo, Dots, Hearts, Sparkles, Stripes, Flowers, Arch, Rays };
enum class HairAcc { None, Ribbon, Pins, Headband, Flower, StarClip };
enum class Earring { None, Stud, Hoop, Drop };

// Everything that sets one person apart, filled once by makeLook and only read by the drawing
// functions. Lengths and positions are in design units, before kFigureScale.
struct Look {
  Kind kind{};
  bool man = true;
  // colours
  Col skin, hairCol, iris, bg, cloth, cloth2, accent, lip, blush;
  // head
  int face = 0;  // 0 round, 1 oval, 2 slim, 3 broad
  // fw is half the width of the face and chin the y of its lowest point. Ears, hair, glasses and
  // the mouth are placed from these two.
  double fw = 92, chin = 408;
  // eyeGap runs from the centre line to one eye, not from eye to eye. eyeY keeps this value for
  // everyone, while makeLook replaces the gap and the iris radii.
  double eyeGap = 42, eyeY = 302, irisRx = 14, irisRy = 17;
  // browY is worked out again in makeLook once the iris height is known.
  double browY = 262, browTilt = 0, browW = 5;
  int nose = 0;
  Hair style{};
  bool hairFlip = false;  // asymmetric styles drawn mirrored
  // hairTop is a y, so a smaller number means taller hair; hairPad is how far the hair stands out
  // beyond the face on each side.
  double hairTop = 128, hairPad = 16;
  Eyes eyes{};
  Mouth mouth{};
  Clothes clothes{};
  Decor decor{};
  HairAcc hairAcc = HairAcc::None;
  Earring earring = Earring::None;
  bool glasses = false;
  int glassesShape = 0;  // 0 round, 1 square
  bool freckles = false, mole = false, bandage = false, necklace = false, blushLines = false, headphones = false;
  int emblem = 0;            // chest motif of a sweatshirt
  double sw = 160, nw = 28;  // shoulder half width, neck half width
  // Holds hair style, hair colour, clothes, cloth colour and eyes. Two people who differ only in
  // skin, measurements, background or accessories count as the same look and make main try again.
  std::string signature;     // discrete choices, to keep everyone different
};

// Natural skin tones, light to tan.
const std::vector<Col> kSkins{{255, 230, 212}, {252, 221, 198}, {248, 213, 186}, {242, 202, 172},
                              {235, 192, 158}, {224, 178, 140}, {210, 160, 122}, {194, 142, 104}};
const std::vector<Col> kIrises{{62, 40, 32}, {80, 52, 38}, {46, 32, 30}, {102, 66, 42}, {72, 50, 46}, {90, 58, 48}};

// The choices of one type. An entry listed twice is twice as likely: with Eyes::Big in two of five
// places, a cute man gets it in two cases out of five.
struct Palette {
  std::vector<Col> bgs, clothes, hairs;
  std::vector<Hair> hairStyles;
  std::vector<Eyes> eyes;
  std::vector<Mouth> mouths;
  std::vector<Clothes> outfits;
  std::vector<Decor> decors;
};

const Col kBlack{34, 28, 32}, kSoftBlack{48, 36, 36}, kDarkBrown{66, 44, 34}, kBrown{96, 62, 42},
    kChestnut{124, 76, 48}, kLightBrown{154, 104, 66}, kHoney{180, 130, 82}, kAsh{116, 100, 96},
    kRoseBrown{140, 84, 78}, kBurgundy{112, 42, 58}, kAshBeige{176, 150, 126}, kCopper{168, 84, 52};

// Each list must hold at least one entry, and clothes at least two, because makeLook takes a draw
// modulo the list's size and, for the second colour, modulo that size less one. Adding or
// reordering entries changes existing people.
Palette paletteFor(Kind k) {
  switch (k) {
    case Kind::CuteMan:
      return {{{255, 241, 201}, {221, 245, 234}, {221, 238, 255}, {255, 227, 211}, {236, 230, 255}, {255, 236, 240}},
              {{255, 214, 165},
               {188, 232, 210},
               {186, 215, 250},
               {255, 234, 156},
               {216, 200, 245},
               {255, 198, 212},
               {250, 248, 240}},
              {kDarkBrown, kBrown, kChestnut, kLightBrown, kHoney, kSoftBlack, kAsh},
              {Hair::Fluffy, Hair::Mushroom, Hair::Curly},
              {Eyes::Big, Eyes::Happy, Eyes::Big, Eyes::Sparkly, Eyes::Wink},
              {Mouth::Open, Mouth::Cat, Mouth::Smile, Mouth::Open, Mouth::SmallO},
              {Clothes::Hoodie, Clothes::Sweatshirt, Clothes::Knit},
              {Decor::Dots, Decor::Hearts, Decor::Sparkles, Decor::Halo}};
    case Kind::KindMan:
      return {{{255, 246, 240}, {230, 239, 223}, {246, 233, 218}, {236, 230, 246}, {224, 236, 244}, {250, 236, 226}},
              {{248, 248, 244},
               {206, 224, 244},
               {222, 200, 170},
               {196, 150, 104},
               {62, 74, 112},
               {86, 116, 92},
               {164, 162, 170},
               {132, 94, 72}},
              {kBlack, kSoftBlack, kDarkBrown, kBrown, kChestnut, kAsh},
              {Hair::SidePart, Hair::Comma, Hair::Dandy},
              {Eyes::Gentle, Eyes::Smiling, Eyes::Gentle, Eyes::Soft},
              {Mouth::Smile, Mouth::Smile, Mouth::Smile, Mouth::Open},
              {Clothes::Shirt, Clothes::Cardigan, Clothes::Vest},
              {Decor::Halo, Decor::Arch, Decor::Flowers, Decor::Dots}};
    case Kind::SturdyMan:
      return {{{207, 230, 255}, {205, 235, 230}, {255, 224, 194}, {213, 220, 242}, {255, 214, 204}, {226, 240, 206}},
              {{42, 42, 50},
               {42, 58, 102},
               {84, 122, 172},
               {206, 62, 62},
               {104, 112, 70},
               {112, 72, 52},
               {92, 162, 222},
               {238, 140, 62}},
              {kBlack, kSoftBlack, kDarkBrown, kBrown, kBlack},
              {Hair::Crew, Hair::Spiky, Hair::Quiff, Hair::TwoBlock},
              {Eyes::Sharp, Eyes::Sharp, Eyes::Big, Eyes::Wink},
              {Mouth::Grin, Mouth::Smirk, Mouth::Grin, Mouth::Smile},
              {Clothes::Jacket, Clothes::TrackJacket, Clothes::Jersey},
              {Decor::Stripes, Decor::Rays, Decor::Halo, Decor::Arch}};
    case Kind::CuteWoman:
      return {{{255, 225, 234}, {239, 227, 255}, {255, 244, 204}, {223, 247, 238}, {222, 238, 255}, {255, 232, 218}},
              {{255, 190, 205},
               {214, 196, 245},
               {190, 235, 215},
               {190, 220, 250},
               {255, 238, 206},
               {255, 228, 148},
               {255, 172, 152}},
              {kDarkBrown, kBrown, kChestnut, kRoseBrown, kLightBrown, kSoftBlack, kHoney},
              {Hair::BobBangs, Hair::TwinTails, Hair::Buns, Hair::HimeCut},
              {Eyes::Sparkly, Eyes::Sparkly, Eyes::Big, Eyes::Happy, Eyes::Wink},
              {Mouth::Open, Mouth::Cat, Mouth::SmallO, Mouth::Open, Mouth::SoftLips},
              {Clothes::CollarDress, Clothes::Sailor, Clothes::Overalls},
              {Decor::Hearts, Decor::Sparkles, Decor::Dots, Decor::Hearts}};
    case Kind::PureWoman:
      return {{{255, 246, 240}, {232, 242, 252}, {252, 234, 238}, {244, 241, 234}, {236, 244, 232}, {242, 236, 250}},
              {{252, 252, 250},
               {250, 244, 228},
               {214, 230, 248},
               {250, 222, 228},
               {232, 224, 246},
               {240, 226, 206},
               {222, 240, 226}},
              {kBlack, kSoftBlack, kDarkBrown, kBrown, kChestnut},
              {Hair::LongCurtain, Hair::LongSeeThrough, Hair::LongBlunt, Hair::HalfBraid},
              {Eyes::Soft, Eyes::Soft, Eyes::Smiling, Eyes::Big},
              {Mouth::SoftLips, Mouth::Smile, Mouth::SoftLips},
              {Clothes::Blouse, Clothes::LightCardigan, Clothes::Frill},
              {Decor::Flowers, Decor::Halo, Decor::Arch, Decor::Sparkles}};
    case Kind::BoldWoman:
      return {
          {{232, 106, 138}, {94, 56, 84}, {255, 177, 153}, {142, 60, 92}, {64, 70, 112}, {255, 204, 178}},
          {{36, 32, 38}, {200, 40, 60}, {130, 36, 64}, {50, 70, 170}, {30, 120, 100}, {245, 245, 245}, {236, 196, 120}},
          {kBlack, kDarkBrown, kBurgundy, kAshBeige, kCopper, kChestnut, kSoftBlack},
          {Hair::Wavy, Hair::Sleek, Hair::Ponytail, Hair::ChicBob},
          {Eyes::Almond, Eyes::Almond, Eyes::Wink, Eyes::Sharp},
          {Mouth::BoldLips, Mouth::LipSmirk, Mouth::BoldLips},
          {Clothes::OffShoulder, Clothes::Blazer, Clothes::Turtleneck, Clothes::SportZip},
          {Decor::Rays, Decor::Sparkles, Decor::Stripes, Decor::Halo}};
  }
  // Not reached for the six kinds, which all return above.
  return {};
}

struct Pt {
  double x, y;
};

// ---------------------------------------------------------------- choosing a look

// A range that one draw picks from; equal ends are a fixed number and draw nothing.
struct Span {
  double lo, hi;
  // Since equal ends use no draw, turning a fixed number into a real range shifts the later draws
  // of that type and so changes its people.
  double pick(Rng& rng) const { return lo == hi ? lo : rng.range(lo, hi); }
};

// The face and figure of a type. makeLook picks the spans in the order they are
// listed here, so the draws come in that order too.
struct Build {
  Kind kind;
  int face;
  Span fw, chin, eyeGap, irisRx;
  double irisAspect;  // irisRy = irisRx * irisAspect
  Span browW;
  int nose;
  double sw, nw;
  Span hairPad, hairTop;
};

// In the order of Kind.
constexpr std::array<Build, 6> kBuilds{{
    //                face fw         chin        eyeGap    irisRx      aspect browW       nose sw   nw  hairPad hairTop
    {Kind::CuteMan, 0, {92, 97}, {400, 406}, {40, 44}, {16, 18}, 1.2, {5, 5}, 1, 160, 28, {18, 24}, {110, 120}},
    {Kind::KindMan, 1, {88, 92}, {410, 415}, {41, 44}, {13.5, 15}, 1.18, {5.5, 5.5}, 0, 170, 29, {12, 16}, {120, 128}},
    {Kind::SturdyMan, 3, {95, 100}, {413, 418}, {42, 46}, {12, 13.5}, 1.12, {8, 10}, 0, 194, 36, {7, 11}, {128, 136}},
    {Kind::CuteWoman, 0, {88, 92}, {398, 404}, {40, 43}, {17, 19}, 1.25, {4, 4}, 2, 148, 24, {20, 26}, {116, 124}},
    {Kind::PureWoman, 1, {86, 90}, {406, 411}, {40, 43}, {15.5, 17}, 1.22, {4, 4}, 2, 146, 23, {18, 22}, {122, 128}},
    {Kind::BoldWoman,
     2,
     {85, 89},
     {410, 415},
     {41, 44},
     {15, 16.5},
     1.12,
     {4.5, 4.5},
     2,
     150,
     23,
     {20, 26},
     {118, 126}},
}};
// makeLook indexes the table with the enum value. This check stops the build if a row is moved or
// an enumerator inserted without its row.
static_assert([] {
  for (std::size_t i = 0; i < kBuilds.size(); ++i)
    if (static_cast<std::size_t>(kBuilds[i].kind) != i) return false;
  return true;
}());

// Makes all choices from the generator, first the ones common to every type and then the extras of
// one type. A new draw is least disruptive at the end of a type's case: what came before stays the
// same, and drawPortrait uses a generator of its own.
Look makeLook(Kind kind, Rng& rng) {
  Look L;
  L.kind = kind;
  L.man = isMan(kind);
  const Palette pal = paletteFor(kind);
  auto idx = [&](std::size_t n) { return rng.below(static_cast<int>(n)); };

  const int bgI = idx(pal.bgs.size());
  L.bg = pal.bgs[static_cast<std::size_t>(bgI)];
  // (one draw per statement: the order of draws must not depend on the compiler)
  int skinI = rng.below(6);
  // Moves sturdy men up to two steps towards the tan end. The base draw gives 0..5, so only this
  // type can reach the last two skins.
  if (kind == Kind::SturdyMan) skinI += rng.below(3);
  // 5 + 2 is exactly the last index of kSkins; the cap keeps the index valid if the draws above
  // are widened.
  if (skinI > 7) skinI = 7;
  L.skin = jitter(kSkins[skinI], rng, 3);
  const int hairI = idx(pal.hairs.size());
  L.hairCol = jitter(pal.hairs[hairI], rng, 5);
  L.iris = kIrises[idx(kIrises.size())];
  const int clothI = idx(pal.clothes.size());
  L.cloth = pal.clothes[clothI];
  // Adds between 1 and size - 1 to the first index, so the second colour is a different entry.
  // With seven colours, index 5 and a draw of 3, the result is (5 + 1 + 3) % 7 = 2.
  L.cloth2 = pal.clothes[(clothI + 1 + idx(pal.clothes.size() - 1)) % pal.clothes.size()];
  const std::vector<Col> accents{{255, 122, 156}, {110, 180, 250}, {255, 196, 70},
                                 {110, 196, 146}, {186, 136, 228}, {255, 146, 104}};
  L.accent = accents[idx(accents.size())];
  L.blush = Col{255, 128, 150};
  // The lip colour starts from the skin so that it suits light and tan faces alike; bold women get
  // a lipstick colour further down instead.
  L.lip = mix(L.skin, Col{226, 104, 120}, 0.55);

  const int styleI = idx(pal.hairStyles.size());
  L.style = pal.hairStyles[styleI];
  // Besides the hair, this flag decides which way a smirk leans and on which side of the mouth a
  // bold woman's mole sits.
  L.hairFlip = rng.chance(0.5);
  L.eyes = pal.eyes[idx(pal.eyes.size())];
  L.mouth = pal.mouths[idx(pal.mouths.size())];
  L.clothes = pal.outfits[idx(pal.outfits.size())];
  L.decor = pal.decors[idx(pal.decors.size())];
  // Drawn for everybody although only the sweatshirt shows it, so the later draws do not depend on
  // the clothes.
  L.emblem = rng.below(4);

  const Build& b = kBuilds[static_cast<std::size_t>(kind)];
  L.face = b.face;
  L.fw = b.fw.pick(rng);
  L.chin = b.chin.pick(rng);
  L.eyeGap = b.eyeGap.pick(rng);
  L.irisRx = b.irisRx.pick(rng);
  // Follows the drawn width, so eyes vary in size but keep their type's proportions: 16 wide with
  // an aspect of 1.2 gives 19.2.
  L.irisRy = L.irisRx * b.irisAspect;
  L.browW = b.browW.pick(rng);
  L.nose = b.nose;
  L.sw = b.sw;
  L.nw = b.nw;
  L.hairPad = b.hairPad.pick(rng);
  L.hairTop = b.hairTop.pick(rng);

  // What only some types wear or have.
  switch (kind) {
    case Kind::CuteMan:
      L.freckles = rng.chance(0.2);
      L.blushLines = rng.chance(0.4);
      L.bandage = rng.chance(0.08);
      L.headphones = rng.chance(0.18);
      // The draw sits in the condition and is spent whether or not the pins are given.
      if (rng.chance(0.15)) L.hairAcc = HairAcc::Pins;
      break;
    case Kind::KindMan:
      L.glasses = rng.chance(0.4);
      // Spent even without glasses, so that the mole's draw stays at the same place in the
      // sequence.
      L.glassesShape = rng.below(2);
      L.mole = rng.chance(0.15);
      break;
    case Kind::SturdyMan:
      L.bandage = rng.chance(0.22);
      if (rng.chance(0.2)) L.earring = Earring::Stud;
      L.headphones = rng.chance(0.08);
      break;
    case Kind::CuteWoman:
      L.blushLines = rng.chance(0.4);
      L.freckles = rng.chance(0.1);
      {
        const int a = rng.below(10);
        // Out of ten: four ribbons, two pairs of pins, two star clips and two without anything.
        L.hairAcc = a < 4 ? HairAcc::Ribbon : a < 6 ? HairAcc::Pins : a < 8 ? HairAcc::StarClip : HairAcc::None;
      }
      break;
    case Kind::PureWoman: {
      const int a = rng.below(8);
      // A quarter each for headband and flower, half without either.
      L.hairAcc = a < 2 ? HairAcc::Headband : a < 4 ? HairAcc::Flower : HairAcc::None;
    }
      L.necklace = rng.chance(0.3);
      break;
    case Kind::BoldWoman: {
      const int e = rng.below(10);
      // Out of ten: four hoops, three drops, two studs and one without.
      L.earring = e < 4 ? Earring::Hoop : e < 7 ? Earring::Drop : e < 9 ? Earring::Stud : Earring::None;
    }
      L.necklace = rng.chance(0.45);
      L.mole = rng.chance(0.4);
      {
        const std::vector<Col> lips{{208, 44, 70}, {176, 46, 80}, {230, 92, 104}, {214, 80, 120}, {186, 36, 48}};
        L.lip = lips[idx(lips.size())];
      }
      break;
  }
  // The brows sit 22 above the iris: with irisRy 19.2 this is 302 - 19.2 - 22 = 260.8. planFor
  // hangs most fringes from this value, so it has to be final before the hair is planned.
  L.browY = L.eyeY - L.irisRy - 22;
  if (L.style == Hair::Spiky) L.hairTop -= 6;

  // What tells two people apart at a glance; kept unique within a type.
  L.signature = std::to_string(styleI) + "/" + std::to_string(hairI) + "/" +
                std::to_string(static_cast<int>(L.clothes)) + "/" + std::to_string(clothI) + "/" +
                std::to_string(static_cast<int>(L.eyes));
  return L;
}

// ---------------------------------------------------------------- geometry

// Appends the upper half of an ellipse from (cx-rx, cy) over the top to
// (cx+rx, cy) in n quadratic pieces; amp > 0 puffs each piece out into a bump.
void capArc(P& p, double cx, double cy, double rx, double ry, int n, double amp) {
  // The half turn is cut into n equal steps. The path must already stand at (cx - rx, cy), because
  // only the following points are added.
  const double dt = kPi / n;
  // 1 / cos(dt / 2) puts the control point where the tangents at both ends of a piece cross, so
  // pieces join without a corner when amp is 0. For n = 8 it is about 1.02; an amp of 0.06 pushes
  // it to about 1.08 and makes the bumps.
  const double f = 1.0 / std::cos(dt / 2) + amp;
  for (int k = 0; k < n; ++k) {
    const double tm = dt * (k + 0.5), t1 = dt * (k + 1);
    // Sines are subtracted because y grows downwards. The last step has t1 = pi and so ends at (cx
    // + rx, cy), where the right side lock takes over.
    p.Q(cx - rx * f * std::cos(tm), cy - ry * f * std::sin(tm), cx - rx * std::cos(t1), cy - ry * std::sin(t1));
  }
}

// Appends a smooth curve through pts[1..] (the path is at pts[0]).
void smoothThrough(P& p, const std::vector<Pt>& pts) {
  // Converts a Catmull-Rom spline into cubic pieces: the tangent at a point is parallel to the
  // line between its neighbours, and a third of it (hence the division by 6) places the control
  // point. Fewer than two points add nothing.
  const std::size_t n = pts.size();
  for (std::size_t i = 0; i + 1 < n; ++i) {
    // At either end the missing neighbour is replaced by the end point itself, so the curve starts
    // and stops there without overshooting.
    const Pt& p0 = pts[i == 0 ? 0 : i - 1];
    const Pt& p1 = pts[i];
    const Pt& p2 = pts[i + 1];
    const Pt& p3 = pts[i + 2 < n ? i + 2 : n - 1];
    p.C(p1.x + (p2.x - p0.x) / 6, p1.y + (p2.y - p0.y) / 6, p2.x - (p3.x - p1.x) / 6, p2.y - (p3.y - p1.y) / 6, p2.x,
        p2.y);
  }
}

// The point on a cubic curve at t, from a at 0 to b at 1. appendFringe uses it to start strand
// lines on the very edge it has just drawn.
Pt cubicAt(Pt a, Pt c1, Pt c2, Pt b, double t) {
  const double u = 1 - t;
  return {u * u * u * a.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * b.x,
          u * u * u * a.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * b.y};
}

// The same for a quadratic curve; lashes and frills are spaced along their edge with it.
Pt quadAt(Pt a, Pt c, Pt b, double t) {
  const double u = 1 - t;
  return {u * u * a.x + 2 * u * t * c.x + t * t * b.x, u * u * a.y + 2 * u * t * c.y + t * t * b.y};
}

// Corners alternate between radius r and r * inner. Five points give ten corners 36 degrees apart,
// and with y growing downwards the start at -90 degrees puts a tip at the top.
std::vector<std::pair<double, double>> star(double x, double y, double r, int points, double inner, double rot = -90) {
  std::vector<std::pair<double, double>> v;
  for (int i = 0; i < points * 2; ++i) {
    const double a = (rot + 180.0 * i / points) * kPi / 180.0;
    const double rr = (i % 2 == 0) ? r : r * inner;
    v.emplace_back(x + rr * std::cos(a), y + rr * std::sin(a));
  }
  return v;
}

// (x, y) lies inside the heart: for s = 20 the notch is 7 above it and the lower tip 18 below.
P heart(double x, double y, double s) {
  P p;
  p.M(x, y + s * 0.9)
      .C(x - s * 1.3, y + s * 0.1, x - s * 0.9, y - s * 0.95, x, y - s * 0.35)
      .C(x + s * 0.9, y - s * 0.95, x + s * 1.3, y + s * 0.1, x, y + s * 0.9)
      .Z();
  return p;
}

// A rectangle turned by deg degrees about its centre, as a polygon.
std::vector<std::pair<double, double>> turnedRect(double x, double y, double w, double h, double deg) {
  // With y growing downwards a positive angle turns clockwise on the picture. The corners go round
  // in order, so the polygon does not cross itself.
  const double a = deg * kPi / 180.0, c = std::cos(a), s = std::sin(a);
  std::vector<std::pair<double, double>> v;
  for (auto [dx, dy] :
       std::array<std::pair<double, double>, 4>{{{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}}})
    v.emplace_back(x + dx * c - dy * s, y + dx * s + dy * c);
  return v;
}

Col outlineOf(Col c) { return shade(c, 0.72); }

// ---------------------------------------------------------------- background

bool clearOfFigure(double x, double y) {
  // Tests frame coordinates, not design ones: an ellipse of 182 by 218 around head and hair, then
  // a band below y = 410 for the shoulders. A point at (30, 500) passes both, being left of the
  // band.
  const double dx = (x - kCx) / 182, dy = (y - 256) / 218;
  if (dx * dx + dy * dy < 1) return false;
  if (y > 410 && x > 40 && x < 440) return false;
  return true;
}

// Draws straight in frame coordinates, so it must run before setFigure. It shares its generator
// with drawBody, which runs afterwards; a change in the number of draws here can change a jacket's
// shirt there.
void drawBackground(Svg& svg, const Look& L, Rng& rng) {
  svg.rect(0, 0, kW, kH, 0, fill(L.bg));
  // On a dark background details have to be lighter than the ground to show, on a light one
  // slightly darker.
  const bool dark = luma(L.bg) < 140;
  const Col soft = dark ? tint(L.bg, 0.16) : shade(L.bg, 0.94);
  const Col light = tint(L.bg, dark ? 0.1 : 0.5);
  // Picks up to n places clear of the figure and at least 70 apart by trial. After 400 tries it
  // settles for fewer, so callers loop over what they get. Rejected tries use draws too.
  auto spots = [&](int n, double margin) {
    std::vector<Pt> v;
    for (int tries = 0; tries < 400 && static_cast<int>(v.size()) < n; ++tries) {
      Pt c{rng.range(margin, kW - margin), rng.range(margin, kH - margin)};
      if (!clearOfFigure(c.x, c.y)) continue;
      bool near = false;
      for (const Pt& o : v) near = near || (std::hypot(o.x - c.x, o.y - c.y) < 70);
      if (!near) v.push_back(c);
    }
    return v;
  };
  switch (L.decor) {
    case Decor::Halo:
      svg.circle(kCx, 290, 205, fill(light));
      svg.circle(kCx, 290, 228, line(light, 5));
      break;
    case Decor::Dots:
      for (int row = 0; row < 14; ++row)
        for (int col = 0; col < 11; ++col) {
          // Odd rows move by 23, half the column step, which staggers the dots.
          const double x = 22 + col * 46 + (row % 2) * 23, y = 20 + row * 46;
          svg.circle(x, y, 5, fill(soft));
        }
      break;
    case Decor::Hearts:
      svg.circle(kCx, 290, 200, fill(light));
      for (const Pt& c : spots(8, 30)) {
        // Size and strength are drawn in statements of their own, because as arguments of one call
        // their order would be open.
        const double size = rng.range(12, 22);
        const double strength = rng.range(0.35, 0.6);
        svg.path(heart(c.x, c.y, size), fill(mix(L.bg, L.accent, strength)));
      }
      break;
    case Decor::Sparkles:
      for (const Pt& c : spots(9, 26)) {
        const double r = rng.range(9, 18);
        svg.polygon(star(c.x, c.y, r, 4, 0.3), fill(dark ? tint(L.bg, 0.5) : kWhite, 0.85));
        if (rng.chance(0.5)) svg.circle(c.x + r + 8, c.y - r, 3, fill(dark ? tint(L.bg, 0.4) : kWhite, 0.8));
      }
      break;
    case Decor::Stripes:
      // The stripes lean 300 to the right on their way down, so they must start well outside the
      // frame: i = -3 begins at -330 and reaches the bottom between -30 and 20, filling the lower
      // left corner.
      for (int i = -3; i < 8; ++i) {
        const double x = i * 110.0;
        svg.polygon({{x, 0}, {x + 50, 0}, {x + 50 + 300, kH}, {x + 300, kH}}, fill(soft));
      }
      break;
    case Decor::Flowers:
      svg.circle(kCx, 290, 200, fill(light));
      for (const Pt& c : spots(7, 30)) {
        const double r = rng.range(6, 9);
        const Col petal = rng.chance(0.5) ? kWhite : tint(L.accent, 0.5);
        // Five petals 72 degrees apart, the first one on top. The centre is drawn after them and
        // covers their inner edges.
        for (int k = 0; k < 5; ++k) {
          const double a = (k * 72 - 90) * kPi / 180;
          svg.circle(c.x + std::cos(a) * r * 1.3, c.y + std::sin(a) * r * 1.3, r, fill(petal, 0.9));
        }
        svg.circle(c.x, c.y, r * 0.8, fill(Col{255, 206, 90}));
      }
      break;
    case Decor::Arch:
      // The rectangle is as wide as the circle's diameter and begins at its centre, so together
      // they make one round-topped arch without a seam.
      svg.rect(kCx - 175, 260, 350, 360, 0, fill(light));
      svg.circle(kCx, 260, 175, fill(light));
      for (const Pt& c : spots(6, 24)) svg.circle(c.x, c.y, rng.range(4, 8), fill(soft));
      break;
    case Decor::Rays:
      // Eighteen sectors of 20 degrees, of which every second one is filled. A radius of 700 is
      // far beyond the corners, about 392 away at most, so the straight outer edges stay out of
      // sight.
      for (int k = 0; k < 18; k += 2) {
        const double a0 = k * kPi / 9, a1 = (k + 1) * kPi / 9;
        svg.polygon({{kCx, 290},
                     {kCx + 700 * std::cos(a0), 290 + 700 * std::sin(a0)},
                     {kCx + 700 * std::cos(a1), 290 + 700 * std::sin(a1)}},
                    fill(soft));
      }
      svg.circle(kCx, 290, 190, fill(light, dark ? 0.55 : 1));
      break;
  }
}

// ---------------------------------------------------------------- hair

enum class Fringe { Scallop, Sweep, Comma, Crew, Curtain };

// The measurements of one hair style, in design units. The defaults describe plain short hair with
// a scalloped fringe, and planFor overwrites what differs.
struct HairPlan {
  // crown
  int capN = 8;
  double capAmp = 0;
  bool spiky = false, quiff = false;
  // fringe, from the viewer's right temple to the left one
  Fringe fringe = Fringe::Scallop;
  int n = 5;
  // All but skew are y values, so larger is lower. The strands part at recessMid in the middle and
  // near recessSide at the temples, and hang down to tip; skew moves each tip sideways.
  double recessMid = 222, recessSide = 236, tip = 250, skew = 0;
  bool pointy = false;
  // partX is an offset from the centre line, while partY is an absolute y.
  double partX = 30, partY = 196;
  double hairline = 206;
  // side locks
  double templeY = 262;
  // lockY is where the side locks end. lockFlare moves the outer edge away from the head, and
  // lockInset moves the inner edge over the cheek, or off the face when negative.
  double lockY = 298, lockFlare = -3, lockInset = 6, wave = 0;
  // tuckRight narrows the right lock as if it were put behind the ear. Right means before
  // mirroring, so hairFlip can bring it to the other side.
  bool longLocks = false, tuckRight = false;
  // back hair
  enum { None, Bob, Long, Pony } back = None;
  double backY = 430, backFlare = 8, backWave = 0;
};

// Most tips are set relative to the brows, so the fringe stays at the same distance from them
// whatever the iris size: with brows at 260.8 a fluffy fringe ends at 252.8. It needs the finished
// browY from makeLook.
HairPlan planFor(const Look& L) {
  HairPlan h;
  const double brow = L.browY;
  switch (L.style) {
    case Hair::Fluffy:
      h.capN = 9, h.capAmp = 0.06, h.n = 5, h.recessMid = 216, h.recessSide = 238, h.tip = brow - 8, h.skew = 9;
      break;
    case Hair::Mushroom:
      h.capN = 8, h.n = 8, h.recessMid = 236, h.recessSide = 240, h.tip = brow - 4, h.lockY = 306, h.lockFlare = 2;
      break;
    case Hair::Curly:
      h.capN = 13, h.capAmp = 0.08, h.n = 7, h.recessMid = 222, h.recessSide = 236, h.tip = brow - 8;
      break;
    case Hair::SidePart:
      h.fringe = Fringe::Sweep, h.partX = 32, h.partY = 196, h.tip = brow - 12;
      break;
    case Hair::Comma:
      h.fringe = Fringe::Comma, h.partX = 26, h.partY = 194, h.tip = brow - 6;
      break;
    case Hair::Dandy:
      h.n = 4, h.recessMid = 222, h.recessSide = 234, h.tip = brow - 4, h.skew = 12;
      break;
    case Hair::Crew:
      h.fringe = Fringe::Crew, h.hairline = 206, h.lockY = 290;
      break;
    case Hair::Spiky:
      // The spiky fringe ignores the brows and stops at a fixed height, leaving the forehead open.
      h.spiky = true, h.n = 5, h.pointy = true, h.recessMid = 204, h.recessSide = 216, h.tip = 228, h.skew = -8,
      h.lockY = 288;
      break;
    case Hair::Quiff:
      h.quiff = true, h.fringe = Fringe::Crew, h.hairline = 200, h.lockY = 290;
      break;
    case Hair::TwoBlock:
      h.n = 6, h.pointy = true, h.recessMid = 214, h.recessSide = 224, h.tip = brow - 10, h.skew = -5, h.lockY = 282;
      break;
    case Hair::BobBangs:
      h.n = 6, h.recessMid = 220, h.recessSide = 238, h.tip = brow - 6, h.lockY = 418, h.lockFlare = 6,
      h.lockInset = 12;
      h.back = HairPlan::Bob, h.backY = 432, h.backFlare = 10;
      break;
    case Hair::TwinTails:
      h.n = 7, h.pointy = true, h.recessMid = 218, h.recessSide = 234, h.tip = brow - 6, h.lockY = 380,
      h.lockFlare = -2, h.lockInset = 10;
      h.back = HairPlan::Bob, h.backY = 392, h.backFlare = 0;
      break;
    case Hair::Buns:
      h.n = 5, h.recessMid = 222, h.recessSide = 236, h.tip = brow - 6, h.skew = 7, h.lockY = 372, h.lockFlare = -4,
      h.lockInset = 9;
      h.back = HairPlan::Bob, h.backY = 380, h.backFlare = 0;
      break;
    case Hair::HimeCut:
      h.n = 9, h.recessMid = 240, h.recessSide = 242, h.tip = brow - 4, h.lockY = 414, h.lockFlare = 0,
      h.lockInset = 16;
      h.back = HairPlan::Long, h.backY = 590, h.backFlare = 26;
      break;
    // Both have the same outline; drawFrontHair adds the braid for HalfBraid.
    case Hair::LongCurtain:
    case Hair::HalfBraid:
      h.fringe = Fringe::Curtain, h.partY = 186, h.templeY = 300, h.longLocks = true, h.lockY = 566, h.lockFlare = 18,
      h.lockInset = -6;
      h.back = HairPlan::Long, h.backY = 590, h.backFlare = 24;
      break;
    case Hair::LongSeeThrough:
      h.n = 9, h.pointy = true, h.recessMid = 214, h.recessSide = 232, h.tip = brow - 4, h.longLocks = true,
      h.lockY = 568, h.lockFlare = 16, h.lockInset = -4, h.templeY = 270;
      h.back = HairPlan::Long, h.backY = 590, h.backFlare = 24;
      break;
    case Hair::LongBlunt:
      h.n = 7, h.recessMid = 236, h.recessSide = 240, h.tip = brow - 5, h.longLocks = true, h.lockY = 572,
      h.lockFlare = 14, h.lockInset = -2, h.templeY = 270;
      h.back = HairPlan::Long, h.backY = 590, h.backFlare = 24;
      break;
    case Hair::Wavy:
      h.fringe = Fringe::Sweep, h.partX = 40, h.partY = 188, h.tip = brow + 2, h.templeY = 296, h.longLocks = true,
      h.lockY = 572, h.lockFlare = 26, h.lockInset = -6, h.wave = 16, h.tuckRight = true;
      h.back = HairPlan::Long, h.backY = 590, h.backFlare = 40, h.backWave = 16;
      break;
    case Hair::Sleek:
      h.fringe = Fringe::Sweep, h.partX = 36, h.partY = 186, h.tip = brow - 2, h.templeY = 296, h.longLocks = true,
      h.lockY = 578, h.lockFlare = 12, h.lockInset = -4, h.tuckRight = true;
      h.back = HairPlan::Long, h.backY = 590, h.backFlare = 20;
      break;
    case Hair::Ponytail:
      h.fringe = Fringe::Crew, h.hairline = 208, h.lockY = 292, h.lockFlare = -6, h.lockInset = 4;
      h.back = HairPlan::Pony;
      break;
    case Hair::ChicBob:
      h.fringe = Fringe::Sweep, h.partX = 38, h.partY = 188, h.tip = brow, h.templeY = 296, h.lockY = 436,
      h.lockFlare = 4, h.lockInset = 22, h.tuckRight = true;
      h.back = HairPlan::Bob, h.backY = 444, h.backFlare = -2;
      break;
  }
  return h;
}

// The ellipse whose upper half is the crown, centred at (kCx, cy), with the face's half width
// alongside. The side locks start at height cy, where the crown ends.
struct HairFrame {
  double cy = 262, rx, ry, fw;
};

// With fw 92, hairPad 18 and hairTop 110 the crown is 110 wide to each side and 152 high. The 262
// appears twice, as centre and in the height, and must stay the same in both.
HairFrame frameFor(const Look& L) { return {262, L.fw + L.hairPad, 262 - L.hairTop, L.fw}; }

// Appends a smooth run down through `down`, a rounded bottom turn, and a smooth
// run back up through `up`.
void downAndUp(P& p, const std::vector<Pt>& down, const std::vector<Pt>& up) {
  // Both lists must have at least one point. The path is first brought to the start of the way
  // down, since smoothThrough assumes it is already there.
  p.L(down.front().x, down.front().y);
  smoothThrough(p, down);
  const Pt& a = down.back();
  const Pt& b = up.front();
  // The control point lies halfway between the two lower ends and 10 below the lower of them,
  // which rounds the tip of the lock.
  p.Q((a.x + b.x) / 2, std::max(a.y, b.y) + 10, b.x, b.y);
  smoothThrough(p, up);
}

// One side lock of the front hair, right side in unmirrored terms, drawn from
// the outer crown point down and back up to the temple. side = -1 gives the
// left lock, walked the other way (temple down, then up the outside).
void appendLock(P& p, const HairPlan& h, const HairFrame& f, int side, bool tucked) {
  const double s = side;
  // Minus 18 puts the inner edge 18 outside the face, so a tucked lock leaves cheek and ear free.
  const double inset = tucked ? -18 : h.lockInset;
  const Pt outerTop{kCx + s * f.rx, f.cy};
  const Pt temple{kCx + s * (f.fw - 4), h.templeY};
  std::vector<Pt> outer, inner;
  // Short sideburns need only a few points. Everything longer is sampled along its length in the
  // other branch, so that flare, wave and bulge can be added up.
  if (!h.longLocks && h.lockY < 320) {
    outer = {outerTop, {kCx + s * (f.rx + h.lockFlare), h.lockY - 6}};
    const Pt bottomIn{kCx + s * (f.fw - inset), h.lockY};
    inner = {bottomIn, {kCx + s * (f.fw - inset + 1), (h.lockY + h.templeY) / 2}, temple};
  } else {
    const double y0 = f.cy, y1 = h.lockY;
    // The wave runs through three half periods; twelve steps give four samples to each, enough for
    // the smoothed curve to follow it.
    const int steps = h.wave > 0 ? 12 : 6;
    for (int k = 0; k <= steps; ++k) {
      const double t = static_cast<double>(k) / steps, y = y0 + (y1 - y0) * t;
      const double w = h.wave * std::sin(t * kPi * 3.0) * (t > 0.05 ? 1 : 0);
      outer.push_back({kCx + s * (f.rx + h.lockFlare * t * t + w + 4 * std::sin(t * kPi)), y});
    }
    const double innerBottom = f.fw - inset;
    for (int k = steps; k >= 0; --k) {
      const double t = static_cast<double>(k) / steps;
      const double y = h.templeY + (y1 - 12 - h.templeY) * t;
      // The inner edge runs 0.6 ahead of the outer one in phase, so a wavy lock grows thicker and
      // thinner instead of swaying as a flat band. Near the temple the wave is off, so that the
      // lock meets the fringe.
      const double w = h.wave * std::sin(t * kPi * 3.0 + 0.6) * (t > 0.1 ? 1 : 0);
      // hugs the cheek a little, then falls straight past the jaw
      double x = f.fw - 4 + (innerBottom - (f.fw - 4)) * t - 10 * std::sin(t * kPi) * (tucked ? -1.2 : 1) + w;
      if (!h.longLocks) x = f.fw - 4 + (innerBottom - (f.fw - 4)) * t - 4 * std::sin(t * kPi);
      inner.push_back({kCx + s * x, y});
    }
    inner.back() = temple;
  }
  // The hair is one closed outline walked in a single direction. On the right that means down the
  // outside and up the inside, on the left the reverse, so both lists are turned round there.
  if (side > 0) {
    downAndUp(p, outer, inner);
  } else {
    downAndUp(p, std::vector<Pt>(inner.rbegin(), inner.rend()), std::vector<Pt>(outer.rbegin(), outer.rend()));
  }
}

// Appends the fringe from the right temple point (current) to the left one.
// Collects the points where strands part, for texture lines.
void appendFringe(P& p, const HairPlan& h, const HairFrame& f, std::vector<Pt>& parts) {
  // These have to equal the temple point in appendLock, which is where the right lock stops and
  // the left one begins.
  const Pt TR{kCx + f.fw - 4, h.templeY}, TL{kCx - f.fw + 4, h.templeY};
  switch (h.fringe) {
    case Fringe::Scallop: {
      std::vector<Pt> r;
      for (int i = 0; i <= h.n; ++i) {
        const double u = static_cast<double>(i) / h.n;
        const double x = TR.x + (TL.x - TR.x) * u;
        // A parabola across the forehead: at both ends (u = 0 or 1) it gives recessSide, in the
        // middle (u = 0.5) recessMid.
        const double y = h.recessSide + (h.recessMid - h.recessSide) * (1 - (2 * u - 1) * (2 * u - 1));
        r.push_back({x, y});
      }
      // The end points are replaced, because the parabola gives recessSide there while the locks
      // meet the fringe at templeY.
      r.front() = TR;
      r.back() = TL;
      for (int i = 0; i < h.n; ++i) {
        const Pt a = r[i], b = r[i + 1];
        const double mx = (a.x + b.x) / 2 + h.skew;
        // Neighbouring tips differ by 4, which keeps the fringe from looking ruled.
        const double ty = h.tip + ((i % 2) ? 3 : -1);
        if (h.pointy) {
          p.L(mx, ty).L(b.x, b.y);
        } else {
          // A quadratic curve passes halfway between its control point and the middle of its ends,
          // so the control is set twice as deep. With both ends at 220 and a tip of 250 it lies at
          // 280, and the curve just reaches 250.
          p.Q(mx, 2 * ty - (a.y + b.y) / 2, b.x, b.y);
        }
        if (i + 1 < h.n) parts.push_back(b);
      }
      break;
    }
    case Fringe::Sweep: {
      // The hair rises from the right temple to the parting, then falls in one long curve across
      // the forehead to the left temple.
      const Pt part{kCx + h.partX, h.partY};
      const Pt c1{part.x - 46, part.y + 10}, c2{kCx - f.fw * 0.5, h.tip - 4}, end{TL.x + 14, h.tip + 6};
      p.Q(TR.x - 2, TR.y - 50, part.x, part.y);
      p.C(c1.x, c1.y, c2.x, c2.y, end.x, end.y);
      p.Q(TL.x + 2, h.tip + 10, TL.x, TL.y);
      for (double t : {0.35, 0.6, 0.85}) {
        const Pt q = cubicAt(part, c1, c2, end, t);
        // Lifted by 5 so that the strand line starts within the hair and not on its outline.
        parts.push_back({q.x, q.y - 5});
      }
      break;
    }
    case Fringe::Comma: {
      const Pt part{kCx + h.partX, h.partY};
      const Pt c1{part.x - 36, part.y + 12}, c2{kCx - 26, h.tip - 6}, end{kCx - 46, h.tip + 4};
      p.Q(TR.x - 2, TR.y - 50, part.x, part.y);
      p.C(c1.x, c1.y, c2.x, c2.y, end.x, end.y);
      // After the main strand the edge turns back up, which forms the hook of the comma, before it
      // goes on to the left temple.
      p.Q(kCx - 58, h.tip + 12, kCx - 64, h.tip);
      p.Q(kCx - 68, h.tip - 14, TL.x + 14, h.tip - 10);
      p.Q(TL.x + 2, h.tip, TL.x, TL.y);
      for (double t : {0.4, 0.75}) {
        const Pt q = cubicAt(part, c1, c2, end, t);
        parts.push_back({q.x, q.y - 5});
      }
      break;
    }
    case Fringe::Crew: {
      // Hair combed off the forehead. No parting points are collected, so drawFrontHair gives the
      // styles with this fringe lines of their own.
      const double y = h.hairline;
      p.Q(TR.x + 2, y + 16, TR.x - 22, y);
      p.C(kCx + 30, y - 10, kCx - 30, y - 10, TL.x + 22, y);
      p.Q(TL.x - 2, y + 16, TL.x, TL.y);
      break;
    }
    case Fringe::Curtain: {
      // Two halves that mirror each other about the middle parting, each swinging out to its
      // temple.
      p.C(TR.x - 4, TR.y - 66, kCx + 36, h.partY + 8, kCx + 4, h.partY);
      p.L(kCx - 4, h.partY);
      p.C(kCx - 36, h.partY + 8, TL.x + 4, TL.y - 66, TL.x, TL.y);
      parts.push_back({kCx + 40, 214});
      parts.push_back({kCx - 40, 214});
      break;
    }
  }
}

Paint hairPaint(const Look& L) { return outlined(L.hairCol, shade(L.hairCol, 0.62), 3); }

// Runs before body and head, which then cover all but the edges. Styles with neither back hair nor
// buns leave nothing here.
void drawBackHair(Svg& svg, const Look& L, const HairPlan& h) {
  const HairFrame f = frameFor(L);
  svg.setMirror(L.hairFlip);
  if (h.back == HairPlan::Bob || h.back == HairPlan::Long) {
    // Two units larger than the crown of the front hair, so the two outlines do not run on top of
    // each other.
    const double rx = f.rx + 2, by = h.backY, ex = h.backFlare;
    P p;
    p.M(kCx - rx, f.cy);
    capArc(p, kCx, f.cy, rx, f.ry + 2, 8, 0);
    // Samples one side from the crown's end down to backY. Its first point is where capArc stops,
    // so the outline goes on without a gap.
    auto side = [&](double s) {
      std::vector<Pt> v;
      const int steps = h.backWave > 0 ? 12 : 4;
      for (int k = 0; k <= steps; ++k) {
        const double t = static_cast<double>(k) / steps;
        const double w = h.backWave * std::sin(t * kPi * 3.0);
        v.push_back({kCx + s * (rx + ex * t + w + 6 * std::sin(t * kPi)), f.cy + (by - f.cy) * t});
      }
      return v;
    };
    const auto right = side(1);
    smoothThrough(p, right);
    p.Q(kCx + rx, by + 12, kCx + f.fw - 10, by - 4);
    p.L(kCx - f.fw + 10, by - 4);
    auto left = side(-1);
    p.Q(kCx - rx, by + 12, left.back().x, left.back().y);
    // The left side was sampled downwards as well and is turned round, because the outline comes
    // back up there.
    std::vector<Pt> up(left.rbegin(), left.rend());
    smoothThrough(p, up);
    p.Z();
    svg.path(p, hairPaint(L));
  } else if (h.back == HairPlan::Pony) {
    // The tail hangs from the right of the crown; hairFlip, already set, may put it on the left.
    const double x = kCx + f.rx;
    P p;
    p.M(kCx + 20, 150)
        .C(x + 60, 120, x + 96, 250, x + 62, 420)
        .Q(x + 52, 470, x + 34, 486)
        .Q(x + 44, 440, x + 30, 400)
        .C(x + 40, 300, x + 14, 210, kCx + 30, 196)
        .Z();
    svg.path(p, hairPaint(L));
    svg.path(P().M(x + 40, 230).C(x + 62, 290, x + 56, 360, x + 44, 420), line(shade(L.hairCol, 0.78), 2.5, 0.7));
    svg.ellipse(x - 2, 172, 12, 16, outlined(L.accent, outlineOf(L.accent), 2.5), -30);
  }
  // Separate from the branches above because buns have bobbed back hair too. They are painted on
  // top of it, and the front hair later covers their lower parts.
  if (L.style == Hair::Buns) {
    for (int s : {-1, 1}) {
      const double bx = kCx + s * (f.rx - 14), by = L.hairTop + 18;
      svg.circle(bx, by, 40, hairPaint(L));
      svg.path(P().M(bx - 24, by - 8).Q(bx, by - 30, bx + 24, by - 8), line(shade(L.hairCol, 0.78), 2.5, 0.7));
      svg.path(P().M(bx - 22, by + 10).Q(bx, by - 8, bx + 22, by + 10), line(shade(L.hairCol, 0.78), 2.5, 0.7));
    }
  }
  // Later layers such as the body do not set mirroring themselves and would otherwise come out
  // reversed.
  svg.setMirror(false);
}

// Twin tails hang in front of the shoulders, behind the face.
void drawTails(Svg& svg, const Look& L) {
  if (L.style != Hair::TwinTails) return;
  const HairFrame f = frameFor(L);
  svg.setMirror(L.hairFlip);
  for (int side : {-1, 1}) {
    const double s = side, ax = kCx + s * (f.rx - 10), ay = 228;
    P p;
    p.M(ax - s * 6, ay - 16)
        .C(ax + s * 78, ay - 30, ax + s * 104, ay + 120, ax + s * 70, ay + 252)
        .Q(ax + s * 58, ay + 280, ax + s * 40, ay + 262)
        .Q(ax + s * 56, ay + 236, ax + s * 50, ay + 200)
        .C(ax + s * 44, ay + 110, ax + s * 24, ay + 50, ax - s * 4, ay + 22)
        .Z();
    svg.path(p, hairPaint(L));
    svg.path(P().M(ax + s * 20, ay + 10).C(ax + s * 62, ay + 60, ax + s * 74, ay + 150, ax + s * 60, ay + 230),
             line(shade(L.hairCol, 0.78), 2.5, 0.7));
    svg.path(P().M(ax + s * 36, ay - 4).C(ax + s * 80, ay + 40, ax + s * 88, ay + 120, ax + s * 78, ay + 190),
             line(tint(L.hairCol, 0.3), 5, 0.45));
    svg.circle(ax + s * 2, ay, 11, outlined(L.accent, outlineOf(L.accent), 2.5));
    // The offset is not multiplied by s, so both hair ties catch the light on the same side.
    svg.circle(ax + s * 2 - 3, ay - 3, 3.5, fill(tint(L.accent, 0.6)));
  }
  svg.setMirror(false);
}

void drawFrontHair(Svg& svg, const Look& L, const HairPlan& h) {
  const HairFrame f = frameFor(L);
  svg.setMirror(L.hairFlip);
  const Col dark = shade(L.hairCol, 0.76);
  // Very dark hair gets a weaker highlight.
  const Col shine = tint(L.hairCol, luma(L.hairCol) < 60 ? 0.28 : 0.36);

  // The short sides under the longer top, half hair and half skin colour. Painted first, so that
  // the main shape lies over their upper ends.
  if (L.style == Hair::TwoBlock) {
    for (int s : {-1, 1}) {
      P band;
      band.M(kCx + s * (f.fw - 2), 236)
          .L(kCx + s * (f.fw + 6), 238)
          .L(kCx + s * (f.fw + 4), 292)
          .L(kCx + s * (f.fw - 4), 292)
          .Z();
      svg.path(band, fill(mix(L.hairCol, L.skin, 0.5)));
    }
  }

  std::vector<Pt> parts;
  P p;
  // One closed path makes up the front hair: over the crown from left to right, down and up the
  // right lock, along the fringe, then down and up the left lock. Each step continues from where
  // the last one ended, so their order cannot be changed.
  p.M(kCx - f.rx, f.cy);
  if (h.spiky) {
    const int m = 11;
    for (int k = 1; k <= m; ++k) {
      const double t = kPi * k / m, tm = kPi * (k - 0.5) / m;
      // Eleven spikes, each a tip outside the crown followed by a valley on it. The first and last
      // stand out by 5 instead of 16 percent, so the hair runs smoothly into the sides. The last
      // valley is (kCx + rx, cy), where the right lock begins.
      const double spike = (k > 1 && k < m) ? 1.16 : 1.05;
      p.L(kCx - f.rx * spike * std::cos(tm), f.cy - f.ry * spike * std::sin(tm));
      p.L(kCx - f.rx * std::cos(t), f.cy - f.ry * std::sin(t));
    }
  } else if (h.quiff) {
    // Two curves replace the round crown, rising 16 above it near the middle, and end at the same
    // right-hand point as the other two variants.
    p.C(kCx - f.rx - 4, 180, kCx - 70, f.cy - f.ry + 6, kCx - 6, f.cy - f.ry - 16);
    p.C(kCx + 44, f.cy - f.ry - 26, kCx + f.rx + 14, f.cy - f.ry + 10, kCx + f.rx, f.cy);
  } else {
    capArc(p, kCx, f.cy, f.rx, f.ry, h.capN, h.capAmp);
  }
  appendLock(p, h, f, 1, h.tuckRight);
  appendFringe(p, h, f, parts);
  appendLock(p, h, f, -1, false);
  p.Z();
  svg.path(p, hairPaint(L));

  // HimeCut: chin-length side pieces over the long locks.
  if (L.style == Hair::HimeCut) {
    for (int s : {-1, 1}) {
      P side;
      side.M(kCx + s * (f.fw - 4), 244)
          .L(kCx + s * (f.fw + 10), 246)
          .Q(kCx + s * (f.fw + 12), 340, kCx + s * (f.fw + 6), 414)
          .L(kCx + s * (f.fw - 14), 410)
          .Q(kCx + s * (f.fw - 8), 330, kCx + s * (f.fw - 4), 244)
          .Z();
      svg.path(side, hairPaint(L));
    }
    for (int s : {-1, 1}) {
      P lock;
      lock.M(kCx + s * (f.rx + 2), 300)
          .C(kCx + s * (f.rx + 10), 400, kCx + s * (f.rx + 18), 480, kCx + s * (f.rx + 20), 566)
          .L(kCx + s * (f.fw + 8), 566)
          .C(kCx + s * (f.fw + 10), 500, kCx + s * (f.fw + 14), 440, kCx + s * (f.fw + 12), 420)
          .Z();
      svg.path(lock, hairPaint(L));
    }
  }

  // texture: strands from the crown down to where the fringe parts
  const Pt crown{kCx + (h.fringe == Fringe::Sweep || h.fringe == Fringe::Comma ? h.partX : 0), L.hairTop + 34};
  for (const Pt& q : parts) {
    P s;
    // From the gap in the fringe the line bows outwards and ends near the crown, at about a third
    // of its sideways distance, so the strands appear to spring from one place.
    s.M(q.x, q.y).Q((q.x + crown.x) / 2 + (q.x - crown.x) * 0.25, (q.y + crown.y) / 2, crown.x + (q.x - crown.x) * 0.35,
                    crown.y + 8);
    svg.path(s, line(dark, 2.5, 0.7));
  }
  if (h.fringe == Fringe::Sweep || h.fringe == Fringe::Comma || h.fringe == Fringe::Curtain) {
    svg.path(P().M(kCx + h.partX, h.partY).L(kCx + h.partX * 0.6, L.hairTop + 20), line(dark, 2.5, 0.7));
  }
  if (h.fringe == Fringe::Comma) {
    svg.path(P().M(kCx - 40, h.tip - 6).Q(kCx - 54, h.tip - 2, kCx - 58, h.tip - 10), line(dark, 2.5, 0.8));
  }
  if (L.style == Hair::Curly) {
    for (int k = 0; k < 7; ++k) {
      // Seven curls spread from 12 to 88 percent of the half turn, which keeps them clear of both
      // ends of the crown.
      const double t = kPi * (0.12 + 0.76 * k / 6.0);
      const double x = kCx - f.rx * 0.78 * std::cos(t), y = f.cy - f.ry * 0.8 * std::sin(t);
      svg.path(P().M(x - 8, y + 4).Q(x, y - 10, x + 8, y + 4), line(dark, 2.5, 0.7));
    }
  }
  if (L.style == Hair::Quiff) {
    svg.path(P().M(kCx - 40, 160).C(kCx - 10, 130, kCx + 30, 126, kCx + 70, 150), line(dark, 2.5, 0.7));
  }
  // The swept-back fringe supplies no parting points, so these styles would have no strands
  // without the two lines here.
  if (L.style == Hair::Crew || L.style == Hair::Ponytail) {
    svg.path(P().M(kCx - 30, 196).Q(kCx - 6, 170, kCx + 20, 160), line(dark, 2.5, 0.6));
    svg.path(P().M(kCx + 30, 198).Q(kCx + 48, 176, kCx + 70, 170), line(dark, 2.5, 0.6));
  }
  // Loose wisps in front of the ears, as the rest of the hair is tied back.
  if (L.style == Hair::Ponytail) {
    for (int s : {-1, 1})
      svg.path(P().M(kCx + s * (f.fw - 2), 268).Q(kCx + s * (f.fw + 6), 310, kCx + s * (f.fw - 4), 344),
               line(L.hairCol, 3.5));
  }
  if (h.longLocks) {
    for (int s : {-1, 1}) {
      // A tucked lock is too narrow for a line along its middle.
      if (s > 0 && h.tuckRight) continue;
      if (h.wave > 0) {
        std::vector<Pt> w;
        for (int k = 0; k <= 8; ++k) {
          const double t = k / 8.0;
          // A phase of 0.3 lies halfway between the outer edge's 0 and the inner edge's 0.6, so
          // the line follows the middle of the wavy lock.
          w.push_back({kCx + s * (f.fw + 8 + 14 * t + h.wave * 0.8 * std::sin(t * kPi * 3.0 + 0.3)), 330 + 220 * t});
        }
        P wl;
        wl.M(w[0].x, w[0].y);
        smoothThrough(wl, w);
        svg.path(wl, line(dark, 2.5, 0.6));
      } else {
        svg.path(P().M(kCx + s * (f.fw + 6), 340)
                     .C(kCx + s * (f.fw + 10), 420, kCx + s * (f.fw + 14), 480, kCx + s * (f.fw + 18), 540),
                 line(dark, 2.5, 0.6));
      }
    }
  }
  // shine on the crown
  {
    P s;
    const double r = 0.8;
    // Angles beyond half pi are right of the centre line, so the highlight sits on the upper right
    // of the crown, or on the left once mirrored.
    const double t0 = kPi * 0.58, t1 = kPi * 0.8;
    const Pt a{kCx - f.rx * r * std::cos(t0), f.cy - f.ry * r * std::sin(t0)};
    const Pt b{kCx - f.rx * r * std::cos(t1), f.cy - f.ry * r * std::sin(t1)};
    // The same tangent construction as in capArc, here for a single piece on an ellipse at 0.8 of
    // the crown's size.
    const double tm = (t0 + t1) / 2, k = r / std::cos((t1 - t0) / 2);
    s.M(a.x, a.y).Q(kCx - f.rx * k * std::cos(tm), f.cy - f.ry * k * std::sin(tm), b.x, b.y);
    svg.path(s, line(shine, 7, 0.4));
  }

  if (L.style == Hair::HalfBraid) {
    const double bx = kCx + f.fw + 16;
    // Seven ellipses tilted in turn one way and the other make the plait. They are 32 apart but 38
    // high, so each overlaps the one before. The last is centred at 522, above the tie at 556.
    for (int k = 0; k < 7; ++k) {
      const double y = 330 + k * 32, x = bx + k * 2.5;
      svg.ellipse(x, y, 15, 19, hairPaint(L), (k % 2) ? 24 : -24);
    }
    svg.circle(bx + 18, 556, 7, outlined(L.accent, outlineOf(L.accent), 2));
  }
  svg.setMirror(false);
}

// ---------------------------------------------------------------- body and clothes

constexpr double kShoulderY = 474;
// Clothes run below the frame so that the lifted, scaled body still fills it.
constexpr double kBottom = 630;

// The body outline that every outfit begins with, from half shoulder width and half neck width.
// Sides, shoulders and bottom edge mirror each other about kCx.
P torso(double sw, double nw) {
  P p;
  // After lift and scale the lower edge is at 590 + 1.1 * (630 - 18 - 590) = 614.2, just below the
  // frame's 600, so its outline is not seen.
  p.M(kCx - sw, kBottom).L(kCx - sw, 562).C(kCx - sw, 510, kCx - sw + 44, 486, kCx - nw - 34, kShoulderY);
  p.L(kCx + nw + 34, kShoulderY).C(kCx + sw - 44, 486, kCx + sw, 510, kCx + sw, 562).L(kCx + sw, kBottom).Z();
  return p;
}

// Half of the torso, from the shoulder to a front edge line (for open cardigans).
P torsoHalf(double sw, double nw, int side, double topX, double bottomX) {
  // side is -1 or 1; topX and bottomX are distances from the centre line. The outer line repeats
  // the numbers of torso, so a half lies exactly on the body beneath it, and both must be changed
  // together.
  const double s = side;
  P p;
  p.M(kCx + s * sw, kBottom)
      .L(kCx + s * sw, 562)
      .C(kCx + s * sw, 510, kCx + s * (sw - 44), 486, kCx + s * (nw + 34), kShoulderY);
  p.L(kCx + s * topX, kShoulderY)
      .C(kCx + s * (topX - 4), 520, kCx + s * (bottomX + 6), 560, kCx + s * bottomX, kBottom)
      .Z();
  return p;
}

void drawNeck(Svg& svg, const Look& L) {
  P n;
  // Starts at y = 360, behind the face that drawHead paints later. Clothes are put on after it, so
  // that collars lie over the neck.
  n.M(kCx - L.nw, 360).L(kCx - L.nw, 480).Q(kCx, 498, kCx + L.nw, 480).L(kCx + L.nw, 360).Z();
  svg.path(n, outlined(L.skin, shade(L.skin, 0.78), 3));
  // The shadow of the chin. The face covers its upper part later.
  svg.ellipse(kCx, L.chin - 6, L.nw + 2, 30, fill(shade(L.skin, 0.88)));
}

void crewRib(Svg& svg, const Look& L, Col c, double w) {
  svg.path(P().M(kCx - L.nw - 8, kShoulderY).Q(kCx, 512, kCx + L.nw + 8, kShoulderY), line(c, w));
}

void shirtCollar(Svg& svg, const Look& L, Col shirt) {
  const Col o = outlineOf(shirt);
  // Covers the shirt in the neckline with skin; the two collar leaves then frame the opening and
  // hide its edges.
  svg.polygon({{kCx - L.nw, 470}, {kCx + L.nw, 470}, {kCx, 512}}, fill(L.skin));
  for (int s : {-1, 1}) {
    svg.polygon({{kCx + s * (L.nw + 2), 458}, {kCx + s * 2, 512}, {kCx + s * 34, 518}, {kCx + s * (L.nw + 30), 482}},
                outlined(shirt, o, 2.5));
  }
}

// len is how far the lower points reach below y = 474; the jacket and the blazer differ in it.
void lapels(Svg& svg, const Look& L, Col c, double len) {
  for (int s : {-1, 1}) {
    svg.polygon({{kCx + s * (L.nw + 16), kShoulderY - 2},
                 {kCx + s * (L.nw + 40), 484},
                 {kCx + s * (L.nw + 54), 520},
                 {kCx + s * (L.nw + 38), 528},
                 {kCx + s * 30, 474 + len},
                 {kCx + s * 18, 474 + len - 10}},
                outlined(shade(c, 0.9), outlineOf(c), 2.5));
  }
}

// In most outfits the torso comes first, then the neck and then what lies over it. Where an inner
// shirt shows, it goes on before the neck. Colours that could vanish against each other are tested
// with luma and replaced. Only the jacket uses the generator.
void drawBody(Svg& svg, const Look& L, Rng& rng) {
  const Col c = L.cloth, o = outlineOf(L.cloth);
  const double sw = L.sw;
  // The second colour serves as a shirt when it is light enough, otherwise an off-white does.
  const Col lightShirt = luma(L.cloth2) > 180 ? L.cloth2 : Col{248, 248, 244};
  switch (L.clothes) {
    case Clothes::Hoodie: {
      svg.path(torso(sw, L.nw), outlined(c, o, 3));
      drawNeck(svg, L);
      P hood;
      hood.M(kCx - L.nw - 50, 478).C(kCx - L.nw - 56, 548, kCx + L.nw + 56, 548, kCx + L.nw + 50, 478);
      hood.C(kCx + L.nw + 30, 464, kCx + L.nw + 8, 468, kCx + L.nw + 2, 484).Q(kCx, 516, kCx - L.nw - 2, 484);
      hood.C(kCx - L.nw - 8, 468, kCx - L.nw - 30, 464, kCx - L.nw - 50, 478).Z();
      svg.path(hood, outlined(shade(c, 0.92), o, 3));
      // Cords on a very light hoodie take the accent colour, as a still lighter tint would hardly
      // show.
      const Col str = luma(c) > 200 ? L.accent : tint(c, 0.6);
      for (int s : {-1, 1}) {
        svg.path(P().M(kCx + s * 14, 512).L(kCx + s * 18, 566), line(str, 4));
        svg.circle(kCx + s * 18, 568, 4.5, fill(shade(str, 0.85)));
      }
      svg.path(P().M(kCx - 92, kBottom).L(kCx - 70, 574).L(kCx + 70, 574).L(kCx + 92, kBottom), line(o, 3));
      break;
    }
    case Clothes::Sweatshirt: {
      svg.path(torso(sw, L.nw), outlined(c, o, 3));
      drawNeck(svg, L);
      crewRib(svg, L, shade(c, 0.86), 8);
      // Two very light colours would hide the motif, so the accent takes over.
      const Col m = luma(L.cloth2) > 215 && luma(c) > 215 ? L.accent : L.cloth2;
      const double ex = kCx, ey = 556;
      switch (L.emblem) {
        case 0:  // bear
          svg.circle(ex - 18, ey - 16, 9, outlined(m, outlineOf(m), 2));
          svg.circle(ex + 18, ey - 16, 9, outlined(m, outlineOf(m), 2));
          svg.circle(ex, ey, 22, outlined(m, outlineOf(m), 2));
          svg.circle(ex - 8, ey - 3, 2.5, fill(kPlum));
          svg.circle(ex + 8, ey - 3, 2.5, fill(kPlum));
          svg.ellipse(ex, ey + 6, 6, 4.5, fill(tint(m, 0.5)));
          svg.circle(ex, ey + 4, 2, fill(kPlum));
          break;
        case 1:
          svg.path(heart(ex, ey, 20), outlined(m, outlineOf(m), 2));
          break;
        case 2:
          svg.polygon(star(ex, ey, 24, 5, 0.45), outlined(m, outlineOf(m), 2));
          break;
        default:  // cloud
          svg.path(P().M(ex - 26, ey + 10)
                       .Q(ex - 34, ey - 6, ex - 16, ey - 8)
                       .Q(ex - 10, ey - 24, ex + 6, ey - 16)
                       .Q(ex + 24, ey - 20, ex + 24, ey - 4)
                       .Q(ex + 36, ey + 2, ex + 26, ey + 12)
                       .Z(),
                   outlined(tint(m, 0.3), outlineOf(m), 2));
          break;
      }
      break;
    }
    case Clothes::Knit: {
      svg.path(torso(sw, L.nw), outlined(c, o, 3));
      drawNeck(svg, L);
      crewRib(svg, L, shade(c, 0.86), 12);
      // Columns 28 apart, kept 30 inside the shoulders. With sw = 160 they run from 110 to 362,
      // ten in all.
      for (double x = kCx - sw + 30; x <= kCx + sw - 30; x += 28) {
        svg.circle(x, 560, 5, fill(L.cloth2));
        svg.path(P().M(x - 8, 580).L(x, 588).L(x + 8, 580), line(shade(c, 0.86), 2.5));
      }
      svg.path(P().M(kCx - sw + 6, 544).L(kCx + sw - 6, 544), line(shade(c, 0.9), 3));
      break;
    }
    case Clothes::Shirt: {
      svg.path(torso(sw, L.nw), outlined(lightShirt, outlineOf(lightShirt), 3));
      drawNeck(svg, L);
      shirtCollar(svg, L, lightShirt);
      svg.path(P().M(kCx, 512).L(kCx, kBottom), line(outlineOf(lightShirt), 2.5));
      for (double y : {540.0, 574.0}) svg.circle(kCx + 6, y, 3.5, fill(shade(lightShirt, 0.82)));
      svg.rect(kCx + 44, 528, 34, 30, 3, line(outlineOf(lightShirt), 2.5));
      break;
    }
    case Clothes::Cardigan: {
      const Col shirt = luma(L.cloth2) > 190 ? L.cloth2 : Col{248, 248, 244};
      svg.path(torso(sw, L.nw), outlined(shirt, outlineOf(shirt), 3));
      drawNeck(svg, L);
      shirtCollar(svg, L, shirt);
      // A nearly white cardigan would merge with the shirt under it and becomes light brown.
      const Col card = luma(c) > 225 ? Col{196, 150, 104} : c;
      for (int s : {-1, 1}) svg.path(torsoHalf(sw, L.nw, s, L.nw + 30, 24), outlined(card, outlineOf(card), 3));
      for (int s : {-1, 1})
        svg.path(P().M(kCx + s * (L.nw + 30), kShoulderY + 2)
                     .C(kCx + s * (L.nw + 26), 520, kCx + s * 30, 560, kCx + s * 24, kBottom),
                 line(shade(card, 0.86), 6));
      // The buttons follow the slanting front edge: the upper one is 32 from the centre, the lower
      // one 32 - 34 * 0.15 = 26.9.
      for (double y : {548.0, 582.0}) svg.circle(kCx + 32 - (y - 548) * 0.15, y, 4.5, fill(shade(card, 0.62)));
      break;
    }
    case Clothes::Vest: {
      const Col shirt = lightShirt;
      svg.path(torso(sw, L.nw), outlined(shirt, outlineOf(shirt), 3));
      drawNeck(svg, L);
      const Col v = luma(c) > 225 ? Col{132, 94, 72} : c;
      P vest;
      vest.M(kCx - sw + 34, kBottom)
          .L(kCx - sw + 34, 548)
          .C(kCx - sw + 38, 508, kCx - L.nw - 40, 490, kCx - L.nw - 12, 482);
      vest.L(kCx, 566)
          .L(kCx + L.nw + 12, 482)
          .C(kCx + L.nw + 40, 490, kCx + sw - 38, 508, kCx + sw - 34, 548)
          .L(kCx + sw - 34, kBottom)
          .Z();
      svg.path(vest, outlined(v, outlineOf(v), 3));
      svg.path(P().M(kCx - L.nw - 12, 482).L(kCx, 566).L(kCx + L.nw + 12, 482), line(shade(v, 0.84), 7));
      for (double y = 580; y < kBottom; y += 14)
        for (double x = kCx - 90; x <= kCx + 90; x += 30)
          svg.path(P().M(x - 6, y).L(x, y + 6).L(x + 6, y), line(shade(v, 0.88), 2));
      // Comes after the vest so that the collar lies on top of it.
      shirtCollar(svg, L, shirt);
      break;
    }
    case Clothes::Jacket: {
      svg.path(torso(sw, L.nw), outlined(c, o, 3));
      // A dark jacket gets a white shirt without a draw, other jackets draw for black or white.
      // The varying number of draws does no harm, since nothing later in the portrait uses the
      // generator.
      const Col tee = luma(c) < 80 ? Col{246, 246, 246} : rng.chance(0.5) ? Col{40, 40, 46} : Col{246, 246, 246};
      svg.polygon(
          {{kCx - L.nw - 18, kShoulderY}, {kCx + L.nw + 18, kShoulderY}, {kCx + 32, kBottom}, {kCx - 32, kBottom}},
          fill(tee));
      drawNeck(svg, L);
      crewRib(svg, L, shade(tee, 0.85), 6);
      lapels(svg, L, c, 110);
      svg.rect(kCx - sw + 40, 560, 44, 6, 2, fill(shade(c, 0.82)));
      break;
    }
    case Clothes::TrackJacket: {
      svg.path(torso(sw, L.nw), outlined(c, o, 3));
      drawNeck(svg, L);
      const Col stripe = luma(c) > 170 ? Col{40, 40, 50} : Col{250, 250, 250};
      for (int s : {-1, 1}) {
        // Each stripe follows the line of the shoulder at a fixed distance inside it, so it bends
        // as the sleeve does.
        for (double in : {16.0, 28.0}) {
          P st;
          st.M(kCx + s * (sw - in), kBottom)
              .L(kCx + s * (sw - in), 562)
              .C(kCx + s * (sw - in), 518, kCx + s * (sw - 40 - in * 0.4), 496, kCx + s * (L.nw + 40), 484);
          svg.path(st, line(stripe, 5));
        }
      }
      P collar;
      collar.M(kCx - L.nw - 14, 476)
          .L(kCx - L.nw - 8, 446)
          .Q(kCx, 456, kCx + L.nw + 8, 446)
          .L(kCx + L.nw + 14, 476)
          .Q(kCx, 494, kCx - L.nw - 14, 476)
          .Z();
      svg.path(collar, outlined(shade(c, 0.94), o, 3));
      svg.path(P().M(kCx, 488).L(kCx, kBottom), line(shade(c, 0.6), 3));
      svg.rect(kCx - 4, 492, 8, 18, 3, fill(stripe));
      break;
    }
    case Clothes::Jersey: {
      svg.path(torso(sw, L.nw), outlined(c, o, 3));
      drawNeck(svg, L);
      // Two light colours would make the trim unreadable, so navy is used instead.
      const Col trim = luma(L.cloth2) > 200 && luma(c) > 200 ? Col{42, 58, 102} : L.cloth2;
      svg.polygon({{kCx - L.nw, 470}, {kCx + L.nw, 470}, {kCx, 522}}, fill(L.skin));
      svg.path(P().M(kCx - L.nw - 8, kShoulderY - 2).L(kCx, 530).L(kCx + L.nw + 8, kShoulderY - 2), line(trim, 8));
      // The bands stop 1.5 short of the body's edge on both sides, half the width of its outline,
      // and leave the outline visible.
      for (double y : {568.0, 588.0}) svg.rect(kCx - sw + 1.5, y, sw * 2 - 3, 10, 0, fill(trim));
      svg.polygon(star(kCx + 70, 530, 13, 5, 0.45), fill(trim));
      break;
    }
    case Clothes::CollarDress: {
      svg.path(torso(sw, L.nw), outlined(c, o, 3));
      // Alternate rows are shifted by half the column step: 530 / 30 is 17, odd, giving 20, and
      // 560 / 30 is 18, even, giving 0.
      for (double y = 530; y < kBottom; y += 30)
        for (double x = kCx - sw + 34 + (static_cast<int>(y) / 30 % 2) * 20; x < kCx + sw - 20; x += 40)
          svg.circle(x, y, 4, fill(tint(c, 0.55)));
      drawNeck(svg, L);
      for (int s : {-1, 1}) {
        P col;
        col.M(kCx, 492).C(kCx + s * 10, 530, kCx + s * 64, 532, kCx + s * (L.nw + 46), 486);
        col.Q(kCx + s * (L.nw + 26), 468, kCx + s * (L.nw - 2), 476).Q(kCx + s * 10, 494, kCx, 492).Z();
        svg.path(col, outlined(kWhite, shade(kWhite, 0.8), 2.5));
      }
      svg.circle(kCx, 500, 6, fill(L.accent));
      break;
    }
    case Clothes::Sailor: {
      // Stronger cloth colours are bleached, so the blouse stays light against the navy collar.
      const Col body = luma(c) > 200 ? c : tint(c, 0.7);
      svg.path(torso(sw, L.nw), outlined(body, outlineOf(body), 3));
      drawNeck(svg, L);
      const Col navy{58, 72, 124};
      for (int s : {-1, 1}) {
        svg.polygon({{kCx + s * (L.nw - 2), 470},
                     {kCx + s * (L.nw + 70), 482},
                     {kCx + s * (L.nw + 56), 516},
                     {kCx + s * 4, 562},
                     {kCx, 548}},
                    outlined(navy, shade(navy, 0.7), 2.5));
        svg.path(P().M(kCx + s * (L.nw + 58), 494).L(kCx + s * 12, 552), line(kWhite, 3));
      }
      const Col tie = Col{232, 84, 96};
      svg.polygon({{kCx - 18, 540}, {kCx + 18, 540}, {kCx + 6, 580}, {kCx, 572}, {kCx - 6, 580}},
                  outlined(tie, shade(tie, 0.75), 2));
      svg.circle(kCx, 542, 7, fill(shade(tie, 0.85)));
      break;
    }
    case Clothes::Overalls: {
      const Col tee = luma(L.cloth2) > 200 ? L.cloth2 : Col{252, 252, 248};
      svg.path(torso(sw, L.nw), outlined(tee, outlineOf(tee), 3));
      drawNeck(svg, L);
      crewRib(svg, L, shade(tee, 0.86), 6);
      // Very pale cloth would not stand out from the shirt and turns light blue.
      const Col ov = luma(c) > 240 ? Col{160, 200, 240} : c;
      svg.rect(kCx - 62, 540, 124, 80, 10, outlined(ov, outlineOf(ov), 3));
      for (int s : {-1, 1}) {
        svg.polygon(
            {{kCx + s * 62, 546}, {kCx + s * 44, 546}, {kCx + s * 76, kShoulderY + 4}, {kCx + s * 96, kShoulderY + 10}},
            outlined(ov, outlineOf(ov), 2.5));
        svg.circle(kCx + s * 50, 554, 5, fill(Col{255, 214, 90}));
      }
      svg.path(heart(kCx, 576, 9), fill(L.accent));
      break;
    }
    case Clothes::Blouse: {
      const Col b = luma(c) > 215 ? c : Col{252, 252, 250};
      svg.path(torso(sw, L.nw), outlined(b, outlineOf(b), 3));
      drawNeck(svg, L);
      crewRib(svg, L, shade(b, 0.9), 4);
      for (int s : {-1, 1}) {
        for (double k : {0.0, 1.0})
          svg.path(P().M(kCx + s * (sw - 40 - k * 12), 500 + k * 6)
                       .Q(kCx + s * (sw - 34 - k * 12), 520, kCx + s * (sw - 40 - k * 12), 540),
                   line(shade(b, 0.86), 2.2));
      }
      // A nearly white bow would be lost on the light blouse, so it takes the accent colour.
      const Col bow = luma(L.cloth2) > 235 ? L.accent : L.cloth2;
      svg.path(P().M(kCx, 506).L(kCx - 26, 492).L(kCx - 22, 520).Z(), outlined(bow, outlineOf(bow), 2));
      svg.path(P().M(kCx, 506).L(kCx + 26, 492).L(kCx + 22, 520).Z(), outlined(bow, outlineOf(bow), 2));
      svg.path(P().M(kCx - 4, 508).L(kCx - 12, 546), line(bow, 5));
      svg.path(P().M(kCx + 4, 508).L(kCx + 12, 546), line(bow, 5));
      svg.circle(kCx, 506, 6, fill(shade(bow, 0.88)));
      for (double y : {560.0, 586.0}) svg.circle(kCx, y, 3, fill(shade(b, 0.82)));
      break;
    }
    case Clothes::LightCardigan: {
      const Col top = Col{252, 252, 250};
      svg.path(torso(sw, L.nw), outlined(top, outlineOf(top), 3));
      drawNeck(svg, L);
      svg.path(P().M(kCx - L.nw - 20, kShoulderY).Q(kCx, 540, kCx + L.nw + 20, kShoulderY).Z(), fill(L.skin));
      // The neckline curve again, left open so that its straight upper side gets no line across
      // the skin.
      svg.path(P().M(kCx - L.nw - 20, kShoulderY).Q(kCx, 540, kCx + L.nw + 20, kShoulderY), line(shade(top, 0.86), 3));
      const Col card = luma(c) > 240 ? Col{250, 222, 228} : c;
      for (int s : {-1, 1}) svg.path(torsoHalf(sw, L.nw, s, L.nw + 40, 62), outlined(card, outlineOf(card), 3));
      for (double y : {556.0, 586.0}) svg.circle(kCx + 64 + (y - 556) * 0.05, y, 4, fill(kWhite));
      break;
    }
    case Clothes::Frill: {
      svg.path(torso(sw, L.nw), outlined(c, o, 3));
      drawNeck(svg, L);
      const Col fr = luma(c) > 235 ? tint(L.accent, 0.7) : kWhite;
      for (int k = 0; k <= 8; ++k) {
        // Nine evenly stepped places on a curve that hangs from shoulder to shoulder; each gets a
        // small disc, and together they read as a frill.
        const Pt q = quadAt({kCx - L.nw - 26, kShoulderY + 2}, {kCx, 530}, {kCx + L.nw + 26, kShoulderY + 2}, k / 8.0);
        svg.circle(q.x, q.y + 6, 10, outlined(fr, shade(fr, 0.85), 2));
      }
      svg.circle(kCx, 514, 5, fill(L.accent));
      break;
    }
    case Clothes::OffShoulder: {
      // Here the body itself is painted as skin, and the garment is a separate shape that begins
      // lower down.
      svg.path(torso(sw, L.nw), outlined(L.skin, shade(L.skin, 0.78), 3));
      drawNeck(svg, L);
      for (int s : {-1, 1})
        svg.path(P().M(kCx + s * (L.nw + 6), 502).Q(kCx + s * (L.nw + 34), 492, kCx + s * (L.nw + 66), 500),
                 line(shade(L.skin, 0.8), 2.5, 0.8));
      P top;
      top.M(kCx - sw - 2, kBottom)
          .L(kCx - sw - 2, 548)
          .Q(kCx - sw + 40, 528, kCx - 90, 540)
          .Q(kCx, 556, kCx + 90, 540)
          .Q(kCx + sw - 40, 528, kCx + sw + 2, 548)
          .L(kCx + sw + 2, kBottom)
          .Z();
      svg.path(top, outlined(c, o, 3));
      svg.path(P().M(kCx - sw + 10, 556).Q(kCx - 60, 560, kCx, 566).Q(kCx + 60, 560, kCx + sw - 10, 556),
               line(shade(c, 0.84), 3));
      break;
    }
    case Clothes::Blazer: {
      svg.path(torso(sw, L.nw), outlined(c, o, 3));
      // The top under the blazer is light on dark cloth and dark on the rest.
      const Col cami = luma(c) < 70 ? Col{244, 236, 228} : Col{36, 32, 38};
      svg.polygon(
          {{kCx - L.nw - 14, kShoulderY}, {kCx + L.nw + 14, kShoulderY}, {kCx + 26, kBottom}, {kCx - 26, kBottom}},
          fill(cami));
      drawNeck(svg, L);
      svg.polygon({{kCx - L.nw, 472}, {kCx + L.nw, 472}, {kCx, 540}}, fill(L.skin));
      svg.path(P().M(kCx - L.nw - 2, 474).L(kCx, 542).L(kCx + L.nw + 2, 474), line(shade(cami, 0.8), 2.5));
      lapels(svg, L, c, 100);
      break;
    }
    case Clothes::Turtleneck: {
      svg.path(torso(sw, L.nw), outlined(c, o, 3));
      drawNeck(svg, L);
      // The collar covers the neck, so it has to come after drawNeck. Its width follows the
      // neck's, 8 wider on each side.
      svg.rect(kCx - L.nw - 8, 428, L.nw * 2 + 16, 62, 14, outlined(shade(c, 0.95), o, 3));
      for (double y : {446.0, 462.0})
        svg.path(P().M(kCx - L.nw - 2, y).Q(kCx, y + 5, kCx + L.nw + 2, y), line(shade(c, 0.82), 2.5));
      break;
    }
    case Clothes::SportZip: {
      svg.path(torso(sw, L.nw), outlined(c, o, 3));
      const Col inner = luma(L.cloth2) > 200 && luma(c) > 200 ? Col{36, 32, 38} : L.cloth2;
      svg.polygon({{kCx - L.nw - 6, kShoulderY}, {kCx + L.nw + 6, kShoulderY}, {kCx + 20, 570}, {kCx - 20, 570}},
                  fill(inner));
      drawNeck(svg, L);
      svg.path(P().M(kCx - L.nw, kShoulderY + 2).Q(kCx, 520, kCx + L.nw, kShoulderY + 2).Z(), fill(L.skin));
      const Col stripe = luma(c) > 170 ? Col{255, 122, 156} : Col{250, 250, 250};
      for (int s : {-1, 1}) {
        svg.path(P().M(kCx + s * (L.nw + 6), kShoulderY).L(kCx + s * 20, 570).L(kCx + s * 4, kBottom),
                 line(shade(c, 0.7), 4));
        svg.polygon(
            {{kCx + s * (L.nw + 6), kShoulderY + 2}, {kCx + s * (L.nw + 24), 444}, {kCx + s * (L.nw + 36), 478}},
            outlined(shade(c, 0.94), o, 2.5));
        P st;
        st.M(kCx + s * (sw - 16), kBottom)
            .L(kCx + s * (sw - 16), 562)
            .C(kCx + s * (sw - 16), 518, kCx + s * (sw - 46), 496, kCx + s * (L.nw + 44), 484);
        svg.path(st, line(stripe, 6));
      }
      break;
    }
  }
  // A necklace is drawn over a turtleneck or on the bare skin of four open necklines. With other
  // clothes the look may include one, but nothing is shown.
  if (L.necklace) {
    const Col gold{232, 190, 100};
    if (L.clothes == Clothes::Turtleneck) {
      svg.path(P().M(kCx - L.nw - 14, 484).Q(kCx, kBottom, kCx + L.nw + 14, 484), line(gold, 2.2));
      svg.circle(kCx, 542, 6, outlined(gold, shade(gold, 0.75), 1.5));
    } else if (L.clothes == Clothes::OffShoulder || L.clothes == Clothes::Blazer || L.clothes == Clothes::SportZip ||
               L.clothes == Clothes::LightCardigan) {
      // The chain's lowest point is halfway between its ends and the control point, (476 + 530) /
      // 2 = 503, and the pendants hang right there.
      svg.path(P().M(kCx - L.nw + 2, 476).Q(kCx, 530, kCx + L.nw - 2, 476), line(gold, 2));
      if (L.kind == Kind::PureWoman)
        svg.circle(kCx, 504, 4.5, outlined(kWhite, shade(kWhite, 0.8), 1.5));
      else
        svg.path(heart(kCx, 506, 6), fill(gold));
    }
  }
  if (L.headphones) {
    // Worn round the neck, with the cups tilted opposite ways on the two sides. Light accents are
    // darkened to stand out from the clothes.
    const Col hp = luma(L.accent) > 160 ? shade(L.accent, 0.8) : L.accent;
    svg.path(P().M(kCx - L.nw - 26, 470).Q(kCx, 530, kCx + L.nw + 26, 470), line(Col{60, 60, 70}, 8));
    for (int s : {-1, 1}) svg.ellipse(kCx + s * (L.nw + 30), 476, 16, 20, outlined(hp, outlineOf(hp), 3), s * 20);
  }
}

// ---------------------------------------------------------------- face

P facePath(const Look& L) {
  // The outline runs clockwise from the top of the head. The face is widest at y = 284; above that
  // all shapes are alike, and only the jaw depends on L.face.
  const double cx = kCx, fw = L.fw, top = 168, side = 284, ch = L.chin;
  P p;
  p.M(cx, top).C(cx + fw * 0.78, top, cx + fw, top + 46, cx + fw, side);
  switch (L.face) {
    case 0:
      // The factor of fw in the last control point before the chin sets how full the jaw is: 0.62
      // round, 0.5 oval, 0.4 slim and 0.74 broad.
      p.C(cx + fw, ch - 44, cx + fw * 0.62, ch, cx, ch);
      p.C(cx - fw * 0.62, ch, cx - fw, ch - 44, cx - fw, side);
      break;
    case 1:
      p.C(cx + fw, ch - 52, cx + fw * 0.5, ch, cx, ch);
      p.C(cx - fw * 0.5, ch, cx - fw, ch - 52, cx - fw, side);
      break;
    case 2:
      p.C(cx + fw * 0.98, ch - 58, cx + fw * 0.4, ch - 2, cx, ch);
      p.C(cx - fw * 0.4, ch - 2, cx - fw * 0.98, ch - 58, cx - fw, side);
      break;
    default:
      // The broad face stays at full width for another 38 before it turns in, which gives a square
      // jaw. The left half does the same in reverse.
      p.L(cx + fw, side + 38).C(cx + fw, ch - 28, cx + fw * 0.74, ch, cx, ch);
      p.C(cx - fw * 0.74, ch, cx - fw, ch - 28, cx - fw, side + 38).L(cx - fw, side);
      break;
  }
  p.C(cx - fw, top + 46, cx - fw * 0.78, top, cx, top).Z();
  return p;
}

Col lashColour(const Look& L) { return mix(shade(L.hairCol, 0.5), Col{36, 24, 28}, 0.6); }

// drawEyes fills this by position, so the order of the fields must not change without its six
// lists.
struct EyeShape {
  double ka = 1.3;      // half width of the eye opening, in iris radii
  double lid = 1.0;     // 1 = lid at the top of the opening, < 1 lowered
  double lift = 0;      // how much the outer corner turns up
  double lw = 5;        // lash line width
  bool lashes = false;  // flicks at the outer corner
  bool wing = false;    // liner wing
  bool sparkle = false;
};

// Builds the eye from back to front: white, iris, pupil, reflections, lid and lash line. side is
// -1 or 1 and turns every outward offset away from the nose.
void openEye(Svg& svg, const Look& L, double ex, double ey, int side, const EyeShape& e) {
  const double s = side, rx = L.irisRx, ry = L.irisRy, a = rx * e.ka;
  const Pt inner{ex - s * a, ey + 1}, outer{ex + s * a, ey - e.lift};
  // The lid's curve reaches only half as high as its control point, about 1.05 * ry above the
  // eye's centre. The iris tops out at 0.88 * ry and is therefore fully visible under a raised
  // lid.
  const Pt topC{ex, ey - 2.1 * ry}, botC{ex, ey + 2.2 * ry};
  const Col lash = lashColour(L);
  P white;
  white.M(inner.x, inner.y).Q(topC.x, topC.y, outer.x, outer.y).Q(botC.x, botC.y, inner.x, inner.y).Z();
  svg.path(white, fill(kWhite));
  const double ix = ex + s * rx * 0.06, iy = ey + ry * 0.12;
  svg.ellipse(ix, iy, rx, ry, fill(L.iris));
  svg.ellipse(ix, iy + ry * 0.12, rx * 0.56, ry * 0.6, fill(shade(L.iris, 0.5)));
  svg.ellipse(ix, iy + ry * 0.58, rx * 0.6, ry * 0.28, fill(tint(L.iris, 0.45), 0.75));
  // The highlights are offset without s, so both eyes reflect light from the same side.
  svg.circle(ix - rx * 0.34, iy - ry * 0.36, rx * 0.36, fill(kWhite));
  svg.circle(ix + rx * 0.4, iy + ry * 0.34, rx * 0.16, fill(kWhite));
  if (e.sparkle) {
    svg.circle(ix + rx * 0.28, iy - ry * 0.52, rx * 0.12, fill(kWhite));
    svg.polygon(star(ix - rx * 0.1, iy + ry * 0.1, rx * 0.22, 4, 0.35), fill(kWhite, 0.9));
  }
  // lid: skin over the top of the opening when lowered
  Pt lidC = topC;
  if (e.lid < 1) {
    // A lid of 0.66 brings the edge down to roughly 0.69 * ry, below the top of the iris, which
    // gives the half-closed look.
    lidC = {ex, ey - 2.1 * ry * e.lid};
    P cover;
    // The lowered lid is a patch of skin painted over white and iris. It reaches above the
    // opening, so nothing of the white is left showing there.
    cover.M(inner.x - s * 2, inner.y)
        .Q(ex, ey - 2.1 * ry - 10, outer.x + s * 2, outer.y)
        .Q(lidC.x, lidC.y, inner.x - s * 2, inner.y)
        .Z();
    svg.path(cover, fill(L.skin));
  }
  P up;
  // The lash line uses the final control point, so it sits on the lowered lid when there is one.
  up.M(inner.x, inner.y).Q(lidC.x, lidC.y, outer.x, outer.y);
  if (e.wing) up.L(outer.x + s * 11, outer.y - 8);
  svg.path(up, line(lash, e.lw));
  if (e.lashes) {
    // Two flicks near the outer corner, started on the lid's own curve; the outer one is longer.
    for (double t : {0.72, 0.9}) {
      const Pt q = quadAt(inner, lidC, outer, t);
      svg.path(P().M(q.x, q.y).L(q.x + s * 8, q.y - 8 - (t - 0.7) * 10), line(lash, 3));
    }
    svg.path(P().M(outer.x, outer.y).L(outer.x + s * 9, outer.y - 4), line(lash, 3));
    const Pt l0 = quadAt(inner, botC, outer, 0.62), l1 = quadAt(inner, botC, outer, 0.92);
    svg.path(P().M(l0.x, l0.y).L(l1.x, l1.y), line(lash, 2, 0.5));
  }
}

void closedEye(Svg& svg, const Look& L, double ex, double ey, int side, double arch) {
  const double s = side, a = L.irisRx * 1.25;
  // The line's middle lies halfway between its ends and the control point: an arch of 16 lifts it
  // to 6 above the eye's centre, one of 10 to 3.
  svg.path(P().M(ex - a, ey + 4).Q(ex, ey - arch, ex + a, ey + 4), line(lashColour(L), 5));
  if (!L.man) svg.path(P().M(ex + s * a, ey + 4).L(ex + s * (a + 8), ey - 2), line(lashColour(L), 3));
}

void drawEyes(Svg& svg, const Look& L) {
  EyeShape e;
  const bool woman = !L.man;
  switch (L.kind) {
    case Kind::CuteMan:
      e = {1.28, 1.0, 0, 5, false, false, false};
      break;
    case Kind::KindMan:
      e = {1.34, 0.8, -2, 4.5, false, false, false};
      break;
    case Kind::SturdyMan:
      e = {1.45, 0.78, 3, 5.5, false, false, false};
      break;
    case Kind::CuteWoman:
      e = {1.26, 1.0, 1, 5, true, false, true};
      break;
    case Kind::PureWoman:
      e = {1.3, 0.9, 1, 4.5, true, false, false};
      break;
    case Kind::BoldWoman:
      e = {1.42, 0.66, 4, 5, true, true, false};
      break;
  }
  // The type sets the basic shape and the chosen eyes adjust it. Sharp eyes change something only
  // for women, because the sturdy man's own shape is sharp already; Gentle, Soft and Almond leave
  // the type's shape as it is.
  if (L.eyes == Eyes::Sparkly) e.sparkle = true;
  if (L.eyes == Eyes::Sharp && woman) e.lid = 0.72, e.lift = 4;
  if (L.eyes == Eyes::Big && L.kind == Kind::SturdyMan) e.lid = 0.95, e.lift = 1;
  const double y = L.eyeY;
  for (int s : {-1, 1}) {
    const double ex = kCx + s * L.eyeGap;
    // A wink closes the eye on the right of the picture, regardless of hairFlip.
    const bool shut = L.eyes == Eyes::Happy || L.eyes == Eyes::Smiling || (L.eyes == Eyes::Wink && s > 0);
    if (shut)
      closedEye(svg, L, ex, y, s, L.eyes == Eyes::Smiling ? 10 : 16);
    else
      openEye(svg, L, ex, y, s, e);
  }
}

void drawBrows(Svg& svg, const Look& L) {
  const Col c = mix(L.hairCol, Col{30, 20, 20}, 0.3);
  // All offsets are in y, so positive lowers. The sturdy man's inner ends go down by 6 and his
  // outer ends up by 3, which looks determined; the kind man's inner ends go up by 3, which looks
  // mild.
  double arch = 5, inner = 0, outer = 2, peak = 0;
  switch (L.kind) {
    case Kind::CuteMan:
      arch = 5, inner = 0, outer = 3;
      break;
    case Kind::KindMan:
      arch = 6, inner = -3, outer = 4;
      break;
    case Kind::SturdyMan:
      arch = 3, inner = 6, outer = -3;
      break;
    case Kind::CuteWoman:
      arch = 6, inner = 1, outer = 2;
      break;
    case Kind::PureWoman:
      arch = 5, inner = -1, outer = 3;
      break;
    case Kind::BoldWoman:
      arch = 9, inner = 3, outer = 0, peak = 8;
      break;
  }
  for (int s : {-1, 1}) {
    // From 20 inside the eye's centre to 22 outside it, so the brows move along with the eye gap.
    const double x0 = kCx + s * (L.eyeGap - 20), x1 = kCx + s * (L.eyeGap + 22);
    P b;
    b.M(x0, L.browY + inner)
        .Q(kCx + s * (L.eyeGap + peak), L.browY - arch * 2 + (inner + outer) / 2, x1, L.browY + outer);
    svg.path(b, line(c, L.browW));
  }
}

void drawMouth(Svg& svg, const Look& L) {
  // The mouth keeps its distance from the chin, so longer faces carry it lower: a chin at 405 puts
  // it at 363.
  const double my = L.chin - 42, cx = kCx;
  const Col lineC = mix(shade(L.skin, 0.45), Col{140, 50, 60}, 0.5);
  const Col inside{156, 60, 70};
  // w is half the width, and rc shifts the right corner, upwards when negative. The value -1 is
  // hardly noticeable, while the smirk's -5 clearly lifts it. Upper and lower lip share the curve
  // between them, so no gap appears.
  auto lips = [&](double w, Col col, double rc) {
    P up;
    up.M(cx - w, my)
        .C(cx - w * 0.55, my - 4, cx - w * 0.3, my - 8, cx, my - 4)
        .C(cx + w * 0.3, my - 8, cx + w * 0.55, my - 4 + rc, cx + w, my + rc);
    up.Q(cx, my + 3, cx - w, my).Z();
    svg.path(up, fill(col));
    P lo;
    lo.M(cx - w, my).Q(cx, my + 3, cx + w, my + rc).C(cx + w * 0.6, my + 13, cx - w * 0.6, my + 13, cx - w, my).Z();
    svg.path(lo, fill(tint(col, 0.1)));
    svg.path(P().M(cx - w, my).Q(cx, my + 3, cx + w, my + rc), line(shade(col, 0.7), 1.8));
    svg.ellipse(cx + 3, my + 6.5, w * 0.28, 2.2, fill(kWhite, 0.45));
  };
  switch (L.mouth) {
    case Mouth::Open:
    case Mouth::Grin: {
      const double w = L.mouth == Mouth::Grin ? 24 : (L.man ? 19 : 17), h = L.mouth == Mouth::Grin ? 15 : 17;
      P m;
      m.M(cx - w, my)
          .Q(cx, my + 4, cx + w, my)
          .C(cx + w * 0.8, my + h * 1.4, cx - w * 0.8, my + h * 1.4, cx - w, my)
          .Z();
      svg.path(m, outlined(inside, lineC, 2.5));
      if (L.mouth == Mouth::Grin) {
        svg.path(P().M(cx - w + 3, my + 1.5)
                     .Q(cx, my + 5, cx + w - 3, my + 1.5)
                     .L(cx + w - 6, my + 6)
                     .Q(cx, my + 10, cx - w + 6, my + 6)
                     .Z(),
                 fill(kWhite));
      } else {
        svg.path(P().M(cx - w * 0.5, my + h * 0.86)
                     .Q(cx, my + h * 0.5, cx + w * 0.5, my + h * 0.86)
                     .Q(cx, my + h * 1.1, cx - w * 0.5, my + h * 0.86)
                     .Z(),
                 fill(Col{255, 140, 150}));
      }
      break;
    }
    case Mouth::Cat:
      svg.path(P().M(cx - 14, my).Q(cx - 7, my + 9, cx, my + 1).Q(cx + 7, my + 9, cx + 14, my), line(lineC, 3));
      break;
    case Mouth::Smile:
      svg.path(P().M(cx - 16, my).Q(cx, my + 11, cx + 16, my), line(lineC, 3.5));
      break;
    case Mouth::Smirk:
      // Leans the smirk to the side that hairFlip chooses, and restores the state for what is
      // drawn next.
      svg.setMirror(L.hairFlip);
      svg.path(P().M(cx - 16, my + 3).Q(cx + 2, my + 8, cx + 17, my - 4), line(lineC, 3.5));
      svg.setMirror(false);
      break;
    case Mouth::SmallO:
      svg.ellipse(cx, my + 3, 6, 7, outlined(inside, lineC, 2));
      break;
    case Mouth::SoftLips:
      lips(14, L.lip, -1);
      break;
    case Mouth::BoldLips:
      lips(20, L.lip, -1);
      break;
    case Mouth::LipSmirk:
      svg.setMirror(L.hairFlip);
      lips(20, L.lip, -5);
      svg.setMirror(false);
      break;
  }
}

void drawHead(Svg& svg, const Look& L) {
  // ears
  for (int s : {-1, 1}) {
    const double x = kCx + s * (L.fw - 2);
    // The ears come before the face, which covers their inner halves.
    svg.ellipse(x, 314, 14, 23, outlined(L.skin, shade(L.skin, 0.78), 3));
    svg.path(P().M(x + s * 2, 302).Q(x + s * 8, 314, x + s * 1, 326), line(shade(L.skin, 0.82), 3));
  }
  svg.path(facePath(L), outlined(L.skin, shade(L.skin, 0.78), 3));
  // cheeks
  const double cheekY = L.eyeY + L.irisRy + 22;
  // The cute types blush most and sturdy men least.
  const double blush = L.kind == Kind::CuteMan || L.kind == Kind::CuteWoman ? 0.5
                       : L.kind == Kind::SturdyMan                          ? 0.22
                                                                            : 0.36;
  for (int s : {-1, 1}) {
    const double x = kCx + s * L.fw * 0.6;
    svg.ellipse(x, cheekY, 20, 11, fill(L.blush, blush));
    if (L.blushLines)
      for (int k = -1; k <= 1; ++k)
        svg.path(P().M(x + k * 8 - 3, cheekY + 4).L(x + k * 8 + 3, cheekY - 4), line(shade(L.blush, 0.85), 2, 0.8));
    if (L.freckles)
      for (int k = 0; k < 3; ++k) svg.circle(x - 8 + k * 8, cheekY - 10 + (k % 2) * 5, 1.8, fill(shade(L.skin, 0.72)));
  }
  drawEyes(svg, L);
  drawBrows(svg, L);
  // nose
  const double ny = (L.eyeY + L.chin - 42) / 2 + 6;
  const Col nc = shade(L.skin, 0.74);
  if (L.nose == 0)
    svg.path(P().M(kCx + 3, ny - 12).Q(kCx + 9, ny + 2, kCx - 1, ny + 4), line(nc, 3, 0.85));
  else if (L.nose == 1)
    svg.ellipse(kCx, ny, 4.5, 3.2, fill(shade(L.skin, 0.84)));
  else
    svg.path(P().M(kCx - 3, ny + 2).Q(kCx + 1, ny + 5, kCx + 4, ny + 1), line(nc, 2.5, 0.85));
  drawMouth(svg, L);
  // Beside the mouth for bold women, under the outer corner of the eye for the others who have
  // one.
  if (L.mole) {
    if (L.kind == Kind::BoldWoman)
      svg.circle(kCx + (L.hairFlip ? -1 : 1) * 22, L.chin - 30, 2.4, fill(shade(L.skin, 0.45)));
    else
      svg.circle(kCx + L.eyeGap + 14, L.eyeY + 22, 2.2, fill(shade(L.skin, 0.5)));
  }
  if (L.bandage) {
    const double x = kCx - L.fw * 0.58, y = cheekY - 4;
    svg.polygon(turnedRect(x, y, 34, 13, -24), outlined(Col{250, 222, 186}, Col{214, 178, 140}, 2));
    for (int k : {-1, 1}) svg.circle(x + k * 4, y - k * 2, 1.4, fill(Col{214, 178, 140}));
  }
}

// The last layer, over the hair. Glasses and earrings belong to the face and are not mirrored;
// hair ornaments follow the hair and are drawn after setMirror.
void drawAccessories(Svg& svg, const Look& L) {
  const HairFrame f = frameFor(L);
  if (L.glasses) {
    // The frame colour follows from the lens shape and the width of the face, so no further draw
    // is needed. The sum is 0, 1 or 2.
    const Col frame =
        std::vector<Col>{{60, 44, 40},
                         {140, 92, 56},
                         {176, 150, 100}}[static_cast<std::size_t>(L.glassesShape + (L.fw > 90 ? 1 : 0)) % 3];
    // The lenses grow with the iris: a radius of 14 gives 14 * 1.45 + 6 = 26.3.
    const double r = L.irisRx * 1.45 + 6, y = L.eyeY + 2;
    for (int s : {-1, 1}) {
      const double x = kCx + s * L.eyeGap;
      if (L.glassesShape == 0) {
        svg.circle(x, y, r, fill(kWhite, 0.18));
        svg.circle(x, y, r, line(frame, 3.5));
      } else {
        svg.rect(x - r - 2, y - r + 4, 2 * r + 4, 2 * r - 8, 8, fill(kWhite, 0.18));
        svg.rect(x - r - 2, y - r + 4, 2 * r + 4, 2 * r - 8, 8, line(frame, 3.5));
      }
      svg.path(P().M(x + s * (r + 1), y - 4).L(kCx + s * (L.fw - 1), y - 8), line(frame, 3.5));
    }
    svg.path(P().M(kCx - L.eyeGap + r, y - 3).Q(kCx, y - 10, kCx + L.eyeGap - r, y - 3), line(frame, 3.5));
  }
  for (int s : {-1, 1}) {
    const double x = kCx + s * (L.fw - 2), y = 336;
    switch (L.earring) {
      case Earring::None:
        break;
      case Earring::Stud:
        // Sturdy men wear a single stud, on the right of the picture.
        if (L.kind == Kind::SturdyMan && s < 0) break;
        svg.circle(
            x, y, 4,
            outlined(L.kind == Kind::SturdyMan ? Col{200, 200, 210} : Col{236, 196, 110}, shade(kWhite, 0.6), 1.5));
        break;
      case Earring::Hoop:
        svg.circle(x, y + 12, 12, line(Col{232, 190, 100}, 3));
        break;
      case Earring::Drop:
        svg.path(P().M(x, y - 2).L(x, y + 12), line(Col{232, 190, 100}, 2));
        svg.ellipse(x, y + 20, 5, 8, outlined(L.accent, outlineOf(L.accent), 1.5));
        break;
    }
  }
  svg.setMirror(L.hairFlip);
  switch (L.hairAcc) {
    case HairAcc::None:
      break;
    case HairAcc::Ribbon: {
      const double x = kCx + f.rx - 30, y = L.hairTop + 50;
      for (int s : {-1, 1})
        svg.path(P().M(x, y)
                     .C(x + s * 10, y - 26, x + s * 36, y - 22, x + s * 32, y + 2)
                     .C(x + s * 28, y + 18, x + s * 8, y + 12, x, y)
                     .Z(),
                 outlined(L.accent, outlineOf(L.accent), 2.5));
      svg.circle(x, y, 7, outlined(shade(L.accent, 0.9), outlineOf(L.accent), 2));
      break;
    }
    case HairAcc::Pins: {
      const double x = kCx - L.fw + 34, y = 222;
      svg.polygon(turnedRect(x, y, 32, 7, -30), fill(L.accent));
      svg.polygon(turnedRect(x + 6, y + 10, 32, 7, -30), fill(tint(L.accent, 0.35)));
      break;
    }
    case HairAcc::StarClip:
      svg.polygon(star(kCx - L.fw + 34, 220, 15, 5, 0.45), outlined(Col{255, 214, 90}, Col{226, 170, 50}, 2));
      break;
    case HairAcc::Headband: {
      P band;
      const double k = 0.9;
      // The band repeats the crown's curve at a slightly smaller size, as an open path with stroke
      // alone, so that it lies on the hair.
      band.M(kCx - f.rx * k, f.cy - 20);
      capArc(band, kCx, f.cy - 20, f.rx * k, (f.ry - 8) * k, 8, 0);
      svg.path(band, line(L.accent, 12));
      break;
    }
    case HairAcc::Flower: {
      const double x = kCx + f.fw - 8, y = 222;
      for (int k = 0; k < 5; ++k) {
        const double a = (k * 72 - 90) * kPi / 180;
        svg.circle(x + std::cos(a) * 10, y + std::sin(a) * 10, 8, outlined(kWhite, shade(kWhite, 0.82), 1.5));
      }
      svg.circle(x, y, 6, fill(Col{255, 206, 90}));
      break;
    }
  }
  svg.setMirror(false);
}

// The order of these calls is the order of the layers: a later one hides an earlier one. seed must
// be the one that produced L, or the background would no longer belong to the name's final choice.
std::string drawPortrait(const Look& L, std::uint64_t seed) {
  Svg svg;
  // A second generator with an altered seed. It starts a sequence of its own, so draws made while
  // painting do not depend on how many makeLook needed.
  Rng rng(seed ^ 0x5DEECE66Dull);
  const HairPlan h = planFor(L);
  // The background comes before setFigure and so fills the frame unscaled.
  drawBackground(svg, L, rng);
  svg.setFigure(kFigureScale, 0);
  drawBackHair(svg, L, h);
  // Only the body is lifted; the lift is taken back before the tails and the head.
  svg.setFigure(kFigureScale, kBodyLift);
  drawBody(svg, L, rng);
  svg.setFigure(kFigureScale, 0);
  // The tails come after the body, so they hang over the shoulders, and before the head, which
  // covers their roots.
  drawTails(svg, L);
  drawHead(svg, L);
  drawFrontHair(svg, L, h);
  drawAccessories(svg, L);
  return svg.finish();
}

// Uses no generator. The circles match the halo background and the torso is that of the portraits,
// so the picture fits in among them.
std::string drawPlaceholder() {
  Svg svg;
  const Col bg{255, 246, 240}, ring = shade(bg, 0.93), body{236, 218, 214}, edge{222, 200, 196};
  svg.rect(0, 0, kW, kH, 0, fill(bg));
  svg.circle(kCx, 290, 205, fill(shade(bg, 0.97)));
  svg.circle(kCx, 290, 228, line(ring, 5));
  svg.setFigure(kFigureScale, kBodyLift);
  svg.path(torso(150, 26), outlined(body, edge, 3));
  svg.setFigure(kFigureScale, 0);
  svg.rect(kCx - 26, 380, 52, 100, 0, fill(body));
  svg.ellipse(kCx, 292, 100, 124, outlined(body, edge, 3));
  return svg.finish();
}

}  // namespace

// ---------------------------------------------------------------- program

namespace {

// A file whose content is already right is not touched and keeps its modification time, so build
// steps that go by time stamps need not run again.
bool writeIfChanged(const fs::path& file, const std::string& text) {
  {
    // The inner block closes the input before the same file is opened for writing. Binary mode on
    // both sides keeps line ends as they are, so the comparison is exact.
    std::ifstream in(file, std::ios::binary);
    if (in) {
      std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (old == text) return true;
    }
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

// A person's name becomes a file name: refuse anything that could leave the folder.
bool safeName(const std::string& n) {
  // An empty name would give a file called just ".svg", and the two dot names are special
  // directory entries.
  if (n.empty() || n == "." || n == "..") return false;
  // The bytes are read as unsigned so that those of Korean letters, all above 0x7F, pass; as
  // signed values they would be negative and count as control characters.
  for (unsigned char c : n)
    if (c < 0x20 || c == '/' || c == '\\' || c == '.' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
        c == '>' || c == '|')
      return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: portraitgen <people.json> <images-dir>\n";
    return 2;
  }
  nlohmann::json doc;
  // Opening and parsing share one handler, so malformed JSON ends with a message and status 1
  // instead of an uncaught exception.
  try {
    std::ifstream in(argv[1]);
    if (!in) {
      std::cerr << "portraitgen: cannot read " << argv[1] << "\n";
      return 1;
    }
    doc = nlohmann::json::parse(in);
  } catch (const std::exception& e) {
    std::cerr << "portraitgen: " << argv[1] << ": " << e.what() << "\n";
    return 1;
  }
  if (!doc.contains("people") || !doc["people"].is_object()) {
    std::cerr << "portraitgen: " << argv[1] << " has no \"people\" object\n";
    return 1;
  }
  const fs::path outDir = argv[2];
  std::error_code ec;
  int written = 0;
  for (const TypeInfo& t : kTypes) {
    const auto it = doc["people"].find(t.key);
    // All six types must be present as arrays. A missing one stops the run, though the files of
    // the types before it have been written by then.
    if (it == doc["people"].end() || !it->is_array()) {
      std::cerr << "portraitgen: no list of people for " << t.key << "\n";
      return 1;
    }
    const fs::path dir = outDir / t.key;
    fs::create_directories(dir, ec);
    if (ec) {
      std::cerr << "portraitgen: cannot create " << dir << ": " << ec.message() << "\n";
      return 1;
    }
    // Both sets start afresh for each type. The same name may therefore appear under two types,
    // where the key in the hash gives it different portraits.
    std::set<std::string> names, signatures;
    for (const auto& entry : *it) {
      // The type test comes first, because get<std::string>() throws on anything that is not a
      // string.
      if (!entry.is_string() || !safeName(entry.get<std::string>())) {
        std::cerr << "portraitgen: " << t.key << ": unusable name " << entry.dump() << "\n";
        return 1;
      }
      const std::string name = entry.get<std::string>();
      // A repeated name would lead to the same file and the same seed.
      if (!names.insert(name).second) {
        std::cerr << "portraitgen: " << t.key << ": " << name << " is listed twice\n";
        return 1;
      }
      const std::uint64_t base = fnv1a(std::string(t.key) + "/" + name);
      std::uint64_t seed = base;
      Look look;
      for (std::uint64_t salt = 0;; ++salt) {
        // Salt 0 leaves the hash as it is, so a person without a clash keeps the look of the name
        // alone. Each further salt starts a different sequence.
        seed = base ^ (salt * 0x9E3779B97F4A7C15ull);
        Rng rng(seed);
        look = makeLook(t.kind, rng);
        // insert tests and records in one step. Whoever comes first in the list keeps a look and a
        // later person with the same signature is drawn again, so reordering the list can change
        // portraits.
        if (signatures.insert(look.signature).second) break;
        // Gives up after some ten thousand attempts; otherwise the loop would not end once a type
        // has more people than signatures.
        if (salt > 10000) {
          std::cerr << "portraitgen: " << t.key << ": too many people for distinct looks\n";
          return 1;
        }
      }
      // seed is the value from the successful attempt, so the background and clothing details go
      // with the look that was kept.
      if (!writeIfChanged(dir / (name + ".svg"), drawPortrait(look, seed))) {
        std::cerr << "portraitgen: cannot write " << (dir / (name + ".svg")) << "\n";
        return 1;
      }
      ++written;
    }
    // drop portraits of people no longer listed
    for (const auto& f : fs::directory_iterator(dir, ec)) {
      // names holds everyone just written, so other SVG files in the folder are removed, while
      // files of other kinds stay. A failed removal does not stop the run.
      if (f.path().extension() == ".svg" && !names.count(f.path().stem().string())) fs::remove(f.path(), ec);
    }
  }
  fs::create_directories(outDir / "ui", ec);
  // An error in creating the folder is not checked on its own; it shows up here, when the file
  // cannot be written.
  if (!writeIfChanged(outDir / "ui" / "portrait_none.svg", drawPlaceholder())) {
    std::cerr << "portraitgen: cannot write the placeholder portrait\n";
    return 1;
  }
  std::cout << "portraitgen: " << written << " portraits\n";
  return 0;
}
