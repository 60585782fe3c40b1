/*
 * Formats a Guid as upper-case hex: the prefix as three dash-joined groups of four bytes,
 * optionally followed by the entity id.
 */
#include "Guid.h"

#include <cstdio>

std::string GuidPrefixToStdString(Guid const& guid) {
  // 24 hex digits and two dashes make 26 characters, plus the terminating zero.
  char text[27];
  const uint8_t* p = guid.prefix;
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X%02X%02X-%02X%02X%02X%02X", p[0], p[1], p[2], p[3],
                p[4], p[5], p[6], p[7], p[8], p[9], p[10], p[11]);
  return std::string(text, 26);
}

std::string GuidToStdString(Guid const& guid) {
  char id[10];
  std::snprintf(id, sizeof id, "-%08X", static_cast<unsigned>(guid.entityId));
  return GuidPrefixToStdString(guid) + id;
}
