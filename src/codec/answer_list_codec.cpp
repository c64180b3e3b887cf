#include "codec/answer_list_codec.h"

#include <cstdint>
#include <span>
#include <unordered_map>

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
  void Byte(std::uint8_t b) { out_.push_back(b); }
  void Int32(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int shift = 0; shift < 32; shift += 8) out_.push_back(static_cast<std::uint8_t>(u >> shift));
  }
  void String(std::string_view s) {
    std::size_t n = s.size();
    while (n >= 0x80) {
      out_.push_back(static_cast<std::uint8_t>(n | 0x80));
      n >>= 7;
    }
    out_.push_back(static_cast<std::uint8_t>(n));
    out_.insert(out_.end(), s.begin(), s.end());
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

bool IsValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t len;
    std::uint32_t cp;
    std::uint32_t min;
    if ((c & 0xE0) == 0xC0) {
      len = 2, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4, cp = c & 0x07, min = 0x10000;
    } else {
      return false;
    }
    if (s.size() - i < len) return false;
    for (std::size_t k = 1; k < len; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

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
    std::uint32_t u = 0;
    for (int k = 0; k < 4; ++k) u |= std::uint32_t{data_[pos_ + k]} << (8 * k);
    pos_ += 4;
    out = static_cast<std::int32_t>(u);
    return true;
  }

  // A length-prefixed string. The prefix may take one to five bytes (also a
  // longer form than needed); its value must fit a non-negative 32-bit int.
  bool String(std::string_view& out, std::string_view what) {
    std::uint32_t length = 0;
    for (int k = 0;; ++k) {
      std::uint8_t b;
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
      return Fail("the length " + std::to_string(length) + " of " + std::string(what) + " runs past the end of the data (" +
                  std::to_string(data_.size() - pos_) + " bytes left)");
    }
    out = std::string_view(reinterpret_cast<const char*>(data_.data() + pos_), length);
    pos_ += length;
    return true;
  }

  bool Expect(std::uint8_t expected, std::string_view what) {
    std::uint8_t b;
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
  std::int32_t header_id, major, minor;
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
  std::uint8_t type;
  if (!r.Byte(type, "the list's class record")) return false;
  if (type != kSystemClassWithMembersAndTypes) {
    return r.Fail("the record after the header is of type " + Hex(type) + ", not the list's class record");
  }
  std::int32_t list_id;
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
  std::int32_t member_count;
  if (!r.Int32(member_count, "the list's class record")) return false;
  if (member_count != 3) return r.Fail("the list's class record has " + std::to_string(member_count) + " members, not 3");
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
  std::int32_t version;
  if (!r.Expect(kMemberReference, "the value of _items") || !r.Int32(array_ref, "the value of _items") ||
      !r.Int32(size, "the value of _size") || !r.Int32(version, "the value of _version")) {
    return false;
  }
  if (array_ref == list_id) return r.Fail("the list's _items refers to the list itself");
  if (size < 0) return r.Fail("the list's _size is negative (" + std::to_string(size) + ")");
  return true;
}

std::optional<std::vector<std::string>> DecodeRecords(std::span<const std::uint8_t> data, std::string* why) {
  Reader r(data);
  auto fail = [&]() -> std::optional<std::vector<std::string>> {
    if (why) *why = r.reason();
    return std::nullopt;
  };

  std::int32_t root_id, array_ref, size;
  if (!ReadHeader(r, root_id) || !ReadListRecord(r, root_id, array_ref, size)) return fail();

  std::uint8_t type;
  if (!r.Byte(type, "the list's array record")) return fail();
  if (type != kArraySingleString) {
    r.Fail("the record after the list is of type " + Hex(type) + ", not its string array");
    return fail();
  }
  std::int32_t array_id, length;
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

  std::unordered_map<std::int32_t, std::string_view> strings;
  std::vector<std::string> list;
  std::size_t list_bytes = 0;
  std::int64_t filled = 0;  // slots of the array read so far
  while (filled < length) {
    const std::int64_t left = length - filled;
    if (!r.Byte(type, "the array's elements")) return fail();
    std::int64_t nulls = 0;
    std::string_view value;
    switch (type) {
      case kBinaryObjectString: {
        std::int32_t id;
        if (!r.Int32(id, "a string record") || !r.String(value, "a string record")) return fail();
        if (id == root_id || id == array_id || !strings.emplace(id, value).second) {
          r.Fail("object id " + std::to_string(id) + " is used twice");
          return fail();
        }
        if (!IsValidUtf8(value)) {
          r.Fail("entry " + std::to_string(filled + 1) + " is not valid UTF-8");
          return fail();
        }
        break;
      }
      case kMemberReference: {
        std::int32_t id;
        if (!r.Int32(id, "a member reference")) return fail();
        const auto it = strings.find(id);
        if (it == strings.end()) {
          r.Fail("entry " + std::to_string(filled + 1) + " refers to object " + std::to_string(id) +
                 ", which is no string read before it");
          return fail();
        }
        value = it->second;
        break;
      }
      case kObjectNull:
        nulls = 1;
        break;
      case kObjectNullMultiple256: {
        std::uint8_t count;
        if (!r.Byte(count, "a null run")) return fail();
        nulls = count;
        break;
      }
      case kObjectNullMultiple: {
        std::int32_t count;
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

}  // namespace

std::string Encode(const std::vector<std::string>& list) {
  const auto count = static_cast<std::int32_t>(list.size());
  const std::size_t capacity = CapacityAfterAppends(list.size());

  Writer w;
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
  while (buffer_size < bytes.size()) buffer_size *= 2;
  bytes.resize(buffer_size, 0);
  return base64::Encode(bytes);
}

std::optional<std::vector<std::string>> Decode(std::string_view text, std::string* why) {
  if (text.empty()) {
    if (why) *why = "the text is empty";
    return std::nullopt;
  }
  const auto bytes = base64::Decode(text, why);
  if (!bytes) return std::nullopt;
  return DecodeRecords(*bytes, why);
}

}  // namespace lumi::answers
