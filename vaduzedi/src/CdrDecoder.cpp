/*
 * Turns serialised sample bytes into a CdrValue tree shaped by a cdr_meta. Decode reads the 4-byte
 * encapsulation header to pick the byte order, the XCDR version and whether a parameter list is
 * expected. It then walks the root type through Value, which dispatches on kind to the readers
 * below. Every read goes through bounds-checked helpers that align relative to the first byte
 * after the header. Within narrows m_end for each length-delimited region (DHEADER, member header,
 * parameter) and, on success, skips whatever the region left unread. Nesting depth and the number
 * of decoded values are capped. Sequences and arrays keep at most kKeptElements elements in the
 * tree; the rest are validated without being stored.
 */
#include "CdrDecoder.h"

#include <cstring>

#include "CdrMeta.h"

namespace vaduzedi {

namespace {

// This caps how deeply Value calls may nest, counting each struct, union, collection and leaf
// level.
constexpr int kMaxDepth = 100;
// This is 2,097,152 Value calls per sample, including the validated but discarded elements.
// Primitive elements past the kept ones are skipped without a call, so they do not count.
constexpr uint64_t kMaxValues = uint64_t(1) << 21;

// Parameter ids are masked to their low 14 bits before being compared with these.
constexpr uint16_t kPidExtended = 0x3f01;
constexpr uint16_t kPidListEnd = 0x3f02;

// A uint16 of 1 has a first byte of 1 only on a little-endian host.
bool HostIsLittleEndian() {
  const uint16_t probe = 1;
  uint8_t first;
  std::memcpy(&first, &probe, 1);
  return first == 1;
}

// Encodes one code point as 1 to 4 UTF-8 bytes. For example, 0xE9 becomes 0xC3 0xA9. The caller
// passes values below 0x110000 and no surrogates.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

CdrDecoder::CdrDecoder(const uint8_t* data, size_t end, bool swap, int version)
    : m_data(data), m_end(end), m_swap(swap), m_version(version) {}

std::unique_ptr<CdrSample> CdrDecoder::Decode(const cdr_meta& meta, const void* data, size_t size) {
  // The data must be at least as long as the header, and no longer than 32 bits can index.
  if (data == nullptr || size < 4 || size > UINT32_MAX) return nullptr;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  // The header is always big-endian, whatever the byte order of the body.
  const uint16_t id = static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
  const uint16_t options = static_cast<uint16_t>(bytes[2] << 8 | bytes[3]);
  bool little;
  int version;
  bool parameterList = false;
  switch (id) {
    case 0x0000: little = false; version = 1; break;                        // CDR_BE
    case 0x0001: little = true; version = 1; break;                         // CDR_LE
    case 0x0002: little = false; version = 1; parameterList = true; break;  // PL_CDR_BE
    case 0x0003: little = true; version = 1; parameterList = true; break;   // PL_CDR_LE
    case 0x0006: case 0x0008: case 0x000a: little = false; version = 2; break;  // CDR2, D_CDR2, PL_CDR2 BE
    case 0x0007: case 0x0009: case 0x000b: little = true; version = 2; break;   // CDR2, D_CDR2, PL_CDR2 LE
    default: return nullptr;
  }
  // The low two bits of the options count the padding at the end.
  const size_t padding = options & 3u;
  // Padding may not eat into the header. For example, size 10 with options 0x0002 gives end 8.
  if (size - 4 < padding) return nullptr;
  const size_t end = size - padding;

  const CdrType& root = meta.Root();
  // XCDR1 must use the parameter-list encapsulation exactly when the root is mutable; XCDR2
  // accepts any of its identifiers for any root.
  if (version == 1 && (parameterList != (root.extensibility == CdrExtensibility::Mutable))) return nullptr;

  // Bytes are swapped only when the data's byte order differs from the host's.
  CdrDecoder decoder(bytes, end, little != HostIsLittleEndian(), version);
  auto sample = std::make_unique<CdrSample>();
  sample->meta = &meta;
  if (!decoder.Value(root, sample->root, true)) return nullptr;
  return sample;
}

// Offsets are counted from the end of the header, and alignment is capped at 8 for XCDR1 and 4 for
// XCDR2. For example, m_pos 6 with a 4-byte alignment gives offset 2, so 2 bytes are skipped and
// m_pos becomes 8. The call fails when the padding would pass m_end.
bool CdrDecoder::Align(size_t alignment) {
  const size_t maxAlign = m_version == 1 ? 8 : 4;
  if (alignment > maxAlign) alignment = maxAlign;
  const size_t offset = (m_pos - 4) % alignment;
  if (offset == 0) return true;
  const size_t pad = alignment - offset;
  if (pad > m_end - m_pos) return false;
  m_pos += pad;
  return true;
}

bool CdrDecoder::ReadBytes(void* out, size_t n) {
  // The check is written as a subtraction so it cannot overflow; it relies on m_pos never passing
  // m_end.
  if (n > m_end - m_pos) return false;
  std::memcpy(out, m_data + m_pos, n);
  m_pos += n;
  return true;
}

bool CdrDecoder::ReadU8(uint8_t& v) { return ReadBytes(&v, 1); }

bool CdrDecoder::ReadU16(uint16_t& v) {
  if (!Align(2) || !ReadBytes(&v, 2)) return false;
  if (m_swap) v = __builtin_bswap16(v);
  return true;
}

bool CdrDecoder::ReadU32(uint32_t& v) {
  if (!Align(4) || !ReadBytes(&v, 4)) return false;
  if (m_swap) v = __builtin_bswap32(v);
  return true;
}

bool CdrDecoder::ReadU64(uint64_t& v) {
  if (!Align(8) || !ReadBytes(&v, 8)) return false;
  if (m_swap) v = __builtin_bswap64(v);
  return true;
}

// The value is widened to 64 bits. Sizes other than 1, 2, 4 and 8 fail.
bool CdrDecoder::ReadUnsigned(size_t size, uint64_t& v) {
  switch (size) {
    case 1: { uint8_t x; if (!ReadU8(x)) return false; v = x; return true; }
    case 2: { uint16_t x; if (!ReadU16(x)) return false; v = x; return true; }
    case 4: { uint32_t x; if (!ReadU32(x)) return false; v = x; return true; }
    case 8: return ReadU64(v);
    default: return false;
  }
}

bool CdrDecoder::CountValue() { return ++m_values <= kMaxValues; }

template <class F>
bool CdrDecoder::Within(size_t size, F f) {
  if (size > m_end - m_pos) return false;
  const size_t outerEnd = m_end;
  const size_t innerEnd = m_pos + size;
  m_end = innerEnd;
  const bool ok = f();
  m_end = outerEnd;
  if (!ok) return false;
  m_pos = innerEnd;
  return true;
}

bool CdrDecoder::Value(const CdrType& type, CdrValue& out, bool keep) {
  // Both limits are checked before anything is read, so a deep or huge type fails early.
  if (++m_depth > kMaxDepth) return false;
  if (!CountValue()) return false;
  out.type = &type;
  bool ok;
  switch (type.kind) {
    case CdrKind::String8:
    case CdrKind::String16: ok = String(type, out); break;
    case CdrKind::Struct: ok = Struct(type, out, keep); break;
    case CdrKind::Union: ok = Union(type, out, keep); break;
    case CdrKind::Sequence: ok = Sequence(type, out, keep); break;
    case CdrKind::Array: ok = Array(type, out, keep); break;
    // The default case covers every non-aggregate kind: booleans, integers, characters, enums,
    // bitmasks and floats.
    default: ok = Primitive(type, out); break;
  }
  --m_depth;
  return ok;
}

bool CdrDecoder::Primitive(const CdrType& type, CdrValue& out) {
  const uint32_t size = type.PrimitiveSize();
  switch (type.kind) {
    // The 32-bit pattern is reinterpreted as a float and then widened to the double in out.real.
    case CdrKind::Float32: {
      uint32_t raw;
      if (!ReadU32(raw)) return false;
      float f;
      std::memcpy(&f, &raw, 4);
      out.real = f;
      return true;
    }
    case CdrKind::Float64: {
      uint64_t raw;
      if (!ReadU64(raw)) return false;
      std::memcpy(&out.real, &raw, 8);
      return true;
    }
    // Float128 is not converted. Its 16 raw bytes are kept in out.text, aligned like an 8-byte
    // value.
    case CdrKind::Float128: {
      if (!Align(8)) return false;
      uint8_t raw[16];
      if (!ReadBytes(raw, 16)) return false;
      // Kept most significant byte first.
      if (!m_swap == HostIsLittleEndian())
        for (int i = 0; i < 8; ++i) std::swap(raw[i], raw[15 - i]);
      out.text.assign(reinterpret_cast<const char*>(raw), 16);
      return true;
    }
    default:
      break;
  }
  uint64_t v;
  // Every other kind is read as an unsigned integer of its encoded size, so unsigned kinds arrive
  // zero-extended.
  if (!ReadUnsigned(size, v)) return false;
  switch (type.kind) {
    case CdrKind::Boolean:
      // Only 0 and 1 are accepted; any other byte fails the decoding.
      if (v > 1) return false;
      break;
    // Signed kinds are sign-extended to 64 bits. For example, an Int8 byte 0xFF becomes all ones,
    // which is -1 as int64.
    case CdrKind::Int8: v = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int8_t>(v))); break;
    case CdrKind::Int16: v = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int16_t>(v))); break;
    case CdrKind::Int32: v = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(v))); break;
    case CdrKind::Enum:
      // Enums are sign-extended according to their encoded size of 1, 2 or 4 bytes.
      if (size == 1) v = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int8_t>(v)));
      else if (size == 2) v = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int16_t>(v)));
      else v = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(v)));
      break;
    default:
      break;
  }
  // bits holds every integer-like kind; the floats have already returned.
  out.bits = v;
  return true;
}

