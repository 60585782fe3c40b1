#include "CdrMeta.h"

#include <cstring>
#include <set>

#include <dds/dds.h>
#include <dds/ddsi/ddsi_sertype.h>
#include <dds/ddsi/ddsi_cdrstream.h>
#include <dds/ddsi/ddsi_xt_typeinfo.h>
#include <dds/ddsi/ddsi_xt_typemap.h>
#include <dds/ddsi/q_protocol.h>

using vaduzedi::CdrExtensibility;
using vaduzedi::CdrKind;
using vaduzedi::CdrMember;
using vaduzedi::CdrType;

namespace {

constexpr int kMaxDepth = 64;
constexpr uint64_t kMaxArrayElements = uint64_t(1) << 32;

// One of Cyclone's XTypes records, read from XCDR2 bytes with validation.
template <class T>
class XTypesRecord {
 public:
  XTypesRecord(const dds_topic_descriptor_t& descriptor, const std::vector<uint8_t>& bytes)
      : m_ops(descriptor.m_ops) {
    if (bytes.empty() || bytes.size() > UINT32_MAX) return;
    std::vector<char> copy(bytes.begin(), bytes.end());
    uint32_t offset = 0;
    const bool bswap = DDSRT_ENDIAN != DDSRT_LITTLE_ENDIAN;
    if (dds_stream_normalize_data(copy.data(), &offset, static_cast<uint32_t>(copy.size()), bswap,
                                  CDR_ENC_VERSION_2, m_ops) == nullptr)
      return;
    dds_istream_t is;
    dds_istream_init(&is, offset, copy.data(), CDR_ENC_VERSION_2);
    std::memset(&m_value, 0, sizeof m_value);
    dds_stream_read(&is, reinterpret_cast<char*>(&m_value), m_ops);
    dds_istream_fini(&is);
    m_valid = true;
  }
  ~XTypesRecord() {
    if (m_valid) dds_stream_free_sample(&m_value, m_ops);
  }
  XTypesRecord(const XTypesRecord&) = delete;
  XTypesRecord& operator=(const XTypesRecord&) = delete;

  bool Valid() const { return m_valid; }
  const T& Value() const { return m_value; }

 private:
  const uint32_t* m_ops;
  T m_value;
  bool m_valid = false;
};

std::string BoundedName(const char* text, size_t capacity) {
  return std::string(text, strnlen(text, capacity));
}

std::string HashKey(const DDS_XTypes_EquivalenceHash& hash) {
  return std::string(reinterpret_cast<const char*>(hash), sizeof(DDS_XTypes_EquivalenceHash));
}

CdrExtensibility ExtensibilityOf(uint16_t flags) {
  if (flags & DDS_XTypes_IS_MUTABLE) return CdrExtensibility::Mutable;
  if (flags & DDS_XTypes_IS_APPENDABLE) return CdrExtensibility::Appendable;
  return CdrExtensibility::Final;
}

bool IsDiscriminatorKind(CdrKind kind) {
  switch (kind) {
    case CdrKind::Boolean:
    case CdrKind::Byte:
    case CdrKind::Int8:
    case CdrKind::UInt8:
    case CdrKind::Int16:
    case CdrKind::UInt16:
    case CdrKind::Int32:
    case CdrKind::UInt32:
    case CdrKind::Int64:
    case CdrKind::UInt64:
    case CdrKind::Char8:
    case CdrKind::Char16:
    case CdrKind::Enum:
      return true;
    default:
      return false;
  }
}

}  // namespace

class cdr_meta::Builder {
 public:
  Builder(cdr_meta& meta, const DDS_XTypes_TypeMapping& map) : m_meta(meta) {
    const auto& pairs = map.identifier_object_pair_complete;
    for (uint32_t i = 0; i < pairs._length; ++i) {
      const auto& pair = pairs._buffer[i];
      if (pair.type_identifier._d != DDS_XTypes_EK_COMPLETE) continue;
      if (pair.type_object._d != DDS_XTypes_EK_COMPLETE) continue;
      m_objects.emplace(HashKey(pair.type_identifier._u.equivalence_hash), &pair.type_object._u.complete);
    }
  }

