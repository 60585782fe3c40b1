// A value handle of one node box of a GraphicalView.
#pragma once

#include <cstdint>

class GraphicalView;

class GraphicalViewNode {
public:
  GraphicalViewNode() = default;

  // True when the handle names a node (it may since have been removed).
  bool IsOk() const;

  // Handles compare by the identity of the node they were issued for.
  bool operator==(const GraphicalViewNode& other) const;
  bool operator!=(const GraphicalViewNode& other) const { return !(*this == other); }

private:
  friend class GraphicalView;
  GraphicalViewNode(void* node, std::uint64_t serial);

  // The view's record, and the serial number the view gave it. The serial
  // number makes a handle of a removed node unusable even when the memory
  // of that node is later reused for a new one.
  void* m_node = nullptr;
  std::uint64_t m_serial = 0;
};
