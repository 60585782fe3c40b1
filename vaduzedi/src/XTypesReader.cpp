/*
 * Parses XCDR2 little-endian TypeInformation and TypeMapping bytes into XTypeId and XTypeObject
 * descriptions. A reader is a cursor m_pos over a borrowed byte buffer bounded by m_end, and every
 * primitive read fails rather than pass m_end. Each delimited section is entered by narrowing
 * m_end to the section's end, parsed, then left by restoring the outer limit and jumping m_pos to
 * that end, so trailing fields the code does not read are skipped. The intended order is
 * ReadTypeInformation for the complete type's hash, ReadTypeMapping to index complete type objects
 * by hash, then ReadTypeObject on one indexed range. Malformed input returns false and may leave
 * outputs partly filled.
 */
#include "XTypesReader.h"

#include <cstring>

namespace vaduzedi {

namespace {

// Bounds the recursion in TypeId through nested plain collection elements.
constexpr int kMaxIdDepth = 32;
// Upper bound on the number of type pairs ReadTypeMapping accepts.
constexpr uint32_t kMaxItems = 1u << 20;

// XTypes kinds (the values Cyclone uses).
constexpr uint8_t TK_CHAR16 = 0x11;
constexpr uint8_t TI_STRING8_SMALL = 0x70;
constexpr uint8_t TI_STRING8_LARGE = 0x71;
constexpr uint8_t TI_STRING16_SMALL = 0x72;
constexpr uint8_t TI_STRING16_LARGE = 0x73;
constexpr uint8_t TI_PLAIN_SEQUENCE_SMALL = 0x80;
constexpr uint8_t TI_PLAIN_SEQUENCE_LARGE = 0x81;
constexpr uint8_t TI_PLAIN_ARRAY_SMALL = 0x90;
constexpr uint8_t TI_PLAIN_ARRAY_LARGE = 0x91;
constexpr uint8_t TI_PLAIN_MAP_SMALL = 0xa0;
constexpr uint8_t TI_PLAIN_MAP_LARGE = 0xa1;
constexpr uint8_t TI_STRONGLY_CONNECTED_COMPONENT = 0xb0;
constexpr uint8_t EK_MINIMAL = 0xf1;
constexpr uint8_t EK_COMPLETE = 0xf2;
constexpr uint8_t TK_ALIAS = 0x30;
constexpr uint8_t TK_ENUM = 0x40;
constexpr uint8_t TK_BITMASK = 0x41;
constexpr uint8_t TK_STRUCTURE = 0x51;
constexpr uint8_t TK_UNION = 0x52;
constexpr uint8_t TK_SEQUENCE = 0x60;
constexpr uint8_t TK_ARRAY = 0x61;
constexpr uint32_t kTypeInformationComplete = 0x1002;

}  // namespace

bool XTypesReader::Align(size_t n) {
  // Alignment is measured from the start of the whole buffer, because m_pos is an absolute offset
  // even when a reader begins mid-buffer; e.g. m_pos 5, n 4 gives pad (4-1)%4 = 3, so the next
  // read starts at 8, while m_pos 8 gives pad 0.
  const size_t pad = (n - m_pos % n) % n;
  return Skip(pad);
}

bool XTypesReader::Skip(size_t n) {
  // Compares against the remaining count rather than computing m_pos + n, so a huge n cannot wrap
  // around; this relies on m_pos never exceeding m_end.
  if (n > m_end - m_pos) return false;
  m_pos += n;
  return true;
}

bool XTypesReader::U8(uint8_t& v) {
  if (m_pos >= m_end) return false;
  v = m_data[m_pos++];
  return true;
}

bool XTypesReader::U16(uint16_t& v) {
  if (!Align(2) || m_end - m_pos < 2) return false;
  // Little-endian: bytes 0x34 0x12 give 0x1234.
  v = static_cast<uint16_t>(m_data[m_pos] | m_data[m_pos + 1] << 8);
  m_pos += 2;
  return true;
}

bool XTypesReader::U32(uint32_t& v) {
  if (!Align(4) || m_end - m_pos < 4) return false;
  v = static_cast<uint32_t>(m_data[m_pos]) | static_cast<uint32_t>(m_data[m_pos + 1]) << 8 |
      static_cast<uint32_t>(m_data[m_pos + 2]) << 16 | static_cast<uint32_t>(m_data[m_pos + 3]) << 24;
  m_pos += 4;
  return true;
}

bool XTypesReader::String(std::string& out) {
  uint32_t length;
  // The length counts the terminating NUL, so it is at least 1 and at most 257, which is 256
  // characters.
  if (!U32(length) || length == 0 || length > 257 || length > m_end - m_pos) return false;
  const char* chars = reinterpret_cast<const char*>(m_data + m_pos);
  // Rejects a missing terminator and any embedded NUL, so the stored string holds exactly length -
  // 1 characters.
  if (chars[length - 1] != '\0' || std::memchr(chars, '\0', length - 1) != nullptr) return false;
  out.assign(chars, length - 1);
  m_pos += length;
  return true;
}

bool XTypesReader::Delimited(size_t& end) {
  uint32_t size;
  // The body size is checked against the current limit, so a nested section can never end past its
  // enclosing one.
  if (!U32(size) || size > m_end - m_pos) return false;
  end = m_pos + size;
  return true;
}

bool XTypesReader::SkipDelimited() {
  size_t end;
  if (!Delimited(end)) return false;
  m_pos = end;
  return true;
}

bool XTypesReader::OptionalSkip() {
  uint8_t present;
  // A presence byte other than 0 or 1 is treated as malformed; when it is 1 a delimited value
  // follows and is skipped unread.
  if (!U8(present) || present > 1) return false;
  return present == 0 || SkipDelimited();
}

bool XTypesReader::CollectionHeader() {
  uint8_t equivalenceKind;
  uint16_t elementFlags;
  // Both header fields are read only to advance the cursor and are discarded.
  return U8(equivalenceKind) && U16(elementFlags);
}

bool XTypesReader::TypeId(XTypeId& out, int depth) {
  // Depth grows by one per element or map key level, so more than 32 nested levels fail.
  if (depth > kMaxIdDepth) return false;
  if (!U8(out.kind)) return false;
  const uint8_t k = out.kind;
  // Every kind up to TK_CHAR16 is a primitive with no payload, so only out.kind is set.
  if (k <= TK_CHAR16) return true;  // primitives (and TK_NONE): no data
  switch (k) {
    // Small strings carry a one-byte bound, large ones a four-byte bound.
    case TI_STRING8_SMALL:
    case TI_STRING16_SMALL: {
      uint8_t b;
      if (!U8(b)) return false;
      out.bound = b;
      return true;
    }
    case TI_STRING8_LARGE:
    case TI_STRING16_LARGE:
      return U32(out.bound);
    case TI_PLAIN_SEQUENCE_SMALL:
    case TI_PLAIN_SEQUENCE_LARGE: {
      if (!CollectionHeader()) return false;
      if (k == TI_PLAIN_SEQUENCE_SMALL) {
        uint8_t b;
        if (!U8(b)) return false;
        out.bound = b;
      } else if (!U32(out.bound)) {
        return false;
      }
      out.element = std::make_shared<XTypeId>();
      return TypeId(*out.element, depth + 1);
    }
    case TI_PLAIN_ARRAY_SMALL:
    case TI_PLAIN_ARRAY_LARGE: {
      if (!CollectionHeader()) return false;
      uint32_t count;
      // Each dimension takes at least one byte, so a count larger than the remaining bytes cannot
      // be valid and is rejected before the loop.
      if (!U32(count) || count > m_end - m_pos) return false;
      for (uint32_t i = 0; i < count; ++i) {
        uint32_t d;
        if (k == TI_PLAIN_ARRAY_SMALL) {
          uint8_t b;
          if (!U8(b)) return false;
          d = b;
        } else if (!U32(d)) {
          return false;
        }
        out.dimensions.push_back(d);
      }
      out.element = std::make_shared<XTypeId>();
      return TypeId(*out.element, depth + 1);
    }
    case TI_PLAIN_MAP_SMALL:
    case TI_PLAIN_MAP_LARGE: {
      // Read to keep the position right; maps cannot be decoded.
      if (!CollectionHeader()) return false;
      uint32_t bound;
      if (k == TI_PLAIN_MAP_SMALL) {
        uint8_t b;
        if (!U8(b)) return false;
      } else if (!U32(bound)) {
        return false;
      }
      // The map's element and key are parsed into locals and dropped, so the caller sees only the
      // map kind with no element.
      XTypeId element, key;
      uint16_t keyFlags;
      return TypeId(element, depth + 1) && U16(keyFlags) && TypeId(key, depth + 1);
    }
    case TI_STRONGLY_CONNECTED_COMPONENT:
      // A strongly connected component identifier is skipped as one delimited block and leaves
      // only the kind set.
      return SkipDelimited();
    case EK_MINIMAL:
    case EK_COMPLETE:
      // The hash is a fixed 14 bytes copied unaligned straight after the kind byte.
      if (m_end - m_pos < 14) return false;
      out.hash.assign(reinterpret_cast<const char*>(m_data + m_pos), 14);
      m_pos += 14;
      return true;
    default:
      return false;
  }
}

bool XTypesReader::TypeDetail(std::string* name) {
  std::string ignored;
  // With a null name the type name is still parsed for validation but written to a local and
  // dropped.
  return OptionalSkip() && OptionalSkip() && String(name ? *name : ignored);
}

// Unlike TypeDetail the name comes first, followed by the two optional delimited values.
bool XTypesReader::MemberDetail(std::string& name) { return String(name) && OptionalSkip() && OptionalSkip(); }

bool XTypesReader::ReadTypeInformation(const std::vector<uint8_t>& bytes, XTypeId& complete) {
  XTypesReader r(bytes.data(), 0, bytes.size());
  size_t end;
  // The outer DHEADER bounds the whole TypeInformation; members are then walked one by one until
  // its end.
  if (!r.Delimited(end)) return false;
  r.m_end = end;
  while (r.m_pos < r.m_end) {
    uint32_t header;
    if (!r.U32(header)) return false;
    // Bits 28 to 30 are the length code and the low 28 bits the member id; bit 31 is ignored.
    const uint32_t lc = (header >> 28) & 7u;
    const uint32_t id = header & 0x0fffffffu;
    size_t start = r.m_pos;
    uint64_t length;
    if (lc < 4) {
      // Codes 0 to 3 are fixed sizes of 1, 2, 4 or 8 bytes and the member starts right after the
      // header.
      length = uint64_t(1) << lc;
    } else {
      uint32_t next;
      if (!r.U32(next)) return false;
      start = lc == 4 ? r.m_pos : r.m_pos - 4;
      // For codes 5 to 7 the extra word is both a count and the first word of the member, so the
      // member starts at that word; e.g. code 6 with next 3 gives 3*4+4 = 16 bytes from the word
      // itself.
      length = lc == 4 ? next : lc == 5 ? uint64_t(next) + 4 : lc == 6 ? uint64_t(next) * 4 + 4 : uint64_t(next) * 8 + 4;
    }
    // Rejects a member reaching past the TypeInformation body before any of it is read.
    if (length > r.m_end - start) return false;
    const size_t memberEnd = start + static_cast<size_t>(length);
    if (id == kTypeInformationComplete) {
      // TypeIdentifierWithDependencies { TypeIdentifierWithSize { TypeIdentifier, size }, ... }
      XTypesReader m(bytes.data(), start, memberEnd);
      size_t withDeps, withSize;
      if (!m.Delimited(withDeps)) return false;
      m.m_end = withDeps;
      if (!m.Delimited(withSize)) return false;
      m.m_end = withSize;
      // Succeeds only when the identifier is a complete hash, the form ReadTypeMapping indexes.
      return m.TypeId(complete, 0) && complete.kind == EK_COMPLETE;
    }
    // Members with other ids are skipped whole, using the length from their header.
    r.m_pos = memberEnd;
  }
  // Reached when no complete member exists.
  return false;
}

bool XTypesReader::ReadTypeMapping(const std::vector<uint8_t>& bytes,
                                   std::map<std::string, std::pair<size_t, size_t>>& objects) {
  XTypesReader r(bytes.data(), 0, bytes.size());
  // The first delimited block holds the minimal pairs, which are not needed.
  if (!r.SkipDelimited()) return false;  // the minimal pairs
  size_t end;
  if (!r.Delimited(end)) return false;
  r.m_end = end;
  uint32_t count;
  // The count is limited before the loop so a corrupt value cannot start a loop of billions of
  // iterations.
  if (!r.U32(count) || count > kMaxItems) return false;
  for (uint32_t i = 0; i < count; ++i) {
    XTypeId id;
    if (!r.TypeId(id, 0)) return false;
    size_t objectEnd;
    if (!r.Delimited(objectEnd)) return false;  // TypeObject is an appendable union
    // The range starts after the TypeObject's DHEADER, at its equivalence byte, which
    // ReadTypeObject expects; a repeated hash keeps the last range seen.
    if (id.kind == EK_COMPLETE) objects[id.hash] = {r.m_pos, objectEnd};
    r.m_pos = objectEnd;
  }
  // The complete-to-minimal pairs end the mapping.
  r.m_pos = end;
  r.m_end = bytes.size();
  // The trailing block must end exactly at the end of the buffer, so extra bytes make the mapping
  // invalid.
  return r.SkipDelimited() && r.m_pos == bytes.size();
}

bool XTypesReader::ReadTypeObject(const std::vector<uint8_t>& bytes, std::pair<size_t, size_t> range,
                                  XTypeObject& out) {
  // Ranges are checked again here because the caller supplies them.
  if (range.first > range.second || range.second > bytes.size()) return false;
  XTypesReader r(bytes.data(), range.first, range.second);
  uint8_t equivalence;
  // Only complete type objects are decoded; the kind byte then selects the parser.
  if (!r.U8(equivalence) || equivalence != EK_COMPLETE) return false;
  if (!r.U8(out.kind)) return false;
  switch (out.kind) {
    case TK_STRUCTURE: return r.Struct(out);
    case TK_UNION: return r.Union(out);
    case TK_ENUM: return r.Enum(out);
    case TK_BITMASK: return r.Bitmask(out);
    case TK_ALIAS: return r.Alias(out);
    case TK_SEQUENCE: return r.Sequence(out);
    case TK_ARRAY: return r.Array(out);
    default: return false;
  }
}

bool XTypesReader::Struct(XTypeObject& out) {
  if (!U16(out.flags)) return false;
  size_t headerEnd;
  if (!Delimited(headerEnd)) return false;
  {
    const size_t outer = m_end;
    m_end = headerEnd;
    // The header holds the base type, if any, and the type name.
    const bool ok = TypeId(out.related, 0) && TypeDetail(&out.name);
    m_end = outer;
    if (!ok) return false;
    // Jumps past any header fields after the name.
    m_pos = headerEnd;
  }
  size_t seqEnd;
  if (!Delimited(seqEnd)) return false;
  const size_t outer = m_end;
  m_end = seqEnd;
  uint32_t count;
  // Each member occupies at least one byte, so a larger count cannot be valid.
  if (!U32(count) || count > m_end - m_pos) return false;
  for (uint32_t i = 0; i < count; ++i) {
    size_t memberEnd;
    // Each member is its own delimited block, so fields after the name are skipped by the jump to
    // memberEnd.
    if (!Delimited(memberEnd)) return false;
    const size_t seq = m_end;
    m_end = memberEnd;
    XMember member;
    if (!U32(member.id) || !U16(member.flags) || !TypeId(member.type, 0) || !MemberDetail(member.name)) return false;
    m_end = seq;
    m_pos = memberEnd;
    out.members.push_back(std::move(member));
  }
  m_end = outer;
  m_pos = seqEnd;
  return true;
}

bool XTypesReader::Union(XTypeObject& out) {
  if (!U16(out.flags)) return false;
  size_t headerEnd;
  if (!Delimited(headerEnd)) return false;
  const size_t outer = m_end;
  m_end = headerEnd;
  if (!TypeDetail(&out.name)) return false;
  m_end = outer;
  m_pos = headerEnd;
  size_t discEnd;
  if (!Delimited(discEnd)) return false;
  m_end = discEnd;
  uint16_t discFlags;
  // The discriminator type goes into out.related, followed by its flags field.
  if (!U16(discFlags) || !TypeId(out.related, 0)) return false;
  m_end = outer;
  m_pos = discEnd;
  size_t seqEnd;
  if (!Delimited(seqEnd)) return false;
  m_end = seqEnd;
  uint32_t count;
  if (!U32(count) || count > m_end - m_pos) return false;
  for (uint32_t i = 0; i < count; ++i) {
    size_t memberEnd;
    if (!Delimited(memberEnd)) return false;
    const size_t seq = m_end;
    m_end = memberEnd;
    XMember member;
    uint32_t labels;
    if (!U32(member.id) || !U16(member.flags) || !TypeId(member.type, 0) || !U32(labels) ||
        labels > (m_end - m_pos) / 4)
      return false;
    for (uint32_t l = 0; l < labels; ++l) {
      uint32_t v;
      if (!U32(v)) return false;
      // Labels are stored as signed, so 0xFFFFFFFF becomes -1.
      member.labels.push_back(static_cast<int32_t>(v));
    }
    if (!MemberDetail(member.name)) return false;
    m_end = seq;
    m_pos = memberEnd;
    out.members.push_back(std::move(member));
  }
  m_end = outer;
  m_pos = seqEnd;
  return true;
}

// Shared by Enum and Bitmask: a delimited header with the bit bound and the type name.
bool XTypesReader::EnumHeader(XTypeObject& out) {
  size_t headerEnd;
  if (!Delimited(headerEnd)) return false;
  const size_t outer = m_end;
  m_end = headerEnd;
  if (!U16(out.bitBound) || !TypeDetail(&out.name)) return false;
  m_end = outer;
  m_pos = headerEnd;
  return true;
}

bool XTypesReader::Enum(XTypeObject& out) {
  if (!U16(out.flags) || !EnumHeader(out)) return false;
  size_t seqEnd;
  if (!Delimited(seqEnd)) return false;
  const size_t outer = m_end;
  m_end = seqEnd;
  uint32_t count;
  if (!U32(count) || count > m_end - m_pos) return false;
  for (uint32_t i = 0; i < count; ++i) {
    size_t literalEnd, commonEnd;
    if (!Delimited(literalEnd)) return false;
    const size_t seq = m_end;
    m_end = literalEnd;
    // Each literal nests a second delimited block holding its value and flags, before the name.
    if (!Delimited(commonEnd)) return false;
    uint32_t value;
    uint16_t flags;
    {
      const size_t lit = m_end;
      m_end = commonEnd;
      if (!U32(value) || !U16(flags)) return false;
      m_end = lit;
      m_pos = commonEnd;
    }
    std::string name;
    if (!MemberDetail(name)) return false;
    // The value is reinterpreted as signed, then widened into the int64 literal.
    out.literals.emplace_back(static_cast<int32_t>(value), std::move(name));
    m_end = seq;
    m_pos = literalEnd;
  }
  m_end = outer;
  m_pos = seqEnd;
  return true;
}

bool XTypesReader::Bitmask(XTypeObject& out) {
  size_t end;
  // The whole body is delimited here, unlike Enum, so the limit set here bounds all later fields.
  if (!Delimited(end)) return false;  // CompleteBitmaskType is appendable
  const size_t outer = m_end;
  m_end = end;
  if (!U16(out.flags) || !EnumHeader(out)) return false;
  size_t seqEnd;
  if (!Delimited(seqEnd)) return false;
  m_end = seqEnd;
  uint32_t count;
  if (!U32(count) || count > m_end - m_pos) return false;
  for (uint32_t i = 0; i < count; ++i) {
    size_t flagEnd;
    if (!Delimited(flagEnd)) return false;
    const size_t seq = m_end;
    m_end = flagEnd;
    uint16_t position, flags;
    std::string name;
    if (!U16(position) || !U16(flags) || !MemberDetail(name)) return false;
    // Bitmask literals record the bit position, not a value.
    out.literals.emplace_back(position, std::move(name));
    m_end = seq;
    m_pos = flagEnd;
  }
  m_end = outer;
  m_pos = end;
  return true;
}

bool XTypesReader::Alias(XTypeObject& out) {
  // The delimited header is skipped without reading the alias name.
  if (!U16(out.flags) || !SkipDelimited()) return false;  // flags, header
  size_t bodyEnd;
  if (!Delimited(bodyEnd)) return false;
  m_end = bodyEnd;
  uint16_t relatedFlags;
  return U16(relatedFlags) && TypeId(out.related, 0);
}

// Shared by Sequence and Array: a delimited element descriptor with flags and the element's
// identifier.
bool XTypesReader::Element(XTypeId& out) {
  size_t end;
  if (!Delimited(end)) return false;
  const size_t outer = m_end;
  m_end = end;
  uint16_t flags;
  if (!U16(flags) || !TypeId(out, 0)) return false;
  m_end = outer;
  m_pos = end;
  return true;
}

bool XTypesReader::Sequence(XTypeObject& out) {
  if (!U16(out.flags)) return false;
  size_t headerEnd;
  if (!Delimited(headerEnd)) return false;
  const size_t outer = m_end;
  m_end = headerEnd;
  // Only the bound is taken from the header; the rest is skipped by the jump to headerEnd.
  if (!U32(out.bound)) return false;
  m_end = outer;
  m_pos = headerEnd;
  return Element(out.related);
}

bool XTypesReader::Array(XTypeObject& out) {
  size_t end;
  if (!Delimited(end)) return false;  // CompleteArrayType is appendable
  m_end = end;
  if (!U16(out.flags)) return false;
  size_t headerEnd;
  if (!Delimited(headerEnd)) return false;
  const size_t outer = m_end;
  m_end = headerEnd;
  uint32_t count;
  // Each dimension is 4 bytes, so the count cannot exceed the remaining bytes / 4.
  if (!U32(count) || count > (m_end - m_pos) / 4) return false;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t d;
    if (!U32(d)) return false;
    out.dimensions.push_back(d);
  }
  m_end = outer;
  m_pos = headerEnd;
  return Element(out.related);
}

}  // namespace vaduzedi
