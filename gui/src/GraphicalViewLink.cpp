/*
 * A link handle pairs the view's record pointer with its serial; IsOk checks only the pointer,
 * equality both.
 */
#include "GraphicalViewLink.h"

GraphicalViewLink::GraphicalViewLink(void* link, std::uint64_t serial)
    : m_link(link), m_serial(serial) {}

bool GraphicalViewLink::IsOk() const { return m_link != nullptr; }

bool GraphicalViewLink::operator==(const GraphicalViewLink& other) const {
  return m_link == other.m_link && m_serial == other.m_serial;
}
