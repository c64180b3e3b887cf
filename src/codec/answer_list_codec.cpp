#include "codec/answer_list_codec.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <utility>

#include "app/utf8.h"
#include "codec/base64.h"

namespace lumi::answers {
namespace {

// Record types of the binary format that a list of strings uses.
constexpr std::uint8_t kSerializationHeader = 0x00;
constexpr std::uint8_t kSystemClassWithMembersAndTypes = 0x04;
constexpr std::uint8_t kBinaryObjectString = 0x06;
constexpr std::uint8_t kMemberReference = 0x09;
constexpr std::uint8_t kObjectNull = 0x0A;
constexpr std::uint8_t kMessageEnd = 0x0B;
constexpr std::uint8_t kObjectNullMultiple256 = 0x0D;
constexpr std::uint8_t kObjectNullMultiple = 0x0E;
constexpr std::uint8_t kArraySingleString = 0x11;

// BinaryTypeEnumeration and PrimitiveTypeEnumeration values of the list's members.
constexpr std::uint8_t kBinaryTypePrimitive = 0x00;
constexpr std::uint8_t kBinaryTypeStringArray = 0x06;
constexpr std::uint8_t kPrimitiveInt32 = 0x08;

constexpr std::int32_t kListId = 1;
constexpr std::int32_t kArrayId = 2;
constexpr std::int32_t kFirstStringId = 3;

constexpr std::string_view kListTypePrefix = "System.Collections.Generic.List`1[[System.String, ";
constexpr std::string_view kListTypeName =
    "System.Collections.Generic.List`1[[System.String, mscorlib, Version=4.0.0.0, Culture=neutral, "
    "PublicKeyToken=b77a5c561934e089]]";
static_assert(kListTypeName.size() == 127);
constexpr std::string_view kMemberNames[3] = {"_items", "_size", "_version"};

// The serializer's output buffer starts at this size and doubles.
constexpr std::size_t kFirstBufferSize = 256;

// A decoded list larger than this is refused: references let a small text name
// one long string many times over.
constexpr std::size_t kMaxListBytes = std::size_t{64} << 20;

// ---------------------------------------------------------------- writing

class Writer {
 public:
  explicit Writer(std::size_t expected) { out_.reserve(expected); }
  void Byte(std::uint8_t b) { out_.push_back(b); }
  void Int32(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    const std::uint8_t b[4] = {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8),
                               static_cast<std::uint8_t>(u >> 16), static_cast<std::uint8_t>(u >> 24)};
    out_.insert(out_.end(), b, b + 4);
  }
  void String(std::string_view s) {
    std::size_t n = s.size();
    while (n >= 0x80) {
      out_.push_back(static_cast<std::uint8_t>(n | 0x80));
      n >>= 7;
    }
    out_.push_back(static_cast<std::uint8_t>(n));
    const auto* p = reinterpret_cast<const std::uint8_t*>(s.data());
    out_.insert(out_.end(), p, p + s.size());
  }
  std::vector<std::uint8_t>& bytes() { return out_; }

 private:
  std::vector<std::uint8_t> out_;
};

// The capacity of a list's internal array after n appends: 0, then 4, doubling on overflow.
std::size_t CapacityAfterAppends(std::size_t n) {
  if (n == 0) return 0;
  std::size_t capacity = 4;
  while (capacity < n) capacity *= 2;
  return capacity;
}

// ---------------------------------------------------------------- reading

std::string Hex(std::uint8_t b) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  return std::string("0x") + kHex[b >> 4] + kHex[b & 0xF];
}

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> data) : data_(data) {}

  const std::string& reason() const { return reason_; }

  bool Fail(std::string reason) {
    if (reason_.empty()) reason_ = std::move(reason);
    return false;
  }

  bool Byte(std::uint8_t& out, std::string_view what) {
    if (pos_ >= data_.size()) return Truncated(what);
    out = data_[pos_++];
    return true;
  }

  bool Int32(std::int32_t& out, std::string_view what) {
    if (data_.size() - pos_ < 4) return Truncated(what);
    const std::uint8_t* p = data_.data() + pos_;
    const std::uint32_t u =
        std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
    pos_ += 4;
    out = static_cast<std::int32_t>(u);
    return true;
  }

  // A length-prefixed string. The prefix may take one to five bytes (also a
  // longer form than needed); its value must fit a non-negative 32-bit int.
  bool String(std::string_view& out, std::string_view what) {
    std::uint32_t length = 0;
    for (int k = 0;; ++k) {
      std::uint8_t b = 0;
      if (!Byte(b, what)) return false;
      if (k == 4) {
        if (b > 0x07) return Fail("the length prefix of " + std::string(what) + " is out of range");
        length |= std::uint32_t{b} << 28;
        break;
      }
      length |= std::uint32_t{b & 0x7Fu} << (7 * k);
      if ((b & 0x80) == 0) break;
    }
    if (length > data_.size() - pos_) {
      return Fail("the length " + std::to_string(length) + " of " + std::string(what) +
                  " runs past the end of the data (" + std::to_string(data_.size() - pos_) + " bytes left)");
    }
    out = std::string_view(reinterpret_cast<const char*>(data_.data() + pos_), length);
    pos_ += length;
    return true;
  }

  bool Expect(std::uint8_t expected, std::string_view what) {
    std::uint8_t b = 0;
    if (!Byte(b, what)) return false;
    if (b != expected) return Fail(std::string(what) + " is " + Hex(b) + ", not " + Hex(expected));
    return true;
  }

 private:
  bool Truncated(std::string_view what) { return Fail("the data ends inside " + std::string(what)); }

  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
  std::string reason_;
};

