/*
 * Turns a byte string into the modules of a QR symbol at error correction level M, one byte per
 * module, row by row, 1 for dark, with no quiet border. Encode picks the smallest version that
 * fits, packs the text through Bits, splits it into blocks with Reed-Solomon remainders and
 * interleaves them. Matrix then draws in a fixed order: function patterns first, since they mark
 * the cells that codewords and masks must leave alone, then codewords, then the mask with the
 * lowest penalty.
 */
#include "codec/qr_encoder.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>

namespace lumi::qr {

namespace {

// Level M by version (index 0 unused): error correction codewords per block, and blocks.
constexpr std::array<int, 41> kEccPerBlock{0,  10, 16, 26, 18, 24, 16, 18, 22, 22, 26, 30, 22, 22,
                                           24, 24, 28, 28, 26, 26, 26, 26, 28, 28, 28, 28, 28, 28,
                                           28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28};
constexpr std::array<int, 41> kBlocks{0,  1,  1,  1,  2,  2,  4,  4,  4,  5,  5,  5,  8,  9,
                                      9,  10, 10, 11, 13, 14, 16, 17, 17, 18, 20, 21, 23, 25,
                                      26, 28, 29, 31, 33, 35, 37, 38, 40, 43, 45, 47, 49};
constexpr int kFormatBitsM = 0;  // the level's two bits in the format information

// Modules that carry data: all but the function patterns and the format and version areas.
int RawDataModules(int v) {
  // Every module outside the finder corners and timing lines, before alignment patterns and
  // version areas come off. Version 1 gives 208, so 26 codewords; version 2 gives 384 - 25 = 359,
  // so 44 codewords and 7 modules left over.
  int n = (16 * v + 128) * v + 64;
  if (v >= 2) {
    const int align = v / 7 + 2;
    n -= (25 * align - 10) * align - 55;
    // The two 3 x 6 version areas, drawn from version 7 up.
    if (v >= 7) n -= 36;
  }
  return n;
}

// The division drops leftover modules that cannot fill a byte. Version 2: 44 - 16 * 1 = 28.
int DataCodewords(int v) { return RawDataModules(v) / 8 - kEccPerBlock[v] * kBlocks[v]; }

// Multiplication in GF(2^8) modulo x^8 + x^4 + x^3 + x^2 + 1.
std::uint8_t Multiply(std::uint8_t x, std::uint8_t y) {
  int z = 0;
  for (int i = 7; i >= 0; --i) {
    // Works from the top bit of y down. Doubling z may set bit 8, and 0x11D clears it while
    // folding in the reduction: 0x80 times 2 gives 0x100 ^ 0x11D = 0x1D.
    z = (z << 1) ^ ((z >> 7) * 0x11D);
    z ^= ((y >> i) & 1) * x;
  }
  return static_cast<std::uint8_t>(z);
}

// The generator polynomial of `degree` (its coefficients after the leading 1, highest first).
std::vector<std::uint8_t> Divisor(int degree) {
  std::vector<std::uint8_t> d(static_cast<std::size_t>(degree), 0);
  // Starts as the polynomial 1, so the degree must be at least 1. Each round multiplies by (x +
  // root), with root running through the powers of 2 from 1. For degree 2: [0, 1], then [1, 1],
  // then [3, 2], meaning x^2 + 3x + 2.
  d.back() = 1;
  std::uint8_t root = 1;
  for (int i = 0; i < degree; ++i) {
    for (std::size_t j = 0; j < d.size(); ++j) {
      d[j] = Multiply(d[j], root);
      if (j + 1 < d.size()) d[j] ^= d[j + 1];
    }
    root = Multiply(root, 0x02);
  }
  return d;
}

// Long division by a shift register: each byte cancels the leading term and the divisor's other
// coefficients are folded into the rest. The result has the divisor's length, which must not be
// zero.
std::vector<std::uint8_t> Remainder(const std::vector<std::uint8_t>& data, const std::vector<std::uint8_t>& divisor) {
  std::vector<std::uint8_t> r(divisor.size(), 0);
  for (std::uint8_t b : data) {
    const std::uint8_t factor = b ^ r.front();
    r.erase(r.begin());
    r.push_back(0);
    for (std::size_t i = 0; i < r.size(); ++i) r[i] ^= Multiply(divisor[i], factor);
  }
  return r;
}

class Matrix {
 public:
  explicit Matrix(int version) : v_(version), n_(version * 4 + 17), dark_(Cells(), 0), fixed_(Cells(), 0) {}
  int size() const { return n_; }
  bool Dark(int x, int y) const { return dark_[At(x, y)] != 0; }

