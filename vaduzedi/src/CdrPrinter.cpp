/*
 * Renders a decoded value tree as indented text and passes it through a caller-supplied sink.
 * Print starts from the root's members, and Members, Line and Elements then call each other down
 * the type tree. Line decides whether a value is shown as one scalar, as an item count followed by
 * elements, or as a header followed by members. All text goes through Emit, which buffers it,
 * flushes at kFlushSize and cuts at kMaxText. The shared flags m_stopped and m_cut are checked at
 * each step, so rendering stops as soon as the sink refuses or the bound is reached.
 */
#include "CdrPrinter.h"

#include <charconv>
#include <cstdio>

namespace vaduzedi {

namespace {

constexpr size_t kFlushSize = 8192;

// Quotes text, escaping what is not printable UTF-8.
std::string Quote(const std::string& text, char quote) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back(quote);
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  char hex[8];
  for (size_t i = 0; i < n;) {
    const unsigned char c = s[i];
    // Only the backslash and the chosen quote are escaped, so inside '…' a double quote passes
    // unchanged and inside "…" a single quote passes unchanged.
    if (c == '\\' || c == static_cast<unsigned char>(quote)) {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
      ++i;
    } else if (c == '\n') {
      out += "\\n";
      ++i;
    } else if (c == '\t') {
      out += "\\t";
      ++i;
    } else if (c == '\r') {
      out += "\\r";
      ++i;
    } else if (c < 0x20 || c == 0x7f) {
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
      ++i;
    } else if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
    } else {
      // A valid UTF-8 sequence is copied, anything else escaped byte by byte.
      size_t len = c >= 0xF0 && c < 0xF5 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
      // A sequence that would run past the end of the text counts as invalid, so a truncated
      // character is escaped byte by byte.
      bool valid = len != 0 && i + len <= n;
      for (size_t k = 1; valid && k < len; ++k) valid = (s[i + k] & 0xC0) == 0x80;
      if (valid && len == 3) {
        // Rejects overlong forms and UTF-16 surrogates: E2 82 AC gives 0x20AC and is copied, while
        // ED A0 80 gives 0xD800 and becomes \xed followed by two more escaped bytes.
        const unsigned cp = (c & 0x0Fu) << 12 | (s[i + 1] & 0x3Fu) << 6 | (s[i + 2] & 0x3Fu);
        valid = cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF);
      } else if (valid && len == 4) {
        const unsigned cp = (c & 0x07u) << 18 | (s[i + 1] & 0x3Fu) << 12 | (s[i + 2] & 0x3Fu) << 6 | (s[i + 3] & 0x3Fu);
        valid = cp >= 0x10000 && cp <= 0x10FFFF;
      }
      if (valid) {
        out.append(text, i, len);
        i += len;
      } else {
        std::snprintf(hex, sizeof hex, "\\x%02x", c);
        out += hex;
        ++i;
      }
    }
  }
  out.push_back(quote);
  return out;
}