bool CdrDecoder::String(const CdrType& type, CdrValue& out) {
  uint32_t length;
  if (!ReadU32(length)) return false;
  // The length is checked against the remaining bytes before any character is touched.
  if (length > m_end - m_pos) return false;
  const char* chars = reinterpret_cast<const char*>(m_data + m_pos);
  if (type.kind == CdrKind::String8) {
    // Length counts the terminating zero; 0 is taken as the empty string.
    if (length > 0) {
      // The last byte must be zero, and the bound (0 meaning unbounded) excludes the terminator.
      // For example, "abc" has length 4 and gives text "abc", with m_pos advancing 4. Zero bytes
      // inside the string are kept.
      if (chars[length - 1] != '\0') return false;
      if (type.bound != 0 && length - 1 > type.bound) return false;
      out.text.assign(chars, length - 1);
    }
    m_pos += length;
    return true;
  }
  // Wide strings: a byte count of UTF-16 code units, no terminator.
  if (length % 2 != 0) return false;
  // The bound is compared with the number of 16-bit units, not code points.
  if (type.bound != 0 && length / 2 > type.bound) return false;
  for (uint32_t i = 0; i < length; i += 2) {
    uint16_t unit;
    std::memcpy(&unit, m_data + m_pos + i, 2);
    if (m_swap) unit = __builtin_bswap16(unit);
    uint32_t cp = unit;
    // A high surrogate followed by a low one is combined into one code point. For example, D83D
    // DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and i then steps past both units.
    if (unit >= 0xD800 && unit < 0xDC00 && i + 2 < length) {
      uint16_t low;
      std::memcpy(&low, m_data + m_pos + i + 2, 2);
      if (m_swap) low = __builtin_bswap16(low);
      if (low >= 0xDC00 && low < 0xE000) {
        cp = 0x10000 + ((unit - 0xD800u) << 10) + (low - 0xDC00u);
        i += 2;
      }
    }
    // A surrogate left unpaired is replaced by U+FFFD.
    if (cp >= 0xD800 && cp < 0xE000) cp = 0xFFFD;
    AppendUtf8(out.text, cp);
  }
  m_pos += length;
  return true;
}

