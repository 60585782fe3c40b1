// Support of the application tests: runs of the test binary that start the
// real application in a prepared settings folder and working directory.
#pragma once

#include <wx/string.h>
#include <wx/window.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace apptest {

// True in a run that started the application (--app-child).
bool IsChild();

// The application's main frame while it exists.
wxWindow* MainFrame();

// Processes pending and toolkit events until pred() holds or timeoutMs
// passes; returns pred()'s last value.
bool PumpUntil(const std::function<bool()>& pred, int timeoutMs = 5000);

// A fresh temporary folder, removed with the object.
class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return m_path; }

private:
  std::string m_path;
};

struct ChildRun {
  int exitCode = -1;
  std::string output;
};

// Runs this binary with --app-child and the given test of the suite
// AppChild, in the working directory `cwd`, with the variables in `env`
// set (an empty value sets the variable empty) and those in `unset`
// removed; a run that does not end within 60 s is killed.
ChildRun RunChild(const std::string& test, const std::string& cwd, const std::map<std::string, std::string>& env,
                  const std::vector<std::string>& unset = {}, const std::vector<std::string>& wxArgs = {});

void WriteFile(const std::string& path, const std::string& text);
bool ReadFile(const std::string& path, std::string* text);

}  // namespace apptest

// The body of a test that runs only in a started application.
#define APP_CHILD_ONLY()                                                     \
  do {                                                                       \
    if (!apptest::IsChild()) GTEST_SKIP() << "runs inside a started application"; \
  } while (0)
