// cdr_meta: the decoding description of one data type, built from the
// type's XTypes TypeInformation and TypeMapping alone.
#ifndef VADUZEDI_CDRMETA_H
#define VADUZEDI_CDRMETA_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CdrType.h"

struct cdr_meta {
 public:
  // Null when the type information cannot be read or describes something
  // that cannot be decoded.
  static std::unique_ptr<cdr_meta> Build(const std::string& typeName, bool keyed,
                                         const std::vector<uint8_t>& typeInformation,
                                         const std::vector<uint8_t>& typeMapping);

  const std::string& TypeName() const { return m_typeName; }
  bool Keyed() const { return m_keyed; }
  const vaduzedi::CdrType& Root() const { return *m_root; }

 private:
  class Builder;
  cdr_meta() = default;

  std::string m_typeName;
  bool m_keyed = false;
  std::vector<std::unique_ptr<vaduzedi::CdrType>> m_nodes;
  const vaduzedi::CdrType* m_root = nullptr;
};

#endif
