/*
 * Gives the runner tests a way to start this same binary as a child that runs the application, and
 * gives child tests ways to find the main frame and to wait on events. RunChild builds one shell
 * command, runs it, and returns the exit status and the combined output. The output is captured in
 * a scratch TempDir that is removed when RunChild returns. Quote keeps each path, variable and
 * argument a single shell word.
 */
#include "AppTestSupport.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace apptest {

wxWindow* MainFrame() {
  for (wxWindow* w : wxTopLevelWindows) {
    // A frame that is already being destroyed is skipped, so after Close() this can return null
    // while the window still exists.
    if (w->GetName() == "frame" && !w->IsBeingDeleted()) return w;
  }
  return nullptr;
}

bool PumpUntil(const std::function<bool()>& pred, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!pred()) {
    // Past the deadline, pred is checked once more, so a condition met during the last pump still
    // counts as success.
    if (std::chrono::steady_clock::now() > deadline) return pred();
    wxTheApp->ProcessPendingEvents();
    wxYield();
    wxMilliSleep(5);
  }
  return true;
}

TempDir::TempDir() {
  std::string pattern = "/tmp/vaduzedi-app-test.XXXXXX";
  if (mkdtemp(pattern.data())) m_path = pattern;
}

TempDir::~TempDir() {
  if (!m_path.empty()) std::system(("rm -rf '" + m_path + "'").c_str());
}

namespace {

std::string Quote(const std::string& s) {
  std::string out = "'";
  // Each single quote becomes '\'' which closes the quoted run, adds an escaped quote and reopens
  // it, so it's becomes 'it'\''s'.
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string SelfPath() {
  char buf[4096];
  // readlink adds no terminator, so the returned length sets the string; on failure the path is
  // empty.
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

}  // namespace

ChildRun RunChild(const std::string& test, const std::string& cwd, const std::map<std::string, std::string>& env,
                  const std::vector<std::string>& unset, const std::vector<std::string>& wxArgs) {
  TempDir scratch;
  const std::string out = scratch.Path() + "/output.txt";
  std::string command = "cd " + Quote(cwd) + " && env";
  for (const auto& name : unset) command += " -u " + Quote(name);
  for (const auto& [name, value] : env) command += " " + Quote(name + "=" + value);
  command += " timeout 60 " + Quote(SelfPath()) + " --app-child --gtest_filter=" + Quote("AppChild." + test);
  for (const auto& arg : wxArgs) command += " " + Quote("--wx-arg=" + arg);
  command += " >" + Quote(out) + " 2>&1";
  ChildRun run;
  const int status = std::system(command.c_str());
  // A shell killed by a signal gives -1; a run stopped by timeout still ends normally, with
  // timeout's own status.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  ReadFile(out, &run.output);
  return run;
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << text;
}

bool ReadFile(const std::string& path, std::string* text) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::ostringstream s;
  s << f.rdbuf();
  *text = s.str();
  return true;
}

}  // namespace apptest