bool ReadHeader(Reader& r, std::int32_t& root_id) {
  std::int32_t header_id = 0, major = 0, minor = 0;
  if (!r.Expect(kSerializationHeader, "the header's record type")) return false;
  if (!r.Int32(root_id, "the header") || !r.Int32(header_id, "the header") || !r.Int32(major, "the header") ||
      !r.Int32(minor, "the header")) {
    return false;
  }
  if (major != 1 || minor != 0) {
    return r.Fail("unsupported format version " + std::to_string(major) + "." + std::to_string(minor));
  }
  return true;
}

// The list's class record; yields the id of its array and its _size.
bool ReadListRecord(Reader& r, std::int32_t root_id, std::int32_t& array_ref, std::int32_t& size) {
  std::uint8_t type = 0;
  if (!r.Byte(type, "the list's class record")) return false;
  if (type != kSystemClassWithMembersAndTypes) {
    return r.Fail("the record after the header is of type " + Hex(type) + ", not the list's class record");
  }
  std::int32_t list_id = 0;
  if (!r.Int32(list_id, "the list's class record")) return false;
  if (list_id != root_id) {
    return r.Fail("the header names object " + std::to_string(root_id) + " as the root but the list is object " +
                  std::to_string(list_id));
  }
  std::string_view name;
  if (!r.String(name, "the list's type name")) return false;
  if (!name.starts_with(kListTypePrefix) || !name.ends_with("]]")) {
    return r.Fail("the serialised object is not a list of strings");
  }
  std::int32_t member_count = 0;
  if (!r.Int32(member_count, "the list's class record")) return false;
  if (member_count != 3)
    return r.Fail("the list's class record has " + std::to_string(member_count) + " members, not 3");
  for (std::string_view expected : kMemberNames) {
    std::string_view member;
    if (!r.String(member, "the list's member names")) return false;
    if (member != expected) return r.Fail("the list's class record lacks its member " + std::string(expected));
  }
  if (!r.Expect(kBinaryTypeStringArray, "the type of _items") || !r.Expect(kBinaryTypePrimitive, "the type of _size") ||
      !r.Expect(kBinaryTypePrimitive, "the type of _version") ||
      !r.Expect(kPrimitiveInt32, "the primitive type of _size") ||
      !r.Expect(kPrimitiveInt32, "the primitive type of _version")) {
    return false;
  }
  std::int32_t version = 0;
  if (!r.Expect(kMemberReference, "the value of _items") || !r.Int32(array_ref, "the value of _items") ||
      !r.Int32(size, "the value of _size") || !r.Int32(version, "the value of _version")) {
    return false;
  }
  if (array_ref == list_id) return r.Fail("the list's _items refers to the list itself");
  if (size < 0) return r.Fail("the list's _size is negative (" + std::to_string(size) + ")");
  return true;
}

// The string records read so far, by object id. The writer numbers them upwards, so while the ids
// rise they are kept in order and found by bisection; other orders go to a hash table.
class Strings {
 public:
  // False when the id is taken.
  bool Add(std::int32_t id, std::string_view value) {
    if (by_id_.empty() && (in_order_.empty() || id > in_order_.back().first)) {
      in_order_.emplace_back(id, value);
      return true;
    }
    if (by_id_.empty()) by_id_.insert(in_order_.begin(), in_order_.end());
    return by_id_.emplace(id, value).second;
  }
  bool Find(std::int32_t id, std::string_view& value) const {
    if (!by_id_.empty()) {
      const auto it = by_id_.find(id);
      if (it == by_id_.end()) return false;
      value = it->second;
      return true;
    }
    const auto it = std::lower_bound(in_order_.begin(), in_order_.end(), id,
                                     [](const auto& entry, std::int32_t key) { return entry.first < key; });
    if (it == in_order_.end() || it->first != id) return false;
    value = it->second;
    return true;
  }

