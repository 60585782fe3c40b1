// A window that takes its updates from the main frame's drain timer: its
// watcher calls only mark Guids (PendingChanges), and the timer, on the GUI
// thread, lets it apply them a bounded slice at a time.
#pragma once

#include <chrono>

class DrainTarget {
public:
  // Applies pending work until `deadline` has passed or none is left; true
  // when work is left for the next tick. GUI thread, from the drain timer.
  virtual bool DrainPending(std::chrono::steady_clock::time_point deadline) = 0;

protected:
  ~DrainTarget() = default;
};