  // Must run before DrawCodewords, because Set also marks each cell as fixed. The finders come
  // after the timing lines so that they overwrite their ends.
  void DrawFunctionPatterns() {
    for (int i = 0; i < n_; ++i) {
      Set(6, i, i % 2 == 0);
      Set(i, 6, i % 2 == 0);
    }
    Finder(3, 3);
    Finder(n_ - 4, 3);
    Finder(3, n_ - 4);
    const std::vector<int> at = AlignmentPositions();
    // Version 1 has no alignment positions; the test keeps size() - 1 from wrapping. The three
    // skipped pairs are the corners that hold finders.
    const std::size_t last = at.size() ? at.size() - 1 : 0;
    for (std::size_t i = 0; i < at.size(); ++i)
      for (std::size_t j = 0; j < at.size(); ++j)
        if (!((i == 0 && j == 0) || (i == 0 && j == last) || (i == last && j == 0))) Alignment(at[i], at[j]);
    // The mask is not known yet; this call reserves the format cells, and the real bits replace
    // these later.
    DrawFormat(0);
    DrawVersion();
  }

  // The codewords placed up and down the two-module columns from the right, skipping the timing
  // column.
  void DrawCodewords(const std::vector<std::uint8_t>& words) {
    std::size_t bit = 0;
    for (int right = n_ - 1; right >= 1; right -= 2) {
      // Stepping over column 6 shifts the remaining pairs to 5, 3 and 1, and the direction test
      // below still alternates: pair 8 runs up, pair 5 down.
      if (right == 6) right = 5;
      for (int vert = 0; vert < n_; ++vert) {
        for (int j = 0; j < 2; ++j) {
          const int x = right - j;
          const bool upward = ((right + 1) & 2) == 0;
          const int y = upward ? n_ - 1 - vert : vert;
          // Cells left after the last bit stay light here, but they are not fixed, so the mask
          // still applies to them.
          if (fixed_[At(x, y)] || bit >= words.size() * 8) continue;
          dark_[At(x, y)] = static_cast<std::uint8_t>((words[bit >> 3] >> (7 - (bit & 7))) & 1);
          ++bit;
        }
      }
    }
  }

  // Masks (or, applied again, unmasks) the data modules.
  void ApplyMask(int mask) {
    for (int y = 0; y < n_; ++y) {
      for (int x = 0; x < n_; ++x) {
        bool invert = false;
        switch (mask) {
          case 0:
            invert = (x + y) % 2 == 0;
            break;
          case 1:
            invert = y % 2 == 0;
            break;
          case 2:
            invert = x % 3 == 0;
            break;
          case 3:
            invert = (x + y) % 3 == 0;
            break;
          case 4:
            invert = (x / 3 + y / 2) % 2 == 0;
            break;
          case 5:
            invert = x * y % 2 + x * y % 3 == 0;
            break;
          case 6:
            invert = (x * y % 2 + x * y % 3) % 2 == 0;
            break;
          default:
            invert = ((x + y) % 2 + x * y % 3) % 2 == 0;
            break;
        }
        // Inverting is its own undo, which lets Encode try every mask on one matrix. Fixed cells
        // must keep their colour.
        if (invert && !fixed_[At(x, y)]) dark_[At(x, y)] ^= 1;
      }
    }
  }

  void DrawFormat(int mask) {
    const int data = kFormatBitsM << 3 | mask;
    int rem = data;
    // Leaves the ten check bits of the five data bits. Mask 1: data 1 becomes 0x137, joined as
    // 0x537, and the XOR gives 0x5125. Without that XOR, mask 0 would give all zero bits.
    for (int i = 0; i < 10; ++i) rem = (rem << 1) ^ ((rem >> 9) * 0x537);
    const int bits = (data << 10 | rem) ^ 0x5412;
    auto bit = [bits](int i) { return ((bits >> i) & 1) != 0; };
    // The first copy goes round the top left finder, jumping over the timing line at 6; the second
    // is split between the right end of row 8 and the bottom of column 8.
    for (int i = 0; i <= 5; ++i) Set(8, i, bit(i));
    Set(8, 7, bit(6));
    Set(8, 8, bit(7));
    Set(7, 8, bit(8));
    for (int i = 9; i < 15; ++i) Set(14 - i, 8, bit(i));
    for (int i = 0; i < 8; ++i) Set(n_ - 1 - i, 8, bit(i));
    for (int i = 8; i < 15; ++i) Set(8, n_ - 15 + i, bit(i));
    Set(8, n_ - 8, true);  // the dark module
  }