 private:
  std::vector<std::pair<std::int32_t, std::string_view>> in_order_;
  std::unordered_map<std::int32_t, std::string_view> by_id_;
};

// The list's array record and its elements, up to the end of the message.
std::optional<std::vector<std::string>> ReadArray(Reader& r, std::size_t data_size, std::int32_t root_id,
                                                  std::int32_t array_ref, std::int32_t size) {
  auto fail = []() -> std::optional<std::vector<std::string>> { return std::nullopt; };
  std::uint8_t type = 0;
  if (!r.Byte(type, "the list's array record")) return fail();
  if (type != kArraySingleString) {
    r.Fail("the record after the list is of type " + Hex(type) + ", not its string array");
    return fail();
  }
  std::int32_t array_id = 0, length = 0;
  if (!r.Int32(array_id, "the array record") || !r.Int32(length, "the array record")) return fail();
  if (array_id != array_ref) {
    r.Fail("the list's _items refers to object " + std::to_string(array_ref) + " but the array is object " +
           std::to_string(array_id));
    return fail();
  }
  if (length < 0) {
    r.Fail("the array's length is negative (" + std::to_string(length) + ")");
    return fail();
  }
  if (size > length) {
    r.Fail("the list's _size (" + std::to_string(size) + ") is larger than its array (" + std::to_string(length) + ")");
    return fail();
  }

  Strings strings;
  std::vector<std::string> list;
  list.reserve(std::min<std::size_t>(static_cast<std::size_t>(size), data_size / 5));
  std::size_t list_bytes = 0;
  std::int64_t filled = 0;  // slots of the array read so far
  while (filled < length) {
    const std::int64_t left = length - filled;
    if (!r.Byte(type, "the array's elements")) return fail();
    std::int64_t nulls = 0;
    std::string_view value;
    switch (type) {
      case kBinaryObjectString: {
        std::int32_t id = 0;
        if (!r.Int32(id, "a string record") || !r.String(value, "a string record")) return fail();
        if (id == root_id || id == array_id || !strings.Add(id, value)) {
          r.Fail("object id " + std::to_string(id) + " is used twice");
          return fail();
        }
        if (!utf8::IsValid(value)) {
          r.Fail("entry " + std::to_string(filled + 1) + " is not valid UTF-8");
          return fail();
        }
        break;
      }
      case kMemberReference: {
        std::int32_t id = 0;
        if (!r.Int32(id, "a member reference")) return fail();
        if (!strings.Find(id, value)) {
          r.Fail("entry " + std::to_string(filled + 1) + " refers to object " + std::to_string(id) +
                 ", which is no string read before it");
          return fail();
        }
        break;
      }
      case kObjectNull:
        nulls = 1;
        break;
      case kObjectNullMultiple256: {
        std::uint8_t count = 0;
        if (!r.Byte(count, "a null run")) return fail();
        nulls = count;
        break;
      }
      case kObjectNullMultiple: {
        std::int32_t count = 0;
        if (!r.Int32(count, "a null run")) return fail();
        nulls = count;
        break;
      }
      default:
        r.Fail("unknown record type " + Hex(type) + " among the array's elements");
        return fail();
    }

    if (type == kBinaryObjectString || type == kMemberReference) {
      if (filled < size) {
        list_bytes += value.size();
        if (list_bytes > kMaxListBytes) {
          r.Fail("the list's text is larger than " + std::to_string(kMaxListBytes >> 20) + " MiB");
          return fail();
        }
        list.emplace_back(value);
      }
      ++filled;
      continue;
    }
    if (nulls < 1 || nulls > left) {
      r.Fail("a run of " + std::to_string(nulls) + " nulls does not fit the array's " + std::to_string(left) +
             " remaining slots");
      return fail();
    }
    if (filled < size) {
      r.Fail("entry " + std::to_string(filled + 1) + " of the list is null");
      return fail();
    }
    filled += nulls;
  }
  if (!r.Expect(kMessageEnd, "the record after the array")) return fail();
  // Whatever follows the end of the message (the buffer's zero tail) is not looked at.
  return list;
}

std::optional<std::vector<std::string>> DecodeRecords(std::span<const std::uint8_t> data, std::string* why) {
  Reader r(data);
  std::int32_t root_id = 0, array_ref = 0, size = 0;
  std::optional<std::vector<std::string>> list;
  if (ReadHeader(r, root_id) && ReadListRecord(r, root_id, array_ref, size))
    list = ReadArray(r, data.size(), root_id, array_ref, size);
  if (!list && why) *why = r.reason();
  return list;
}