bool CdrDecoder::Member(const CdrMember& member, CdrValue& out, bool keep) {
  return Value(*member.type, out, keep);
}

bool CdrDecoder::Struct(const CdrType& type, CdrValue& out, bool keep) {
  // Mutable structs use the parameter-list layout in XCDR1 and the member-header layout in XCDR2.
  if (type.extensibility == CdrExtensibility::Mutable)
    return m_version == 1 ? StructParameterList(type, out, keep) : StructMutable(type, out, keep);

  // There is one item per member, in the type's member order.
  out.items.resize(type.members.size());
  auto members = [&]() {
    for (size_t i = 0; i < type.members.size(); ++i) {
      const CdrMember& member = type.members[i];
      CdrValue& value = out.items[i];
      value.type = member.type;
      // The check fires only when the delimited region is used up exactly; every later member is
      // then marked absent.
      if (m_version == 2 && type.extensibility == CdrExtensibility::Appendable && m_pos == m_end) {
        // A shorter (older) version of the type: the rest are missing.
        value.present = false;
        continue;
      }
      if (member.optional) {
        // In XCDR2 an optional member is preceded by a one-byte presence flag, which must be 0 or
        // 1.
        if (m_version == 2) {
          uint8_t flag;
          if (!ReadU8(flag) || flag > 1) return false;
          if (flag == 0) {
            value.present = false;
            continue;
          }
        } else {
          // In XCDR1 an optional member carries a parameter header. A length of zero means absent.
          // The id in the header is not compared with the member's id.
          uint16_t pid, length;
          if (!ReadU16(pid) || !ReadU16(length)) return false;
          size_t size = length;
          if ((pid & 0x3fff) == kPidExtended) {
            uint32_t id, length32;
            if (!ReadU32(id) || !ReadU32(length32)) return false;
            size = length32;
          }
          if (size == 0) {
            value.present = false;
            continue;
          }
          if (!Within(size, [&]() { return Member(member, value, keep); })) return false;
          continue;
        }
      }
      if (!Member(member, value, keep)) return false;
    }
    return true;
  };

  // An appendable struct in XCDR2 starts with a 4-byte size, which bounds its members.
  if (m_version == 2 && type.extensibility == CdrExtensibility::Appendable) {
    uint32_t size;
    if (!ReadU32(size)) return false;
    return Within(size, members);  // bytes after the known members are skipped
  }
  // Final structs, and appendable structs in XCDR1, are plain member sequences.
  return members();
}

