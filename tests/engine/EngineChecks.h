#pragma once

#include <string>
#include <vector>

// Every test binary that links EngineChecks.cpp fails the running test on a
// failed engine check (EngineAssert.h). A test that provokes one on purpose
// catches it with an ExpectedEngineChecks for its scope.
class ExpectedEngineChecks {
 public:
  ExpectedEngineChecks();
  ~ExpectedEngineChecks();
  ExpectedEngineChecks(ExpectedEngineChecks const&) = delete;
  ExpectedEngineChecks& operator=(ExpectedEngineChecks const&) = delete;
  // The messages of the checks that failed in this scope.
  std::vector<std::string> Messages() const;
};
