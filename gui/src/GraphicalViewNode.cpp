/*
 * A node handle pairs the view's record pointer with its serial; IsOk checks only the pointer,
 * equality both.
 */
#include "GraphicalViewNode.h"

GraphicalViewNode::GraphicalViewNode(void* node, std::uint64_t serial)
    : m_node(node), m_serial(serial) {}

bool GraphicalViewNode::IsOk() const { return m_node != nullptr; }

bool GraphicalViewNode::operator==(const GraphicalViewNode& other) const {
  return m_node == other.m_node && m_serial == other.m_serial;
}