// A 4-byte size bounds a run of member headers. Every member starts absent, and each header whose
// id matches fills that member. Headers with unknown ids are skipped.
bool CdrDecoder::StructMutable(const CdrType& type, CdrValue& out, bool keep) {
  uint32_t size;
  if (!ReadU32(size)) return false;
  out.items.resize(type.members.size());
  for (size_t i = 0; i < type.members.size(); ++i) {
    out.items[i].type = type.members[i].type;
    out.items[i].present = false;
  }
  return Within(size, [&]() {
    while (m_pos < m_end) {
      uint32_t header;
      if (!ReadU32(header)) return false;
      // Bits 28 to 30 give the length code and the low 28 bits give the id; bit 31 is not
      // examined.
      const uint32_t lc = (header >> 28) & 7u;
      const uint32_t id = header & 0x0fffffffu;
      size_t start = m_pos;
      uint64_t length;
      // Codes 0 to 3 mean 1, 2, 4 or 8 bytes follow, with no extra length word.
      if (lc < 4) {
        length = uint64_t(1) << lc;
      } else {
        uint32_t next;
        if (!ReadU32(next)) return false;
        switch (lc) {
          case 4: start = m_pos; length = next; break;
          // For codes 5 to 7, the extra word is also the member's own leading count, so reading
          // restarts at that word. For example, code 6 with next 3 covers 3*4+4 = 16 bytes: the
          // count followed by three 4-byte elements.
          case 5: start = m_pos - 4; length = uint64_t(next) + 4; break;
          case 6: start = m_pos - 4; length = uint64_t(next) * 4 + 4; break;
          default: start = m_pos - 4; length = uint64_t(next) * 8 + 4; break;
        }
      }
      // The length is computed in 64 bits, so next*8 cannot wrap before it is compared with the
      // remaining bytes.
      if (length > m_end - start) return false;
      m_pos = start;
      // If ids repeat among the members, the last match is taken.
      size_t index = type.members.size();
      for (size_t i = 0; i < type.members.size(); ++i)
        if (type.members[i].id == id) index = i;
      if (index == type.members.size()) {
        m_pos = start + static_cast<size_t>(length);  // a member this version does not know
        continue;
      }
      CdrValue& value = out.items[index];
      // Resetting the value lets a repeated member header replace the earlier value instead of
      // adding to it.
      value = CdrValue();
      if (!Within(static_cast<size_t>(length), [&]() { return Member(type.members[index], value, keep); }))
        return false;
    }
    return true;
  });
}