// The records up to the list's _size are the same in every list the writer writes: 186 bytes, a
// whole number of Base64 groups, so that their text is the same too.
void WriteFixedStart(Writer& w) {
  w.Byte(kSerializationHeader);
  w.Int32(kListId);  // RootId
  w.Int32(-1);       // HeaderId
  w.Int32(1);        // MajorVersion
  w.Int32(0);        // MinorVersion

  w.Byte(kSystemClassWithMembersAndTypes);
  w.Int32(kListId);
  w.String(kListTypeName);
  w.Int32(3);
  for (std::string_view member : kMemberNames) w.String(member);
  w.Byte(kBinaryTypeStringArray);
  w.Byte(kBinaryTypePrimitive);
  w.Byte(kBinaryTypePrimitive);
  w.Byte(kPrimitiveInt32);
  w.Byte(kPrimitiveInt32);
  w.Byte(kMemberReference);
  w.Int32(kArrayId);
}
constexpr std::size_t kFixedStartBytes = 186;
static_assert(kFixedStartBytes % 3 == 0);

const std::string& FixedStartText() {
  static const std::string text = [] {
    Writer w(kFixedStartBytes);
    WriteFixedStart(w);
    return base64::Encode(w.bytes());
  }();
  return text;
}

// A text that begins as the writer begins every list: only the rest is decoded and read. Any fault
// answers nullopt, and the full reading then finds it and says what it is.
std::optional<std::vector<std::string>> DecodeAfterFixedStart(std::string_view rest) {
  const auto bytes = base64::Decode(rest);
  if (!bytes) return std::nullopt;
  Reader r(*bytes);
  std::int32_t size = 0, version = 0;
  if (!r.Int32(size, "the value of _size") || !r.Int32(version, "the value of _version") || size < 0)
    return std::nullopt;
  return ReadArray(r, kFixedStartBytes + bytes->size(), kListId, kArrayId, size);
}

}  // namespace

std::string Encode(const std::vector<std::string>& list) {
  const auto count = static_cast<std::int32_t>(list.size());
  const std::size_t capacity = CapacityAfterAppends(list.size());

  // The records after the fixed start, whose text is known.
  std::size_t expected = 32;
  for (const std::string& entry : list) expected += 10 + entry.size();
  Writer w(expected);
  w.Int32(count);  // _size
  w.Int32(count);  // _version: one change per append

  w.Byte(kArraySingleString);
  w.Int32(kArrayId);
  w.Int32(static_cast<std::int32_t>(capacity));
  std::int32_t id = kFirstStringId;
  for (const std::string& entry : list) {
    w.Byte(kBinaryObjectString);
    w.Int32(id++);
    w.String(entry);
  }
  const std::size_t empty = capacity - list.size();
  if (empty == 1) {
    w.Byte(kObjectNull);
  } else if (empty >= 2 && empty <= 255) {
    w.Byte(kObjectNullMultiple256);
    w.Byte(static_cast<std::uint8_t>(empty));
  } else if (empty >= 256) {
    w.Byte(kObjectNullMultiple);
    w.Int32(static_cast<std::int32_t>(empty));
  }
  w.Byte(kMessageEnd);

  // The output buffer starts at 256 bytes and doubles whenever a write would pass its end;
  // what is stored is the whole buffer, the zero bytes after the records included.
  std::vector<std::uint8_t>& bytes = w.bytes();
  std::size_t buffer_size = kFirstBufferSize;
  while (buffer_size < kFixedStartBytes + bytes.size()) buffer_size *= 2;
  // The groups of three zero bytes after the records are "AAAA" each, and the last part group of
  // zeros "AA==" or "AAA=": only the records after the fixed start (to a whole group) are encoded.
  const std::size_t records = (bytes.size() + 2) / 3 * 3;
  const std::size_t zeros = buffer_size - kFixedStartBytes - std::min(records, buffer_size - kFixedStartBytes);
  bytes.resize(records, 0);
  std::string text;
  text.reserve((buffer_size + 2) / 3 * 4);
  text += FixedStartText();
  base64::EncodeTo(std::span(bytes).first(std::min(records, buffer_size - kFixedStartBytes)), text);
  text.append(zeros / 3 * 4, 'A');
  if (zeros % 3 == 1) {
    text += "AA==";
  } else if (zeros % 3 == 2) {
    text += "AAA=";
  }
  return text;
}

std::optional<std::vector<std::string>> Decode(std::string_view text, std::string* why) {
  if (text.empty()) {
    if (why) *why = "the text is empty";
    return std::nullopt;
  }
  const std::string& start = FixedStartText();
  if (text.size() > start.size() && text.starts_with(start)) {
    if (auto list = DecodeAfterFixedStart(text.substr(start.size()))) return list;
  }
  const auto bytes = base64::Decode(text, why);
  if (!bytes) return std::nullopt;
  return DecodeRecords(*bytes, why);
}

}  // namespace lumi::answers
