// Discovery benchmark: a second process (plain Cyclone DDS) creates N
// endpoints (half writers, half readers, over 10 topics); this process
// watches through a layer participant. Reports the time from the moment
// the second process starts creating endpoints to the last discovery
// callback, and the CPU time per discovered endpoint: of this whole process
// (Cyclone's discovery work plus the layer's), and of the layer's own
// threads ("vdz-*": discovery dispatch, callbacks and monitoring).
//
// Run inside scripts/isolated.sh with VADUZEDI_CONFIG pointing at the
// loopback configuration:
//   scripts/isolated.sh env VADUZEDI_CONFIG=$PWD/monitor_vaduzedi.yaml
//       build/bench/layer/layer_discovery_bench [endpoints] [rounds]
#include <dds/dds.h>
#include <dirent.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>

#include "SamplePublisher.h"
#include "vaduzedi.h"

namespace {

// Domain id used by both the child's plain Cyclone participant and this process's layer
// participant; discovery only happens when both use the same id.
constexpr int kDomain = 77;

// CLOCK_MONOTONIC is shared by all processes on the machine, so the child's start stamp and this
// process's callback stamps can be subtracted directly.
int64_t MonotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Counts CPU of every thread of the process, so Cyclone's own discovery threads are included along
// with the layer's.
int64_t ProcessCpuNs() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// CPU time of this process's threads whose name starts with "vdz-", from
// /proc (clock-tick resolution).
int64_t LayerThreadsCpuNs() {
  int64_t total = 0;
  // Ticks per second turn tick counts into nanoseconds; for example, a tick rate of 100 gives
  // 10,000,000 ns per tick.
  const long tick = sysconf(_SC_CLK_TCK);
  DIR* dir = opendir("/proc/self/task");
  if (!dir) return 0;
  // Each entry under /proc/self/task is one thread id; names starting with a dot are the "." and
  // ".." entries.
  while (dirent* e = readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    std::string base = std::string("/proc/self/task/") + e->d_name;
    std::ifstream comm(base + "/comm");
    std::string name;
    std::getline(comm, name);
    // rfind at position 0 is a prefix test, so only threads whose name begins with "vdz-" are
    // summed.
    if (name.rfind("vdz-", 0) != 0) continue;
    std::ifstream stat(base + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The thread name sits in parentheses and may itself contain spaces or parentheses, so
    // scanning starts after the last closing parenthesis.
    size_t close = text.rfind(')');
    if (close == std::string::npos) continue;
    unsigned long utime = 0, stime = 0;
    // Skips the state character and the next ten numeric fields to reach utime and stime, both in
    // clock ticks.
    if (std::sscanf(text.c_str() + close + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime,
                    &stime) == 2)
      total += int64_t(utime + stime) * (1000000000 / tick);
  }
  closedir(dir);
  return total;
}

// The state below is shared with the listener callbacks on the layer's threads; it is always
// touched under g_mutex, and the main thread waits on g_cv for it to change.
std::mutex g_mutex;
std::condition_variable g_cv;
int g_alive = 0;
int64_t g_lastCallbackNs = 0;
int g_participants = 0;

// Counts only callbacks with a nonzero handle; every call wakes the waiter so it can recheck its
// predicate.
void OnParticipant(_dds_DomainParticipant*, const dds_ParticipantBuiltinTopicData*, dds_InstanceHandle_t h) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (h) g_participants++;
  g_cv.notify_all();
}

// g_alive is a net count: it goes up for a nonzero handle and down for a zero one. Every call,
// removals included, restamps g_lastCallbackNs.
void OnEndpoint(bool alive) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_alive += alive ? 1 : -1;
  g_lastCallbackNs = MonotonicNs();
  g_cv.notify_all();
}

void OnPublication(_dds_DomainParticipant*, const dds_PublicationBuiltinTopicData*, dds_InstanceHandle_t h) {
  OnEndpoint(h != 0);
}
void OnSubscription(_dds_DomainParticipant*, const dds_SubscriptionBuiltinTopicData*, dds_InstanceHandle_t h) {
  OnEndpoint(h != 0);
}