  // The penalty of the symbol as it stands: runs, 2 x 2 blocks, finder-like patterns, balance.
  long Penalty() const {
    long p = 0;
    // Pass 0 reads rows, pass 1 columns. A run of five costs 3 and each further module 1, so seven
    // cost 5; the last run of a line is counted after the loop.
    for (int pass = 0; pass < 2; ++pass) {
      for (int a = 0; a < n_; ++a) {
        int run = 0;
        bool colour = false;
        unsigned window = 0;  // the last eleven modules of the line, newest in bit 0
        for (int b = 0; b < n_; ++b) {
          const bool d = pass == 0 ? Dark(b, a) : Dark(a, b);
          if (b > 0 && d == colour) {
            ++run;
          } else {
            if (run >= 5) p += 3 + (run - 5);
            colour = d;
            run = 1;
          }
          window = ((window << 1) | (d ? 1u : 0u)) & 0x7FF;
          if (b >= 10 && (window == 0x5D0 || window == 0x05D)) p += 40;  // 1011101 0000 either way
        }
        if (run >= 5) p += 3 + (run - 5);
      }
    }
    int dark = 0;
    for (int y = 0; y < n_; ++y) {
      for (int x = 0; x < n_; ++x) {
        dark += Dark(x, y) ? 1 : 0;
        if (x + 1 < n_ && y + 1 < n_) {
          const bool c = Dark(x, y);
          // Blocks may overlap, so a 3 x 3 area of one colour costs 12.
          if (c == Dark(x + 1, y) && c == Dark(x, y + 1) && c == Dark(x + 1, y + 1)) p += 3;
        }
      }
    }
    const int total = n_ * n_;
    // Steps of 5% away from an even balance, rounded down except that an exact multiple counts one
    // less. The width is odd, so dark can't be exactly half and k stays at 0 or above. In version
    // 1 (441 modules), 220 dark give 0 and 250 give 1.
    const int k = (std::abs(dark * 20 - total * 10) + total - 1) / total - 1;
    return p + static_cast<long>(k) * 10;
  }

  // Moves the modules out, so Dark and the drawing methods must not be called afterwards.
  std::vector<std::uint8_t> Take() { return std::move(dark_); }

 private:
  std::size_t Cells() const { return static_cast<std::size_t>(n_) * static_cast<std::size_t>(n_); }
  std::size_t At(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(n_) + static_cast<std::size_t>(x);
  }
  void Set(int x, int y, bool dark) {
    dark_[At(x, y)] = dark ? 1 : 0;
    fixed_[At(x, y)] = 1;
  }
  // The square reaches distance 4 to include the light separator; the part of it beyond the
  // symbol's edge is clipped.
  void Finder(int cx, int cy) {
    for (int dy = -4; dy <= 4; ++dy) {
      for (int dx = -4; dx <= 4; ++dx) {
        const int x = cx + dx, y = cy + dy;
        if (x < 0 || y < 0 || x >= n_ || y >= n_) continue;
        const int dist = std::max(std::abs(dx), std::abs(dy));
        Set(x, y, dist != 2 && dist != 4);
      }
    }
  }
  void Alignment(int cx, int cy) {
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) Set(cx + dx, cy + dy, std::max(std::abs(dx), std::abs(dy)) != 1);
  }
  std::vector<int> AlignmentPositions() const {
    if (v_ == 1) return {};
    const int count = v_ / 7 + 2;
    // An even spacing counted back from the far edge; the first position stays at 6, so the first
    // gap takes any difference. Version 7: step 16 gives 6, 22, 38. For version 32 the formula
    // would yield 28, hence the exception.
    const int step = v_ == 32 ? 26 : (v_ * 4 + count * 2 + 1) / (count * 2 - 2) * 2;
    std::vector<int> at(static_cast<std::size_t>(count));
    at[0] = 6;
    int pos = n_ - 7;
    for (int i = count - 1; i >= 1; --i, pos -= step) at[static_cast<std::size_t>(i)] = pos;
    return at;
  }
  void DrawVersion() {
    if (v_ < 7) return;
    int rem = v_;
    // Twelve check bits below the six version bits: version 7 gives 0xC94, so 0x7C94 in all. The
    // loop below writes them twice, mirrored across the diagonal.
    for (int i = 0; i < 12; ++i) rem = (rem << 1) ^ ((rem >> 11) * 0x1F25);
    const long bits = static_cast<long>(v_) << 12 | rem;
    for (int i = 0; i < 18; ++i) {
      const bool d = ((bits >> i) & 1) != 0;
      const int a = n_ - 11 + i % 3, b = i / 3;
      Set(a, b, d);
      Set(b, a, d);
    }
  }

