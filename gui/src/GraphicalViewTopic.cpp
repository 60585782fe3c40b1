/*
 * A topic handle pairs the view's record pointer with its serial; IsOk checks only the pointer,
 * equality both.
 */
#include "GraphicalViewTopic.h"

GraphicalViewTopic::GraphicalViewTopic(void* topic, std::uint64_t serial)
    : m_topic(topic), m_serial(serial) {}

bool GraphicalViewTopic::IsOk() const { return m_topic != nullptr; }

bool GraphicalViewTopic::operator==(const GraphicalViewTopic& other) const {
  return m_topic == other.m_topic && m_serial == other.m_serial;
}