  const CdrType* Resolve(const DDS_XTypes_TypeIdentifier& id, int depth) {
    if (depth > kMaxDepth) return nullptr;
    switch (id._d) {
      case DDS_XTypes_TK_BOOLEAN: return Primitive(CdrKind::Boolean);
      case DDS_XTypes_TK_BYTE: return Primitive(CdrKind::Byte);
      case 0x0C: return Primitive(CdrKind::Int8);   // TK_INT8
      case 0x0D: return Primitive(CdrKind::UInt8);  // TK_UINT8
      case DDS_XTypes_TK_INT16: return Primitive(CdrKind::Int16);
      case DDS_XTypes_TK_UINT16: return Primitive(CdrKind::UInt16);
      case DDS_XTypes_TK_INT32: return Primitive(CdrKind::Int32);
      case DDS_XTypes_TK_UINT32: return Primitive(CdrKind::UInt32);
      case DDS_XTypes_TK_INT64: return Primitive(CdrKind::Int64);
      case DDS_XTypes_TK_UINT64: return Primitive(CdrKind::UInt64);
      case DDS_XTypes_TK_FLOAT32: return Primitive(CdrKind::Float32);
      case DDS_XTypes_TK_FLOAT64: return Primitive(CdrKind::Float64);
      case DDS_XTypes_TK_FLOAT128: return Primitive(CdrKind::Float128);
      case DDS_XTypes_TK_CHAR8: return Primitive(CdrKind::Char8);
      case DDS_XTypes_TK_CHAR16: return Primitive(CdrKind::Char16);
      case DDS_XTypes_TI_STRING8_SMALL: return String(CdrKind::String8, id._u.string_sdefn.bound);
      case DDS_XTypes_TI_STRING8_LARGE: return String(CdrKind::String8, id._u.string_ldefn.bound);
      case DDS_XTypes_TI_STRING16_SMALL: return String(CdrKind::String16, id._u.string_sdefn.bound);
      case DDS_XTypes_TI_STRING16_LARGE: return String(CdrKind::String16, id._u.string_ldefn.bound);
      case DDS_XTypes_TI_PLAIN_SEQUENCE_SMALL:
        return Sequence(id._u.seq_sdefn.element_identifier, id._u.seq_sdefn.bound, depth);
      case DDS_XTypes_TI_PLAIN_SEQUENCE_LARGE:
        return Sequence(id._u.seq_ldefn.element_identifier, id._u.seq_ldefn.bound, depth);
      case DDS_XTypes_TI_PLAIN_ARRAY_SMALL: {
        std::vector<uint32_t> dims;
        const auto& b = id._u.array_sdefn.array_bound_seq;
        for (uint32_t i = 0; i < b._length; ++i) dims.push_back(b._buffer[i]);
        return Array(id._u.array_sdefn.element_identifier, std::move(dims), depth);
      }
      case DDS_XTypes_TI_PLAIN_ARRAY_LARGE: {
        std::vector<uint32_t> dims;
        const auto& b = id._u.array_ldefn.array_bound_seq;
        for (uint32_t i = 0; i < b._length; ++i) dims.push_back(b._buffer[i]);
        return Array(id._u.array_ldefn.element_identifier, std::move(dims), depth);
      }
      case DDS_XTypes_EK_COMPLETE:
        return Named(HashKey(id._u.equivalence_hash), depth);
      default:
        return nullptr;
    }
  }

 private:
  CdrType* NewNode(CdrKind kind) {
    m_meta.m_nodes.push_back(std::make_unique<CdrType>());
    CdrType* node = m_meta.m_nodes.back().get();
    node->kind = kind;
    return node;
  }

  const CdrType* Primitive(CdrKind kind) {
    auto it = m_primitives.find(kind);
    if (it != m_primitives.end()) return it->second;
    CdrType* node = NewNode(kind);
    node->resolved = true;
    m_primitives.emplace(kind, node);
    return node;
  }

  const CdrType* String(CdrKind kind, uint32_t bound) {
    CdrType* node = NewNode(kind);
    node->bound = bound;
    node->resolved = true;
    return node;
  }

  const CdrType* Sequence(const DDS_XTypes_TypeIdentifier* element, uint32_t bound, int depth) {
    if (element == nullptr) return nullptr;
    const CdrType* e = Resolve(*element, depth + 1);
    if (e == nullptr) return nullptr;
    CdrType* node = NewNode(CdrKind::Sequence);
    node->element = e;
    node->bound = bound;
    node->resolved = true;
    return node;
  }