// The second process: waits for "go" on fd_in, writes its start time to
// fd_out, creates the endpoints, then waits for "stop".
int Child(int n, int fd_in, int fd_out) {
  // Writes a private Cyclone configuration that keeps the child on the loopback interface with
  // unicast discovery towards 127.0.0.1.
  char uri[] = "/tmp/vaduzedi-bench-XXXXXX";
  int fd = mkstemp(uri);
  close(fd);
  {
    std::ofstream out(uri);
    out << "<CycloneDDS><Domain Id=\"any\"><General><Interfaces><NetworkInterface name=\"lo\"/></Interfaces>"
           "<AllowMulticast>false</AllowMulticast></General><Discovery><ParticipantIndex>auto</ParticipantIndex>"
           "<MaxAutoParticipantIndex>50</MaxAutoParticipantIndex><Peers><Peer address=\"127.0.0.1\"/></Peers>"
           "</Discovery></Domain></CycloneDDS>";
  }
  // Set before the participant is created, because Cyclone reads CYCLONEDDS_URI when the domain is
  // brought up.
  setenv("CYCLONEDDS_URI", (std::string("file://") + uri).c_str(), 1);
  dds_entity_t pp = dds_create_participant(kDomain, nullptr, nullptr);
  if (pp < 0) return 1;
  // Topics are created before the "go" byte, so only endpoint creation falls inside the measured
  // window.
  dds_entity_t topics[10];
  for (int i = 0; i < 10; i++)
    topics[i] = dds_create_topic(pp, &SamplePublisher_Temperature_desc, ("BenchTopic" + std::to_string(i)).c_str(),
                                 nullptr, nullptr);
  char c;
  // Blocks until the parent has discovered this participant and writes its byte.
  if (read(fd_in, &c, 1) != 1) return 1;
  int64_t start = MonotonicNs();
  if (write(fd_out, &start, sizeof start) != sizeof start) return 1;
  // Even indices make writers and odd ones make readers, spread over the ten topics; n = 1000
  // gives 500 of each, 50 writers and 50 readers per topic.
  for (int i = 0; i < n; i++) {
    if (i % 2 == 0)
      dds_create_writer(pp, topics[i % 10], nullptr, nullptr);
    else
      dds_create_reader(pp, topics[i % 10], nullptr, nullptr);
  }
  // The endpoints stay alive until the second byte; deleting the participant then removes them,
  // and the parent waits for those removals.
  if (read(fd_in, &c, 1) != 1) return 1;
  dds_delete(pp);
  unlink(uri);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The second process is this program again (a fork of a process that
  // runs DDS threads cannot use DDS).
  if (argc == 5 && std::strcmp(argv[1], "--child") == 0)
    return Child(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
  // Line buffering makes each round's line appear as soon as it is printed, even when stdout is a
  // pipe.
  setvbuf(stdout, nullptr, _IOLBF, 0);
  const int n = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
  dds_DomainParticipantFactory* f = dds_DomainParticipantFactory_get_instance();
  // The property table ends with a null pair; each listener is passed through the generic
  // function-pointer type.
  const dds_Property props[] = {
      {"dcps.participant.listener.on_remote_participant_changed", reinterpret_cast<dds_Function>(&OnParticipant)},
      {"dcps.participant.listener.on_remote_publication_changed", reinterpret_cast<dds_Function>(&OnPublication)},
      {"dcps.participant.listener.on_remote_subscription_changed", reinterpret_cast<dds_Function>(&OnSubscription)},
      {nullptr, nullptr}};
  _dds_DomainParticipant* p =
      dds_DomainParticipantFactory_create_participant_w_props(f, kDomain, dds_PARTICIPANT_QOS_DEFAULT, nullptr, 0, props);
  if (!p) {
    std::fprintf(stderr, "cannot create the layer participant\n");
    return 1;
  }
  static int context;
  dds_DomainParticipant_set_listener_context(p, &context);
  std::printf("endpoints per round: %d\n", n);
  int64_t layerCpu = 0;
  int measured = 0;
  for (int round = 1; round <= rounds; round++) {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return 1;
    pid_t pid = fork();
    // The child re-executes this binary with the pipe descriptors as arguments. The descriptors
    // stay open across exec because the pipes were made without close-on-exec.
    if (pid == 0) {
      const std::string count = std::to_string(n), in = std::to_string(toChild[0]), out = std::to_string(fromChild[1]);
      execl("/proc/self/exe", argv[0], "--child", count.c_str(), in.c_str(), out.c_str(), static_cast<char*>(nullptr));
      // Reached only if exec fails; _exit skips the parent's exit handlers.
      _exit(127);
    }
    {
      // Counters are reset, then the wait lasts until the child's participant is seen (at most 30
      // s), so participant discovery stays outside the timed window.
      std::unique_lock<std::mutex> lock(g_mutex);
      g_alive = 0;
      g_participants = 0;
      g_cv.wait_for(lock, std::chrono::seconds(30), [] { return g_participants > 0; });
    }
    // CPU snapshots are taken before the "go" byte, so the child's endpoint creation and every
    // resulting callback fall between them and the snapshots after the wait.
    const int64_t cpu0 = ProcessCpuNs();
    const int64_t layer0 = LayerThreadsCpuNs();
    if (write(toChild[1], "g", 1) != 1) return 1;
    int64_t start = 0;
    if (read(fromChild[0], &start, sizeof start) != sizeof start) return 1;
    bool complete;
    int64_t last;
    {
      std::unique_lock<std::mutex> lock(g_mutex);
      // Returns false if fewer than n endpoints are alive after 120 s; `last` is read under the
      // same lock as the final check.
      complete = g_cv.wait_for(lock, std::chrono::seconds(120), [n] { return g_alive >= n; });
      last = g_lastCallbackNs;
    }
    const int64_t cpu1 = ProcessCpuNs();
    const int64_t layer1 = LayerThreadsCpuNs();
    // After "s" the child deletes its participant and exits. The wait for g_alive to fall to zero
    // keeps one round's removals from leaking into the next.
    if (write(toChild[1], "s", 1) != 1) return 1;
    int status = 0;
    waitpid(pid, &status, 0);
    {
      std::unique_lock<std::mutex> lock(g_mutex);
      g_cv.wait_for(lock, std::chrono::seconds(60), [] { return g_alive <= 0; });
    }
    // The parent closes all four pipe ends; the child's copies close when it exits.
    close(toChild[0]);
    close(toChild[1]);
    close(fromChild[0]);
    close(fromChild[1]);
    // Incomplete rounds are neither printed with figures nor added to the layer-thread average.
    if (!complete) {
      std::printf("round %d: only %d of %d endpoints discovered\n", round, g_alive, n);
      continue;
    }
    // Both stamps are monotonic nanoseconds, so their difference divided by 1e6 is in
    // milliseconds. CPU nanoseconds are divided by 1e3 and then by n; for example, 50,000,000 ns
    // over 1000 endpoints prints 50.0 µs.
    std::printf("round %d: %d endpoints, last discovery callback after %.1f ms; process CPU %.1f us per endpoint\n",
                round, n, double(last - start) / 1e6, double(cpu1 - cpu0) / 1e3 / n);
    layerCpu += layer1 - layer0;
    measured++;
  }
  // Averages the summed layer-thread CPU over every endpoint of the measured rounds only.
  if (measured > 0)
    std::printf("layer threads: %.1f us CPU per endpoint (over %d rounds, clock-tick resolution)\n",
                double(layerCpu) / 1e3 / (double(n) * measured), measured);
  dds_DomainParticipantFactory_delete_participant(f, p);
  return 0;
}
