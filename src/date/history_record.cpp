/*
 * Turns a date's history into Base64 text and back. Both records share one body, a count and then
 * the lines, written by PutLines and read by LineReader; the record of added lines puts a mark and
 * its base in front of that body. Decoding is all or nothing within a record: a bad kind, a length
 * past the end or leftover bytes refuse it whole. JoinLines brings the two together and lets the
 * added lines in only when their base matches the whole text at hand.
 */
#include "date/history_record.h"

#include "codec/base64.h"
#include "date/DateState.h"

namespace lumi::date {

namespace {

constexpr uint8_t kAddedMark = '+';

// Seven bits to a byte, lowest first, with the top bit set while more follow: 300 becomes 0xAC
// 0x02.
void U(std::vector<uint8_t>& out, uint64_t v) {
  for (; v >= 0x80; v >>= 7) out.push_back(static_cast<uint8_t>(v | 0x80));
  out.push_back(static_cast<uint8_t>(v));
}

void PutLines(std::vector<uint8_t>& out, std::span<const HistoryLine> lines) {
  std::size_t size = out.size() + 5;
  for (const HistoryLine& e : lines) size += 1 + 2 * 5 + e.name.size() + e.text.size();
  out.reserve(size);
  U(out, lines.size());
  for (const HistoryLine& e : lines) {
    out.push_back(e.partner ? 1 : 0);
    U(out, e.name.size());
    out.insert(out.end(), e.name.begin(), e.name.end());
    U(out, e.text.size());
    out.insert(out.end(), e.text.begin(), e.text.end());
  }
}

// Reads what PutLines wrote, to the end of the bytes.
class LineReader {
 public:
  // Holds only pointers, so the bytes must outlive the reader; the texts it returns are copies.
  LineReader(const uint8_t* p, const uint8_t* end) : p_(p), end_(end) {}
  bool ok() const { return ok_; }
  // Takes at most five bytes (35 bits). Running out of bytes, or a fifth byte that still announces
  // another, clears ok_, which is never set again, so a caller may check once after several reads.
  uint64_t U() {
    uint64_t v = 0;
    for (int shift = 0; shift < 35 && ok_; shift += 7) {
      if (p_ == end_) break;
      const uint8_t b = *p_++;
      v |= static_cast<uint64_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) return v;
    }
    ok_ = false;
    return 0;
  }
  uint32_t Fixed32() {
    if (end_ - p_ < 4) return ok_ = false, 0;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(*p_++) << (8 * i);
    return v;
  }
  uint8_t Byte() {
    if (p_ == end_) return ok_ = false, 0;
    return *p_++;
  }
  std::string Text() {
    const uint64_t n = U();
    // The length is compared with what is left before the string is built, so a damaged one
    // neither reads past the end nor asks for a huge allocation.
    if (!ok_ || n > static_cast<uint64_t>(end_ - p_)) return ok_ = false, std::string();
    std::string s(reinterpret_cast<const char*>(p_), static_cast<std::size_t>(n));
    p_ += n;
    return s;
  }
  std::optional<std::vector<HistoryLine>> Lines() {
    const uint64_t count = U();
    // Every line takes three bytes at least.
    if (!ok_ || count > static_cast<uint64_t>(end_ - p_) / 3) return std::nullopt;
    std::vector<HistoryLine> lines;
    // The check above bounds this by the input: with 10 bytes left, a count over 3 is already
    // refused.
    lines.reserve(static_cast<std::size_t>(count));
    for (uint64_t i = 0; i < count && ok_; ++i) {
      const uint8_t kind = Byte();
      if (!ok_ || kind > 1) return std::nullopt;
      HistoryLine e;
      e.partner = kind == 1;
      e.name = Text();
      e.text = Text();
      // The kind byte tells the partner from the others; the name tells the narration, the player
      // and the other speakers apart (their names are marks or roles).
      e.speaker = e.partner                  ? Session::Speaker::Partner
                  : e.name == kNarrationMark ? Session::Speaker::Narration
                  : e.name == kPlayerMark    ? Session::Speaker::Player
                                             : Session::Speaker::Other;
      lines.push_back(std::move(e));
    }
    // Also catches a text cut short in the last line, which the loop has already pushed.
    if (!ok_ || p_ != end_) return std::nullopt;
    return lines;
  }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
  bool ok_ = true;
};

}  // namespace

std::string EncodeLines(std::span<const HistoryLine> lines) {
  std::vector<uint8_t> out;
  PutLines(out, lines);
  return base64::Encode(out);
}

std::optional<std::vector<HistoryLine>> DecodeLines(std::string_view text) {
  const auto bytes = base64::Decode(text);
  if (!bytes) return std::nullopt;
  return LineReader(bytes->data(), bytes->data() + bytes->size()).Lines();
}

LinesBase BaseOf(std::string_view wholeText, std::size_t lines) {
  // The CRC covers the Base64 text itself, not the decoded bytes, so pass the text exactly as
  // stored.
  return {lines, StateChecksum(reinterpret_cast<const uint8_t*>(wholeText.data()), wholeText.size())};
}

std::string EncodeAddedLines(const LinesBase& base, std::span<const HistoryLine> added) {
  std::vector<uint8_t> out;
  out.push_back(kAddedMark);
  U(out, base.lines);
  // Lowest byte first, as Fixed32 reads it.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(base.crc >> (8 * i)));
  PutLines(out, added);
  return base64::EncodeShort(out);
}

std::optional<AddedLines> DecodeAddedLines(std::string_view text) {
  const auto bytes = base64::Decode(text);
  if (!bytes || bytes->empty() || (*bytes)[0] != kAddedMark) return std::nullopt;
  LineReader r(bytes->data() + 1, bytes->data() + bytes->size());
  AddedLines a;
  a.base.lines = static_cast<std::size_t>(r.U());
  a.base.crc = r.Fixed32();
  if (!r.ok()) return std::nullopt;
  auto lines = r.Lines();
  if (!lines) return std::nullopt;
  a.lines = std::move(*lines);
  return a;
}

std::optional<std::vector<HistoryLine>> JoinLines(std::string_view wholeText, std::string_view addedText) {
  auto lines = DecodeLines(wholeText);
  if (!lines || addedText.empty()) return lines;
  auto added = DecodeAddedLines(addedText);
  // With a whole list of 40 lines and 3 added on that base, the result has 43. Had the whole list
  // since been rewritten with all 43, the base count of 40 would not match, and the 3 would not be
  // doubled.
  if (added && added->base == BaseOf(wholeText, lines->size()))
    lines->insert(lines->end(), std::make_move_iterator(added->lines.begin()),
                  std::make_move_iterator(added->lines.end()));
  return lines;
}

}  // namespace lumi::date
