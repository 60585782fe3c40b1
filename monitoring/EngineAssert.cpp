/*
 * Keeps the check handler in an atomic, so it can be swapped while checks on any thread report
 * through whichever handler is current.
 */
#include "EngineAssert.h"

#include <atomic>
#include <cstdio>

namespace {

void WriteToStandardError(const char* file, int line, const char* condition, const char* message) {
  std::fprintf(stderr, "%s:%d: engine check failed: %s: %s\n", file, line, condition, message);
}

std::atomic<EngineAssertionHandler> g_handler{&WriteToStandardError};

}  // namespace

EngineAssertionHandler SetEngineAssertionHandler(EngineAssertionHandler handler) {
  // Null maps to the default, so the call in EngineAssertionFailed always has a handler.
  return g_handler.exchange(handler != nullptr ? handler : &WriteToStandardError);
}

void EngineAssertionFailed(const char* file, int line, const char* condition, const char* message) {
  g_handler.load()(file, line, condition, message);
}