  const CdrType* Array(const DDS_XTypes_TypeIdentifier* element, std::vector<uint32_t> dims, int depth) {
    if (element == nullptr || dims.empty()) return nullptr;
    uint64_t total = 1;
    for (uint32_t d : dims) {
      if (d == 0) return nullptr;
      total *= d;
      if (total > kMaxArrayElements) return nullptr;
    }
    const CdrType* e = Resolve(*element, depth + 1);
    if (e == nullptr) return nullptr;
    CdrType* node = NewNode(CdrKind::Array);
    node->element = e;
    node->dimensions = std::move(dims);
    node->resolved = true;
    return node;
  }

  const CdrType* Named(const std::string& hash, int depth) {
    auto done = m_named.find(hash);
    if (done != m_named.end()) return done->second;
    if (m_pendingAliases.count(hash)) return nullptr;  // an alias of itself
    auto it = m_objects.find(hash);
    if (it == m_objects.end()) return nullptr;
    const DDS_XTypes_CompleteTypeObject& object = *it->second;
    switch (object._d) {
      case DDS_XTypes_TK_ALIAS: {
        m_pendingAliases.insert(hash);
        const CdrType* target = Resolve(object._u.alias_type.body.common.related_type, depth + 1);
        m_pendingAliases.erase(hash);
        if (target != nullptr) m_named.emplace(hash, target);
        return target;
      }
      case DDS_XTypes_TK_STRUCTURE:
        return Struct(hash, object._u.struct_type, depth);
      case DDS_XTypes_TK_UNION:
        return Union(hash, object._u.union_type, depth);
      case DDS_XTypes_TK_ENUM:
        return Enum(hash, object._u.enumerated_type);
      case DDS_XTypes_TK_BITMASK:
        return Bitmask(hash, object._u.bitmask_type);
      case DDS_XTypes_TK_SEQUENCE: {
        const auto& s = object._u.sequence_type;
        const CdrType* seq = Sequence(&s.element.common.type, s.header.common.bound, depth);
        if (seq != nullptr) m_named.emplace(hash, seq);
        return seq;
      }
      case DDS_XTypes_TK_ARRAY: {
        const auto& a = object._u.array_type;
        std::vector<uint32_t> dims(a.header.common.bound_seq._buffer,
                                   a.header.common.bound_seq._buffer + a.header.common.bound_seq._length);
        const CdrType* arr = Array(&a.element.common.type, std::move(dims), depth);
        if (arr != nullptr) m_named.emplace(hash, arr);
        return arr;
      }
      default:
        return nullptr;
    }
  }

  const CdrType* Struct(const std::string& hash, const DDS_XTypes_CompleteStructType& s, int depth) {
    CdrType* node = NewNode(CdrKind::Struct);
    node->name = BoundedName(s.header.detail.type_name, sizeof(DDS_XTypes_QualifiedTypeName));
    node->extensibility = ExtensibilityOf(s.struct_flags);
    m_named.emplace(hash, node);  // before the members: a member may refer back to this type
    if (s.header.base_type._d != DDS_XTypes_TK_NONE) {
      const CdrType* base = Resolve(s.header.base_type, depth + 1);
      if (base == nullptr || base->kind != CdrKind::Struct || !base->resolved) return Fail(hash);
      node->base = base;
      node->members = base->members;
    }
    for (uint32_t i = 0; i < s.member_seq._length; ++i) {
      const auto& m = s.member_seq._buffer[i];
      CdrMember member;
      member.name = BoundedName(m.detail.name, sizeof(DDS_XTypes_MemberName));
      member.id = m.common.member_id;
      member.key = (m.common.member_flags & DDS_XTypes_IS_KEY) != 0;
      member.optional = (m.common.member_flags & DDS_XTypes_IS_OPTIONAL) != 0;
      member.type = Resolve(m.common.member_type_id, depth + 1);
      if (member.type == nullptr) return Fail(hash);
      node->members.push_back(std::move(member));
    }
    node->resolved = true;
    return node;
  }

