// A value handle of one topic box of a GraphicalView.
#pragma once

#include <cstdint>

class GraphicalView;

class GraphicalViewTopic {
public:
  GraphicalViewTopic() = default;

  // True when the handle names a topic box (it may since have been removed).
  bool IsOk() const;

  // Handles compare by the identity of the topic box they were issued for.
  bool operator==(const GraphicalViewTopic& other) const;
  bool operator!=(const GraphicalViewTopic& other) const { return !(*this == other); }

private:
  friend class GraphicalView;
  GraphicalViewTopic(void* topic, std::uint64_t serial);

  // The view's record, and the serial number the view gave it. The serial
  // number makes a handle of a removed topic box unusable even when the memory
  // of that topic box is later reused for a new one.
  void* m_topic = nullptr;
  std::uint64_t m_serial = 0;
};