// XCDR1 parameter list. Each entry has a 16-bit id, masked to 14 bits, and a 16-bit length; the
// extended id switches to a 32-bit id and a 32-bit length. The list ends at the list-end id or at
// m_end.
bool CdrDecoder::StructParameterList(const CdrType& type, CdrValue& out, bool keep) {
  out.items.resize(type.members.size());
  for (size_t i = 0; i < type.members.size(); ++i) {
    out.items[i].type = type.members[i].type;
    out.items[i].present = false;
  }
  while (m_pos < m_end) {
    uint16_t pid, shortLength;
    if (!ReadU16(pid) || !ReadU16(shortLength)) return false;
    uint32_t id = pid & 0x3fffu;
    size_t length = shortLength;
    // The list-end id stops decoding here. Any bytes after it are not read.
    if (id == kPidListEnd) break;
    if (id == kPidExtended) {
      uint32_t longId, longLength;
      if (!ReadU32(longId) || !ReadU32(longLength)) return false;
      id = longId & 0x0fffffffu;
      length = longLength;
    }
    if (length > m_end - m_pos) return false;
    size_t index = type.members.size();
    for (size_t i = 0; i < type.members.size(); ++i)
      if (type.members[i].id == id) index = i;
    if (index == type.members.size()) {
      m_pos += length;
    } else {
      CdrValue& value = out.items[index];
      value = CdrValue();
      if (!Within(length, [&]() { return Member(type.members[index], value, keep); })) return false;
    }
    // Each parameter is padded to 4 bytes. A last parameter whose padding would run past the end
    // is accepted only when it ends exactly at m_end.
    if (!Align(4) && m_pos != m_end) return false;
  }
  return true;
}

// In XCDR2, a non-final union is wrapped in a 4-byte size. A mutable union also has a member
// header before the discriminator and another before the branch.
bool CdrDecoder::Union(const CdrType& type, CdrValue& out, bool keep) {
  auto body = [&]() {
    if (type.extensibility == CdrExtensibility::Mutable && m_version == 2) {
      // Discriminator and branch each come with a member header.
      uint32_t header;
      if (!ReadU32(header)) return false;
      if (((header >> 28) & 7u) >= 4) {
        uint32_t next;
        // The extra length word is read and discarded, and the header's id is not checked.
        if (!ReadU32(next)) return false;
      }
    }
    CdrValue disc;
    // The discriminator is read directly, so it is not counted against the depth or value limits.
    if (!Primitive(*type.discriminator, disc)) return false;
    out.bits = disc.bits;
    // The discriminator is matched as a signed 64-bit value. The first member listing it wins;
    // failing that, the first default member. With no match, branch is -1 and there is no item,
    // which still counts as success.
    const int64_t label = static_cast<int64_t>(disc.bits);
    int chosen = -1;
    for (size_t i = 0; i < type.members.size() && chosen < 0; ++i)
      for (int32_t l : type.members[i].labels)
        if (l == label) chosen = static_cast<int>(i);
    for (size_t i = 0; i < type.members.size() && chosen < 0; ++i)
      if (type.members[i].isDefault) chosen = static_cast<int>(i);
    out.branch = chosen;
    if (chosen < 0) return true;
    if (type.extensibility == CdrExtensibility::Mutable && m_version == 2) {
      // A mutable union whose region ends after the discriminator has no branch.
      if (m_pos == m_end) {
        out.branch = -1;
        return true;
      }
      uint32_t header;
      if (!ReadU32(header)) return false;
      if (((header >> 28) & 7u) >= 4) {
        uint32_t next;
        if (!ReadU32(next)) return false;
        // For length codes 5 and above, the reader steps back so the member reads the length word
        // as its own count; with code 4 the word stays consumed.
        if (((header >> 28) & 7u) >= 5) m_pos -= 4;
      }
    }
    out.items.resize(1);
    return Member(type.members[static_cast<size_t>(chosen)], out.items[0], keep);
  };
  if (m_version == 2 && type.extensibility != CdrExtensibility::Final) {
    uint32_t size;
    if (!ReadU32(size)) return false;
    return Within(size, body);
  }
  return body();
}

