/*
 * Parses, builds and formats meta strings. Parse splits the text at exactly three semicolons,
 * checks the type name and keyed flag, and hex-decodes the two byte fields. FromDescriptor copies
 * the same four parts from a generated topic descriptor. Format writes them back with lowercase
 * hex, so a parsed string formats to the same text apart from hex case.
 */
#include "MetaString.h"

#include <cstring>

#include <dds/dds.h>

namespace vaduzedi {

namespace {

// Maps one hex digit of either case to 0..15, and anything else to -1 so that the caller can
// reject it.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Empty and odd-length fields are refused, so both byte fields must hold at least one byte; e.g.
// "0aFF" gives {0x0a, 0xff}.
bool DecodeHex(const char* begin, const char* end, std::vector<uint8_t>& out) {
  size_t n = static_cast<size_t>(end - begin);
  if (n == 0 || n % 2 != 0) return false;
  out.resize(n / 2);
  for (size_t i = 0; i < n / 2; ++i) {
    int hi = HexDigit(begin[2 * i]);
    int lo = HexDigit(begin[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    out[i] = static_cast<uint8_t>(hi << 4 | lo);
  }
  return true;
}

void EncodeHex(const std::vector<uint8_t>& bytes, std::string& out) {
  static const char digits[] = "0123456789abcdef";
  for (uint8_t b : bytes) {
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
}

}  // namespace

MetaString::MetaString(std::string typeName, bool keyed, std::vector<uint8_t> typeInformation,
                       std::vector<uint8_t> typeMapping)
    : m_typeName(std::move(typeName)),
      m_keyed(keyed),
      m_typeInformation(std::move(typeInformation)),
      m_typeMapping(std::move(typeMapping)) {}

std::optional<MetaString> MetaString::Parse(const char* text) {
  if (text == nullptr) return std::nullopt;
  // strnlen stops after kMaxLength + 1 bytes, so an over-long text is refused without scanning all
  // of it.
  size_t length = strnlen(text, kMaxLength + 1);
  if (length > kMaxLength) return std::nullopt;
  const char* end = text + length;

  const char* fields[4];
  const char* fieldEnds[4];
  const char* p = text;
  // The first three fields must end in ';' and the last must have none, so the type name can hold
  // no ';'; e.g. "Foo;1;0a0b;0c" gives Foo, keyed, {0x0a, 0x0b} and {0x0c}.
  for (int i = 0; i < 4; ++i) {
    fields[i] = p;
    const char* sep = static_cast<const char*>(memchr(p, ';', static_cast<size_t>(end - p)));
    if (i < 3) {
      if (sep == nullptr) return std::nullopt;
      fieldEnds[i] = sep;
      p = sep + 1;
    } else {
      if (sep != nullptr) return std::nullopt;
      fieldEnds[i] = end;
    }
  }

  MetaString meta;
  meta.m_typeName.assign(fields[0], fieldEnds[0]);
  // The name must be 1 to 255 bytes long with no control byte below 0x20.
  if (meta.m_typeName.empty() || meta.m_typeName.size() > 255) return std::nullopt;
  for (char c : meta.m_typeName)
    if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;

  if (fieldEnds[1] - fields[1] != 1 || (fields[1][0] != '0' && fields[1][0] != '1')) return std::nullopt;
  meta.m_keyed = fields[1][0] == '1';

  if (!DecodeHex(fields[2], fieldEnds[2], meta.m_typeInformation)) return std::nullopt;
  if (!DecodeHex(fields[3], fieldEnds[3], meta.m_typeMapping)) return std::nullopt;
  return meta;
}

std::optional<MetaString> MetaString::FromDescriptor(const dds_topic_descriptor* descriptor) {
  if (descriptor == nullptr || descriptor->m_typename == nullptr ||
      descriptor->type_information.data == nullptr || descriptor->type_information.sz == 0 ||
      descriptor->type_mapping.data == nullptr || descriptor->type_mapping.sz == 0)
    return std::nullopt;
  const uint8_t* ti = descriptor->type_information.data;
  const uint8_t* tm = descriptor->type_mapping.data;
  // A descriptor with at least one key gives a keyed type; both byte blocks are copied into the
  // meta string.
  return MetaString(descriptor->m_typename, descriptor->m_nkeys > 0,
                    std::vector<uint8_t>(ti, ti + descriptor->type_information.sz),
                    std::vector<uint8_t>(tm, tm + descriptor->type_mapping.sz));
}

std::string MetaString::Format() const {
  std::string out;
  // Exact size: the name, three separators plus the keyed digit, and two hex digits per byte.
  out.reserve(m_typeName.size() + 4 + 2 * (m_typeInformation.size() + m_typeMapping.size()));
  out += m_typeName;
  out += m_keyed ? ";1;" : ";0;";
  EncodeHex(m_typeInformation, out);
  out += ';';
  EncodeHex(m_typeMapping, out);
  return out;
}

}  // namespace vaduzedi
