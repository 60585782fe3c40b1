/*
 * Turns failed engine checks into test failures: the handler installed here adds a nonfatal
 * failure at the check's own file and line, unless an ExpectedEngineChecks is alive, in which case
 * the message is only collected for Messages.
 */
#include "EngineChecks.h"

#include <gtest/gtest.h>

#include <mutex>

#include "EngineAssert.h"

namespace {

std::mutex g_mutex;
bool g_expecting = false;
std::vector<std::string> g_messages;

void FailTheTest(const char* file, int line, const char* condition, const char* message) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_expecting) {
      g_messages.emplace_back(message);
      return;
    }
  }
  ADD_FAILURE_AT(file, line) << "engine check failed: " << condition << ": " << message;
}

// Runs SetEngineAssertionHandler once, during static initialization of this file.
const bool g_installed = (SetEngineAssertionHandler(&FailTheTest), true);

}  // namespace

ExpectedEngineChecks::ExpectedEngineChecks() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_expecting = true;
  g_messages.clear();
}

ExpectedEngineChecks::~ExpectedEngineChecks() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_expecting = false;
}

std::vector<std::string> ExpectedEngineChecks::Messages() const {
  std::lock_guard<std::mutex> lock(g_mutex);
  (void)g_installed;
  return g_messages;
}
