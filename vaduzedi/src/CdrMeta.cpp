/*
 * Builds a cdr_meta type tree from XTypes TypeInformation and TypeMapping bytes. Build reads the
 * top type identifier and an index from type hash to byte range within the mapping. A Builder then
 * resolves identifiers into CdrType nodes, all owned by the meta's m_nodes. Primitive nodes are
 * shared per kind, while string, sequence and array nodes are created per use. Hash references go
 * through Named, which caches results by hash (failures as null), so recursive types point back at
 * the same node. Build accepts the result only if the root is a struct and every node created
 * along the way is resolved.
 */
#include "CdrMeta.h"

#include <set>

#include "XTypesReader.h"

using vaduzedi::CdrExtensibility;
using vaduzedi::CdrKind;
using vaduzedi::CdrMember;
using vaduzedi::CdrType;
using vaduzedi::XMember;
using vaduzedi::XTypeId;
using vaduzedi::XTypeObject;
using vaduzedi::XTypesReader;

namespace {

// This caps how deeply Resolve may nest, counting one level per element, member, base or alias.
constexpr int kMaxDepth = 64;
// The product of all dimensions may not exceed 2^32 elements.
constexpr uint64_t kMaxArrayElements = uint64_t(1) << 32;

// XTypes flags and kinds.
constexpr uint16_t IS_APPENDABLE = 1 << 1;
constexpr uint16_t IS_MUTABLE = 1 << 2;
constexpr uint16_t IS_OPTIONAL = 1 << 3;
constexpr uint16_t IS_KEY = 1 << 5;
constexpr uint16_t IS_DEFAULT = 1 << 6;

// When both flags are set, mutable takes precedence.
CdrExtensibility ExtensibilityOf(uint16_t flags) {
  if (flags & IS_MUTABLE) return CdrExtensibility::Mutable;
  if (flags & IS_APPENDABLE) return CdrExtensibility::Appendable;
  return CdrExtensibility::Final;
}

// Only integer-like kinds may select a union branch. Floats, strings, bitmasks and aggregates are
// rejected.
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
  Builder(cdr_meta& meta, const std::vector<uint8_t>& mapping,
          std::map<std::string, std::pair<size_t, size_t>> objects)
      : m_meta(meta), m_mapping(mapping), m_objects(std::move(objects)) {}

  // A kind that is not listed gives null, which makes every type that refers to it fail.
  const CdrType* Resolve(const XTypeId& id, int depth) {
    if (depth > kMaxDepth) return nullptr;
    switch (id.kind) {
      case 0x01: return Primitive(CdrKind::Boolean);
      case 0x02: return Primitive(CdrKind::Byte);
      case 0x03: return Primitive(CdrKind::Int16);
      case 0x04: return Primitive(CdrKind::Int32);
      case 0x05: return Primitive(CdrKind::Int64);
      case 0x06: return Primitive(CdrKind::UInt16);
      case 0x07: return Primitive(CdrKind::UInt32);
      case 0x08: return Primitive(CdrKind::UInt64);
      case 0x09: return Primitive(CdrKind::Float32);
      case 0x0a: return Primitive(CdrKind::Float64);
      case 0x0b: return Primitive(CdrKind::Float128);
      case 0x0c: return Primitive(CdrKind::Int8);
      case 0x0d: return Primitive(CdrKind::UInt8);
      case 0x10: return Primitive(CdrKind::Char8);
      case 0x11: return Primitive(CdrKind::Char16);
      case 0x70:
      // Two identifier kinds map to each string kind, taking their bound from the identifier.
      case 0x71: return String(CdrKind::String8, id.bound);
      case 0x72:
      case 0x73: return String(CdrKind::String16, id.bound);
      case 0x80:
      case 0x81: return id.element ? Sequence(*id.element, id.bound, depth) : nullptr;
      case 0x90:
      case 0x91: return id.element ? Array(*id.element, id.dimensions, depth) : nullptr;
      case 0xf2: return Named(id.hash, depth);
      default: return nullptr;  // maps, minimal identifiers, strongly connected components
    }
  }