// out.count records the full count, while at most kKeptElements items are stored when keep is set
// and none otherwise. Primitive elements are aligned once and bounded by dividing the remaining
// bytes by their size. The unstored primitive elements are skipped by arithmetic. For example,
// 5000 Int32 values store 1000 items and skip 16000 bytes.
bool CdrDecoder::Collection(const CdrType& type, uint64_t count, CdrValue& out, bool keep) {
  const CdrType& element = *type.element;
  out.count = count;
  const uint64_t kept = keep ? (count < kKeptElements ? count : kKeptElements) : 0;
  if (element.IsPrimitive()) {
    const uint64_t size = element.PrimitiveSize();
    if (count > 0 && !Align(element.kind == CdrKind::Float128 ? 8 : size)) return false;
    if (count > (m_end - m_pos) / size) return false;
    out.items.resize(static_cast<size_t>(kept));
    for (uint64_t i = 0; i < kept; ++i)
      if (!Value(element, out.items[static_cast<size_t>(i)], true)) return false;
    m_pos += static_cast<size_t>((count - kept) * size);
    return true;
  }
  out.items.resize(static_cast<size_t>(kept));
  for (uint64_t i = 0; i < kept; ++i)
    if (!Value(element, out.items[static_cast<size_t>(i)], true)) return false;
  // Elements past the kept ones are decoded into scratch with keep false, so they are validated
  // and counted but none of their nested elements are stored.
  CdrValue scratch;
  for (uint64_t i = kept; i < count; ++i) {
    const size_t before = m_pos;
    scratch = CdrValue();
    if (!Value(element, scratch, false)) return false;
    // Without this, a huge count of zero-byte elements would loop until the value limit.
    if (m_pos == before) break;  // elements of an empty type take no bytes
  }
  return true;
}

bool CdrDecoder::Sequence(const CdrType& type, CdrValue& out, bool keep) {
  auto body = [&]() {
    uint32_t count;
    if (!ReadU32(count)) return false;
    // A bound of 0 means unbounded.
    if (type.bound != 0 && count > type.bound) return false;
    return Collection(type, count, out, keep);
  };
  // In XCDR2, sequences of non-primitive elements carry a 4-byte size before the count.
  if (m_version == 2 && !type.element->IsPrimitive()) {
    uint32_t size;
    if (!ReadU32(size)) return false;
    return Within(size, body);
  }
  return body();
}

bool CdrDecoder::Array(const CdrType& type, CdrValue& out, bool keep) {
  // Arrays have no count in the data; their length comes from the type.
  if (m_version == 2 && !type.element->IsPrimitive()) {
    uint32_t size;
    if (!ReadU32(size)) return false;
    return Within(size, [&]() { return Collection(type, type.ArrayLength(), out, keep); });
  }
  return Collection(type, type.ArrayLength(), out, keep);
}

}  // namespace vaduzedi