  const CdrType* Union(const std::string& hash, const DDS_XTypes_CompleteUnionType& u, int depth) {
    CdrType* node = NewNode(CdrKind::Union);
    node->name = BoundedName(u.header.detail.type_name, sizeof(DDS_XTypes_QualifiedTypeName));
    node->extensibility = ExtensibilityOf(u.union_flags);
    m_named.emplace(hash, node);
    node->discriminator = Resolve(u.discriminator.common.type_id, depth + 1);
    if (node->discriminator == nullptr || !IsDiscriminatorKind(node->discriminator->kind)) return Fail(hash);
    for (uint32_t i = 0; i < u.member_seq._length; ++i) {
      const auto& m = u.member_seq._buffer[i];
      CdrMember member;
      member.name = BoundedName(m.detail.name, sizeof(DDS_XTypes_MemberName));
      member.id = m.common.member_id;
      member.isDefault = (m.common.member_flags & DDS_XTypes_IS_DEFAULT) != 0;
      member.labels.assign(m.common.label_seq._buffer, m.common.label_seq._buffer + m.common.label_seq._length);
      member.type = Resolve(m.common.type_id, depth + 1);
      if (member.type == nullptr) return Fail(hash);
      node->members.push_back(std::move(member));
    }
    node->resolved = true;
    return node;
  }

  const CdrType* Enum(const std::string& hash, const DDS_XTypes_CompleteEnumeratedType& e) {
    uint16_t bits = e.header.common.bit_bound;
    if (bits == 0 || bits > 32) return nullptr;
    CdrType* node = NewNode(CdrKind::Enum);
    node->name = BoundedName(e.header.detail.type_name, sizeof(DDS_XTypes_QualifiedTypeName));
    node->bitBound = bits;
    for (uint32_t i = 0; i < e.literal_seq._length; ++i) {
      const auto& l = e.literal_seq._buffer[i];
      node->literals.emplace_back(l.common.value, BoundedName(l.detail.name, sizeof(DDS_XTypes_MemberName)));
    }
    node->resolved = true;
    m_named.emplace(hash, node);
    return node;
  }

  const CdrType* Bitmask(const std::string& hash, const DDS_XTypes_CompleteBitmaskType& b) {
    uint16_t bits = b.header.common.bit_bound;
    if (bits == 0 || bits > 64) return nullptr;
    CdrType* node = NewNode(CdrKind::Bitmask);
    node->name = BoundedName(b.header.detail.type_name, sizeof(DDS_XTypes_QualifiedTypeName));
    node->bitBound = bits;
    for (uint32_t i = 0; i < b.flag_seq._length; ++i) {
      const auto& f = b.flag_seq._buffer[i];
      if (f.common.position >= bits) return nullptr;
      node->literals.emplace_back(f.common.position, BoundedName(f.detail.name, sizeof(DDS_XTypes_MemberName)));
    }
    node->resolved = true;
    m_named.emplace(hash, node);
    return node;
  }

  const CdrType* Fail(const std::string& hash) {
    m_named[hash] = nullptr;
    return nullptr;
  }

  cdr_meta& m_meta;
  std::map<std::string, const DDS_XTypes_CompleteTypeObject*> m_objects;
  std::map<std::string, const CdrType*> m_named;
  std::set<std::string> m_pendingAliases;
  std::map<CdrKind, const CdrType*> m_primitives;
};

std::unique_ptr<cdr_meta> cdr_meta::Build(const std::string& typeName, bool keyed,
                                          const std::vector<uint8_t>& typeInformation,
                                          const std::vector<uint8_t>& typeMapping) {
  XTypesRecord<DDS_XTypes_TypeInformation> info(DDS_XTypes_TypeInformation_desc, typeInformation);
  if (!info.Valid()) return nullptr;
  XTypesRecord<DDS_XTypes_TypeMapping> map(DDS_XTypes_TypeMapping_desc, typeMapping);
  if (!map.Valid()) return nullptr;
  const DDS_XTypes_TypeIdentifier& top = info.Value().complete.typeid_with_size.type_id;
  if (top._d != DDS_XTypes_EK_COMPLETE) return nullptr;

  std::unique_ptr<cdr_meta> meta(new cdr_meta());
  meta->m_typeName = typeName;
  meta->m_keyed = keyed;
  Builder builder(*meta, map.Value());
  const CdrType* root = builder.Resolve(top, 0);
  if (root == nullptr || !root->resolved || root->kind != CdrKind::Struct) return nullptr;
  // A struct is only complete once every type it refers to is.
  for (const auto& node : meta->m_nodes)
    if (!node->resolved) return nullptr;
  meta->m_root = root;
  return meta;
}