 private:
  // Nodes are held by unique_ptr, so their addresses stay stable as m_nodes grows.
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

  // Each string use gets its own node, since the bound can differ.
  const CdrType* String(CdrKind kind, uint32_t bound) {
    CdrType* node = NewNode(kind);
    node->bound = bound;
    node->resolved = true;
    return node;
  }

  const CdrType* Sequence(const XTypeId& element, uint32_t bound, int depth) {
    const CdrType* e = Resolve(element, depth + 1);
    if (e == nullptr) return nullptr;
    CdrType* node = NewNode(CdrKind::Sequence);
    node->element = e;
    node->bound = bound;
    node->resolved = true;
    return node;
  }

  const CdrType* Array(const XTypeId& element, const std::vector<uint32_t>& dims, int depth) {
    if (dims.empty()) return nullptr;
    uint64_t total = 1;
    for (uint32_t d : dims) {
      if (d == 0) return nullptr;
      total *= d;
      if (total > kMaxArrayElements) return nullptr;
    }
    const CdrType* e = Resolve(element, depth + 1);
    if (e == nullptr) return nullptr;
    CdrType* node = NewNode(CdrKind::Array);
    node->element = e;
    node->dimensions = dims;
    node->resolved = true;
    return node;
  }

  // Lookups run in this order: the cache (which includes failures), then the pending set, then the
  // mapping index. A hash that is already pending is an alias or collection that reaches itself,
  // and the outer call then fails it.
  const CdrType* Named(const std::string& hash, int depth) {
    auto done = m_named.find(hash);
    if (done != m_named.end()) return done->second;
    if (m_pending.count(hash)) return nullptr;  // an alias or collection of itself
    auto range = m_objects.find(hash);
    if (range == m_objects.end()) return nullptr;
    XTypeObject object;
    // A type object that cannot be read is cached as a failure.
    if (!XTypesReader::ReadTypeObject(m_mapping, range->second, object)) return Fail(hash);
    switch (object.kind) {
      case 0x51: return Struct(hash, object, depth);
      case 0x52: return Union(hash, object, depth);
      case 0x40: return Enum(hash, object, CdrKind::Enum);
      case 0x41: return Enum(hash, object, CdrKind::Bitmask);
      default: break;
    }
    // Aliases and named collections: the node of what they stand for.
    m_pending.insert(hash);
    const CdrType* target = nullptr;
    // Any object kind not handled here leaves target null and fails.
    if (object.kind == 0x30) target = Resolve(object.related, depth + 1);
    else if (object.kind == 0x60) target = Sequence(object.related, object.bound, depth);
    else if (object.kind == 0x61) target = Array(object.related, object.dimensions, depth);
    m_pending.erase(hash);
    if (target == nullptr) return Fail(hash);
    m_named.emplace(hash, target);
    return target;
  }

  const CdrType* Struct(const std::string& hash, const XTypeObject& s, int depth) {
    CdrType* node = NewNode(CdrKind::Struct);
    node->name = s.name;
    node->extensibility = ExtensibilityOf(s.flags);
    // A member that refers back gets this node while it is still unresolved. If a later member
    // then fails, that reference remains, which is why Build checks every node.
    m_named.emplace(hash, node);  // before the members: a member may refer back to this type
    if (s.related.kind != 0) {
      const CdrType* base = Resolve(s.related, depth + 1);
      // The base must be a struct that is already complete. Its members are copied first, so
      // inherited members come before the derived ones.
      if (base == nullptr || base->kind != CdrKind::Struct || !base->resolved) return Fail(hash);
      node->base = base;
      node->members = base->members;
    }
    for (const XMember& m : s.members) {
      CdrMember member;
      member.name = m.name;
      member.id = m.id;
      // Struct members carry key and optional flags; union members carry default and labels
      // instead.
      member.key = (m.flags & IS_KEY) != 0;
      member.optional = (m.flags & IS_OPTIONAL) != 0;
      member.type = Resolve(m.type, depth + 1);
      if (member.type == nullptr) return Fail(hash);
      node->members.push_back(std::move(member));
    }
    node->resolved = true;
    return node;
  }

