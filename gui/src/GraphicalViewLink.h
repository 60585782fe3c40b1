// A value handle of one link of a GraphicalView.
#pragma once

#include <cstdint>

class GraphicalView;

class GraphicalViewLink {
public:
  GraphicalViewLink() = default;

  // True when the handle names a link (it may since have been removed).
  bool IsOk() const;

  // Handles compare by the identity of the link they were issued for.
  bool operator==(const GraphicalViewLink& other) const;
  bool operator!=(const GraphicalViewLink& other) const { return !(*this == other); }

private:
  friend class GraphicalView;
  GraphicalViewLink(void* link, std::uint64_t serial);

  // The view's record, and the serial number the view gave it. The serial
  // number makes a handle of a removed link unusable even when the memory
  // of that link is later reused for a new one.
  void* m_link = nullptr;
  std::uint64_t m_serial = 0;
};
