// Helpers of the engine's loopback tests: the sample publisher as a child
// process, a watcher that counts, polling waits, registry look-ups.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "AnyMonitorWatcher.h"
#include "Monitor.h"

namespace loopback {

using namespace std::chrono_literals;

// Runs the sample publisher as a child process for the length of the object. The destructor stops
// it. Pid() is the result of fork(): the child's id, or -1 if the fork failed.
class Publisher {
 public:
  // The child is told namespace "/engine/test", and FindPublisher matches user data against that
  // namespace. Rate 20 is handed to the publisher unchanged.
  Publisher(int domain, std::string const& name) {
    const std::string domainText = std::to_string(domain);
    std::vector<std::string> argv = {VADUZEDI_SAMPLE_PUBLISHER, "--domain", domainText, "--name", name,
                                     "--namespace", "/engine/test", "--rate", "20"};
    std::vector<char*> args;
    // execv needs writable char* pointers, so &a[0] points into the strings of argv. Those strings
    // outlive the exec because the child never leaves this scope. The argument list is built
    // before fork, so the child only calls open, dup2, execv and _exit.
    for (auto& a : argv) args.push_back(&a[0]);
    args.push_back(nullptr);
    m_pid = fork();
    if (m_pid == 0) {
      // Only the child's standard output is silenced. If /dev/null cannot be opened, the output
      // simply stays on the terminal.
      int devnull = open("/dev/null", O_WRONLY);
      if (devnull >= 0) dup2(devnull, 1);
      execv(args[0], args.data());
      // Reached only when execv fails. _exit skips the parent's atexit handlers and destructors,
      // which the child inherited.
      _exit(127);
    }
  }
  ~Publisher() { Stop(); }
  pid_t Pid() const { return m_pid; }
  // Sends SIGTERM, then polls up to 500 times 20 ms, that is 10 s. After that it sends SIGKILL and
  // waits for the child. Setting m_pid to -1 makes a second call, such as the one from the
  // destructor, return at once.
  void Stop() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 500 && waitpid(m_pid, &status, WNOHANG) == 0; ++i) std::this_thread::sleep_for(20ms);
    // After the loop, a child that was already reaped makes waitpid return -1, not 0. So SIGKILL
    // goes only to a child that is still running.
    if (waitpid(m_pid, &status, WNOHANG) == 0) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, &status, 0);
    }
    m_pid = -1;
  }

 private:
  pid_t m_pid = -1;
};

// Counts the watcher operations per Guid.
class CountingWatcher : public AnyMonitorWatcher {
 public:
  // Returns 0 for a pair that was never seen. The mutex is needed because the monitor calls the
  // On… methods from its own threads while tests read the counts.
  int Count(std::string const& op, Guid const& g) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_counts.find({op, g});
    return it == m_counts.end() ? 0 : it->second;
  }
  void OnParticipantDiscovered(Guid const& g) override { Add("ParticipantDiscovered", g); }
  void OnDataWriterDiscovered(Guid const& g) override { Add("DataWriterDiscovered", g); }
  void OnDataReaderDiscovered(Guid const& g) override { Add("DataReaderDiscovered", g); }
  void OnParticipantStatUpdated(Guid const& g) override { Add("ParticipantStatUpdated", g); }
  void OnDataWriterStatUpdated(Guid const& g) override { Add("DataWriterStatUpdated", g); }
  void OnDataReaderStatUpdated(Guid const& g) override { Add("DataReaderStatUpdated", g); }
  void OnParticipantDisposed(Guid const& g) override { Add("ParticipantDisposed", g); }
  void OnDataWriterDisposed(Guid const& g) override { Add("DataWriterDisposed", g); }
  void OnDataReaderDisposed(Guid const& g) override { Add("DataReaderDisposed", g); }

 private:
  void Add(std::string const& op, Guid const& g) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // operator[] starts a new pair at 0, so the first call leaves the count at 1.
    ++m_counts[{op, g}];
  }
  mutable std::mutex m_mutex;
  std::map<std::pair<std::string, Guid>, int> m_counts;
};

// Polls every 50 ms until the deadline, then checks once more. A condition that turns true during
// the last sleep still counts. With the default 30 s timeout this is about 600 polls.
inline bool WaitUntil(std::function<bool()> const& done, std::chrono::seconds timeout = 30s) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return done();
}

// The user data is copied by its size, so it needs no terminator, and any NUL bytes inside it are
// kept.
inline std::string UserDataOf(ParticipantInfo& p) {
  auto const& ud = p.GetQos().user_data;
  return std::string(reinterpret_cast<const char*>(ud.value), ud.size);
}

// The participant record of the publisher with that name, if any.
inline std::shared_ptr<ParticipantInfo> FindPublisher(Monitor& monitor, std::string const& name) {
  // The entity lock is held for the whole scan. The shared_ptr keeps the record alive after the
  // lock is released, and the tests take the lock again before reading its fields.
  auto lock = monitor.LockEntities();
  for (auto& e : monitor.GetEntityList()) {
    auto p = std::dynamic_pointer_cast<ParticipantInfo>(e);
    if (p && UserDataOf(*p) == "name=" + name + ";namespace=/engine/test;") return p;
  }
  return nullptr;
}

// Takes no lock of its own. In MalformedSamplesTest it is called while LockEntities is held.
inline std::vector<std::shared_ptr<EndpointInfo>> EndpointsOf(Monitor& monitor, Guid const& participant) {
  std::vector<std::shared_ptr<EndpointInfo>> out;
  for (auto& e : monitor.GetEntityList()) {
    auto ep = std::dynamic_pointer_cast<EndpointInfo>(e);
    if (ep && ep->m_participantGuid == participant) out.push_back(ep);
  }
  return out;
}

// The registry as text, for failure messages.
inline std::string Describe(Monitor& monitor, CountingWatcher const& watcher) {
  // Builds one line per record: the guid, "disposed" if set, then either the participant's user
  // data, pid and memory, or an endpoint's names, full-QoS flag, meta length and statistics count.
  // Watcher counts are read while the entity lock is held.
  auto lock = monitor.LockEntities();
  std::string text;
  for (auto& e : monitor.GetEntityList()) {
    text += GuidToStdString(e->m_guid) + (e->m_disposed ? " disposed" : "");
    if (auto p = std::dynamic_pointer_cast<ParticipantInfo>(e)) {
      text += " participant '" + UserDataOf(*p) + "' pid " + std::to_string(p->m_processId) + " memory " +
              std::to_string(p->m_totalMemoryBytes);
    } else if (auto ep = std::dynamic_pointer_cast<EndpointInfo>(e)) {
      // A WriterInfo is labelled as a writer and counted by DataWriterStatUpdated. Any other
      // endpoint is labelled as a reader and counted by DataReaderStatUpdated.
      const bool writer = std::dynamic_pointer_cast<WriterInfo>(e) != nullptr;
      text += std::string(writer ? " writer '" : " reader '") + ep->GetTopicName() + "' actual '" +
              ep->GetActualTopicName() + "' type '" + ep->GetTypeName() + "'" + (ep->m_fullQos ? " full" : "") +
              " meta " + std::to_string(ep->GetMetaString().size()) + " stats " +
              std::to_string(watcher.Count(writer ? "DataWriterStatUpdated" : "DataReaderStatUpdated", e->m_guid));
    }
    text += "\n";
  }
  return text;
}

}  // namespace loopback