  const CdrType* Union(const std::string& hash, const XTypeObject& u, int depth) {
    CdrType* node = NewNode(CdrKind::Union);
    node->name = u.name;
    node->extensibility = ExtensibilityOf(u.flags);
    m_named.emplace(hash, node);
    // The discriminator's type is taken from the object's related identifier.
    node->discriminator = Resolve(u.related, depth + 1);
    if (node->discriminator == nullptr || !IsDiscriminatorKind(node->discriminator->kind)) return Fail(hash);
    for (const XMember& m : u.members) {
      CdrMember member;
      member.name = m.name;
      member.id = m.id;
      member.isDefault = (m.flags & IS_DEFAULT) != 0;
      member.labels = m.labels;
      member.type = Resolve(m.type, depth + 1);
      if (member.type == nullptr) return Fail(hash);
      node->members.push_back(std::move(member));
    }
    node->resolved = true;
    return node;
  }

  const CdrType* Enum(const std::string& hash, const XTypeObject& e, CdrKind kind) {
    const uint16_t limit = kind == CdrKind::Enum ? 32 : 64;
    // The bit bound must be 1 to 32 for enums and 1 to 64 for bitmasks. Each bitmask position must
    // lie below the bound.
    if (e.bitBound == 0 || e.bitBound > limit) return Fail(hash);
    CdrType* node = NewNode(kind);
    node->name = e.name;
    node->bitBound = e.bitBound;
    for (const auto& literal : e.literals) {
      if (kind == CdrKind::Bitmask && literal.first >= e.bitBound) return Fail(hash);
      node->literals.push_back(literal);
    }
    node->resolved = true;
    // Enums register only once complete, since they cannot refer to themselves.
    m_named.emplace(hash, node);
    return node;
  }

  // Caching null makes later references to the same hash fail without rereading the object.
  const CdrType* Fail(const std::string& hash) {
    m_named[hash] = nullptr;
    return nullptr;
  }

  cdr_meta& m_meta;
  // This refers to the caller's mapping vector, which Build keeps alive for the Builder's whole
  // use.
  const std::vector<uint8_t>& m_mapping;
  std::map<std::string, std::pair<size_t, size_t>> m_objects;
  std::map<std::string, const CdrType*> m_named;
  std::set<std::string> m_pending;
  std::map<CdrKind, const CdrType*> m_primitives;
};

// Returns null if either input cannot be parsed, if the root is not a resolved struct, or if any
// node created along the way is unresolved.
std::unique_ptr<cdr_meta> cdr_meta::Build(const std::string& typeName, bool keyed,
                                          const std::vector<uint8_t>& typeInformation,
                                          const std::vector<uint8_t>& typeMapping) {
  XTypeId top;
  if (!XTypesReader::ReadTypeInformation(typeInformation, top)) return nullptr;
  std::map<std::string, std::pair<size_t, size_t>> objects;
  if (!XTypesReader::ReadTypeMapping(typeMapping, objects)) return nullptr;

  std::unique_ptr<cdr_meta> meta(new cdr_meta());
  meta->m_typeName = typeName;
  meta->m_keyed = keyed;
  Builder builder(*meta, typeMapping, std::move(objects));
  const CdrType* root = builder.Resolve(top, 0);
  if (root == nullptr || !root->resolved || root->kind != CdrKind::Struct) return nullptr;
  // The type is only usable once every type it refers to is.
  for (const auto& node : meta->m_nodes)
    if (!node->resolved) return nullptr;
  meta->m_root = root;
  return meta;
}
