// Driving a page's drain in tests of a page that sits outside the main
// frame's notebook (where the frame's drain timer does not reach it).
#pragma once

#include "DrainTarget.h"
#include "GuiTestSupport.h"

#include <chrono>
#include <functional>

namespace guitest {

// Applies what the target has pending, a slice of 20 ms as the frame's drain
// would, and pumps events, until pred() is true or timeoutMs passes.
inline bool DrainUntil(DrainTarget& target, const std::function<bool()>& pred, int timeoutMs = 5000) {
  return PumpUntil(
      [&] {
        target.DrainPending(std::chrono::steady_clock::now() + std::chrono::milliseconds(20));
        return pred();
      },
      timeoutMs);
}

// Applies everything the target has pending now.
inline void DrainAll(DrainTarget& target) {
  while (target.DrainPending(std::chrono::steady_clock::now() + std::chrono::milliseconds(20))) {
  }
}

}  // namespace guitest