std::string Real(double v) {
  char buf[64];
  // to_chars without a format gives the shortest text that reads back to the same double.
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

std::string RealF(float v) {
  char buf[64];
  // The float overload keeps the shortest float form, so 0.1f prints as 0.1 and not with the
  // digits of its double widening.
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

std::string EnumText(const CdrType& type, int64_t value) {
  // The first literal with a matching value wins; an unknown value such as 5 prints as "5 (no
  // label)".
  for (const auto& l : type.literals)
    if (l.first == value) return l.second;
  return std::to_string(value) + " (no label)";
}

std::string BitmaskText(const CdrType& type, uint64_t value) {
  if (value == 0) return "0";
  std::string out;
  uint64_t rest = value;
  for (const auto& l : type.literals) {
    // Literals hold bit positions: value 5 with literals {0:A, 2:C} prints "A | C", and value 9
    // with only {0:A} prints "A | 0x8".
    const uint64_t bit = uint64_t(1) << l.first;
    if (value & bit) {
      if (!out.empty()) out += " | ";
      out += l.second;
      rest &= ~bit;
    }
  }
  if (rest != 0) {
    char hex[24];
    std::snprintf(hex, sizeof hex, "0x%llx", static_cast<unsigned long long>(rest));
    if (!out.empty()) out += " | ";
    out += hex;
  }
  return out;
}

std::string Items(uint64_t count) { return count == 1 ? "(1 item)" : "(" + std::to_string(count) + " items)"; }

}  // namespace

CdrPrinter::CdrPrinter(Sink sink, void* context) : m_sink(sink), m_context(context) {}

bool CdrPrinter::Print(const CdrValue& root) {
  if (root.type != nullptr) Members(*root.type, root, 0);
  // The notice is appended to the buffer directly because Emit refuses everything once m_cut is
  // set; it is skipped when the sink has already stopped.
  if (m_cut && !m_stopped) {
    m_buffer += "... (text cut at " + std::to_string(kMaxText) + " bytes)\n";
  }
  Flush();
  // A cut text counts as failure even though everything up to the bound was delivered.
  return !m_stopped && !m_cut;
}

bool CdrPrinter::Nested(const CdrType& type, const CdrValue& value) {
  (void)value;
  // Only these four kinds recurse; every other kind, including strings, enums and bitmasks,
  // renders on its own line through Scalar.
  return type.kind == CdrKind::Struct || type.kind == CdrKind::Union || type.kind == CdrKind::Sequence ||
         type.kind == CdrKind::Array;
}

void CdrPrinter::Members(const CdrType& type, const CdrValue& value, int indent) {
  if (type.kind == CdrKind::Struct) {
    // Bounded by both counts, so a value with fewer items than the type has members prints only
    // the leading ones.
    for (size_t i = 0; i < type.members.size() && i < value.items.size() && !m_stopped && !m_cut; ++i)
      Line(indent, type.members[i].name, *type.members[i].type, value.items[i]);
  } else if (type.kind == CdrKind::Union) {
    // The discriminator has no value node of its own, so its bits are copied into a temporary
    // value to print it as "_d".
    CdrValue disc;
    disc.bits = value.bits;
    Line(indent, "_d", *type.discriminator, disc);
    // A branch of -1, or one outside the members, prints the discriminator alone.
    if (value.branch >= 0 && static_cast<size_t>(value.branch) < type.members.size() && !value.items.empty()) {
      const CdrMember& member = type.members[static_cast<size_t>(value.branch)];
      Line(indent, member.name, *member.type, value.items[0]);
    }
  } else {
    Elements(type, value, indent);
  }
}

void CdrPrinter::Line(int indent, const std::string& label, const CdrType& type, const CdrValue& value) {
  if (m_stopped || m_cut) return;
  // Each level indents by two spaces.
  std::string line(static_cast<size_t>(indent) * 2, ' ');
  line += label;
  line += ':';
  if (!value.present) {
    Emit(line + " (absent)\n");
    return;
  }
  if (!Nested(type, value)) {
    Emit(line + ' ' + Scalar(type, value) + '\n');
    return;
  }
  if (type.kind == CdrKind::Sequence || type.kind == CdrKind::Array) {
    Emit(line + ' ' + Items(value.count) + '\n');
    Elements(type, value, indent + 1);
  } else {
    Emit(line + '\n');
    Members(type, value, indent + 1);
  }
}

void CdrPrinter::Elements(const CdrType& type, const CdrValue& value, int indent) {
  for (size_t i = 0; i < value.items.size() && !m_stopped && !m_cut; ++i) {
    std::string label;
    if (type.kind == CdrKind::Array && type.dimensions.size() > 1) {
      // Row-major indices, the last dimension running fastest.
      uint64_t rest = i;
      std::string idx;
      for (size_t d = type.dimensions.size(); d-- > 0;) {
        idx = "[" + std::to_string(rest % type.dimensions[d]) + "]" + idx;
        rest /= type.dimensions[d];
      }
      label = idx;
    } else {
      label = "[" + std::to_string(i) + "]";
    }
    Line(indent, label, *type.element, value.items[i]);
  }
  // count includes the elements that items does not keep, so a sequence of 1500 with 1000 kept
  // ends with "... 500 more items".
  if (value.count > value.items.size() && !m_stopped && !m_cut) {
    const uint64_t more = value.count - value.items.size();
    Emit(std::string(static_cast<size_t>(indent) * 2, ' ') + "... " + std::to_string(more) +
         (more == 1 ? " more item\n" : " more items\n"));
  }
}

std::string CdrPrinter::Scalar(const CdrType& type, const CdrValue& value) const {
  char buf[48];
  switch (type.kind) {
    case CdrKind::Boolean: return value.bits ? "true" : "false";
    case CdrKind::Byte:
      std::snprintf(buf, sizeof buf, "0x%02x", static_cast<unsigned>(value.bits & 0xff));
      return buf;
    case CdrKind::Int8:
    case CdrKind::Int16:
    case CdrKind::Int32:
    // Signed values are stored sign-extended in bits, so reinterpreting them as int64_t restores
    // the negative values.
    case CdrKind::Int64: return std::to_string(static_cast<int64_t>(value.bits));
    case CdrKind::UInt8:
    case CdrKind::UInt16:
    case CdrKind::UInt32:
    case CdrKind::UInt64: return std::to_string(value.bits);
    case CdrKind::Float32: return RealF(static_cast<float>(value.real));
    case CdrKind::Float64: return Real(value.real);
    case CdrKind::Float128: {
      std::string out = "0x";
      // The 16 raw bytes are printed in stored order, with no numeric conversion.
      for (unsigned char c : value.text) {
        std::snprintf(buf, sizeof buf, "%02x", c);
        out += buf;
      }
      return out;
    }
    case CdrKind::Char8: return Quote(std::string(1, static_cast<char>(value.bits)), '\'');
    case CdrKind::Char16: {
      std::string utf8;
      const uint32_t cp = static_cast<uint32_t>(value.bits);
      if (cp < 0x80) {
        utf8.push_back(static_cast<char>(cp));
      } else if (cp < 0x800) {
        utf8.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        utf8.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
      } else {
        // Three UTF-8 bytes are enough because a 16-bit character is below 0x10000.
        utf8.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        utf8.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        utf8.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
      }
      return Quote(utf8, '\'');
    }
    case CdrKind::String8:
    case CdrKind::String16: return Quote(value.text, '"');
    case CdrKind::Enum: return EnumText(type, static_cast<int64_t>(value.bits));
    case CdrKind::Bitmask: return BitmaskText(type, value.bits);
    default: return std::string();
  }
}

void CdrPrinter::Emit(const std::string& text) {
  if (m_stopped || m_cut) return;
  if (m_written + m_buffer.size() + text.size() > kMaxText) {
    // Keep what fits, ending on a whole UTF-8 character.
    size_t room = kMaxText - m_written - m_buffer.size();
    while (room > 0 && (static_cast<unsigned char>(text[room]) & 0xC0) == 0x80) --room;
    m_buffer.append(text, 0, room);
    m_buffer.push_back('\n');
    m_cut = true;
    return;
  }
  m_buffer += text;
  if (m_buffer.size() >= kFlushSize) Flush();
}

void CdrPrinter::Flush() {
  if (m_buffer.empty() || m_stopped) return;
  // Bytes are counted as written before the sink is called, so refused text still uses up the
  // kMaxText budget.
  m_written += m_buffer.size();
  // A sink return of 0 stops all further output, including the cut notice.
  if (m_sink(m_context, m_buffer.c_str(), static_cast<int>(m_buffer.size())) == 0) m_stopped = true;
  m_buffer.clear();
}

}  // namespace vaduzedi