  // The declaration order matters: Cells() reads n_ while dark_ and fixed_ are being initialised.
  int v_, n_;
  std::vector<std::uint8_t> dark_, fixed_;
};

// Holds one bit per element, highest bit of each value first. Bytes packs whole groups of eight
// and drops an incomplete last one.
class Bits {
 public:
  void Append(unsigned value, int count) {
    for (int i = count - 1; i >= 0; --i) bits_.push_back(static_cast<std::uint8_t>((value >> i) & 1));
  }
  std::size_t size() const { return bits_.size(); }
  std::vector<std::uint8_t> Bytes() const {
    std::vector<std::uint8_t> out(bits_.size() / 8, 0);
    for (std::size_t i = 0; i < out.size() * 8; ++i)
      out[i >> 3] = static_cast<std::uint8_t>(out[i >> 3] | bits_[i] << (7 - (i & 7)));
    return out;
  }

 private:
  std::vector<std::uint8_t> bits_;
};

}  // namespace

// Text too long for version 40, over 2331 bytes, returns an empty vector with width 0. Empty text
// still gives a version 1 symbol.
std::vector<std::uint8_t> Encode(std::string_view text, int& width) {
  width = 0;
  int version = 0;
  for (int v = 1; v <= 40 && version == 0; ++v) {
    // The length field grows from 8 to 16 bits at version 10, so the fit is tested with each
    // version's own header. Version 1 holds 128 bits: 14 bytes of text.
    const std::size_t count_bits = v < 10 ? 8 : 16;
    if (4 + count_bits + text.size() * 8 <= static_cast<std::size_t>(DataCodewords(v)) * 8) version = v;
  }
  if (version == 0) return {};

  // The segment in byte mode, the terminator, then the pad bytes.
  Bits bits;
  bits.Append(0x4, 4);
  bits.Append(static_cast<unsigned>(text.size()), version < 10 ? 8 : 16);
  for (char c : text) bits.Append(static_cast<unsigned char>(c), 8);
  const std::size_t capacity = static_cast<std::size_t>(DataCodewords(version)) * 8;
  // The header is 12 or 20 bits and the text whole bytes, so at least four bits remain and the
  // terminator ends on a byte boundary.
  bits.Append(0, static_cast<int>(std::min<std::size_t>(4, capacity - bits.size())));
  bits.Append(0, static_cast<int>((8 - bits.size() % 8) % 8));
  // The XOR switches the pad between 0xEC and 0x11.
  for (unsigned pad = 0xEC; bits.size() < capacity; pad ^= 0xEC ^ 0x11) bits.Append(pad, 8);
  const std::vector<std::uint8_t> data = bits.Bytes();

  // The blocks with their error correction, interleaved.
  const int blocks = kBlocks[static_cast<std::size_t>(version)];
  const int ecc = kEccPerBlock[static_cast<std::size_t>(version)];
  const int raw = RawDataModules(version) / 8;
  // The remainder of the codewords goes one each to the last blocks. Version 8: 242 over 4 blocks
  // makes two of 60 and two of 61, with 38 and 39 data bytes.
  const int short_blocks = blocks - raw % blocks;
  const int short_len = raw / blocks;
  const std::vector<std::uint8_t> divisor = Divisor(ecc);
  std::vector<std::vector<std::uint8_t>> all;
  std::size_t k = 0;
  for (int i = 0; i < blocks; ++i) {
    const int data_len = short_len - ecc + (i < short_blocks ? 0 : 1);
    const auto len = static_cast<std::size_t>(data_len);
    std::vector<std::uint8_t> block(data.begin() + static_cast<std::ptrdiff_t>(k),
                                    data.begin() + static_cast<std::ptrdiff_t>(k + len));
    k += len;
    const std::vector<std::uint8_t> r = Remainder(block, divisor);
    // Lines up the error correction bytes at the same index in short and long blocks.
    if (i < short_blocks) block.push_back(0);  // a place the interleaving skips
    block.insert(block.end(), r.begin(), r.end());
    all.push_back(std::move(block));
  }
  std::vector<std::uint8_t> words;
  for (std::size_t i = 0; i < all[0].size(); ++i)
    for (std::size_t j = 0; j < all.size(); ++j)
      if (i != static_cast<std::size_t>(short_len - ecc) || j >= static_cast<std::size_t>(short_blocks))
        words.push_back(all[j][i]);

  Matrix m(version);
  m.DrawFunctionPatterns();
  m.DrawCodewords(words);
  int best = 0;
  long lowest = std::numeric_limits<long>::max();
  for (int mask = 0; mask < 8; ++mask) {
    m.ApplyMask(mask);
    // The penalty covers the format bits too, so each trial needs its own. On a tie the lower mask
    // number stays.
    m.DrawFormat(mask);
    const long p = m.Penalty();
    if (p < lowest) lowest = p, best = mask;
    m.ApplyMask(mask);
  }
  m.ApplyMask(best);
  m.DrawFormat(best);
  width = m.size();
  return m.Take();
}

}  // namespace lumi::qr
