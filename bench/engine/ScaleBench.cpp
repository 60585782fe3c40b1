// Scale benchmark of the engine on the real middleware: a generator of P
// participants x E endpoints in K processes (layer participants, so each
// publishes its descriptions and statistics, as a VaduzEDI application does)
// is watched by two observers started before it, in the same run and the
// same network namespace:
//  - the monitor: the engine's Monitor watching the domain;
//  - the reference: a plain Cyclone DDS participant reading the three
//    built-in discovery topics (taking every sample, keeping the set of
//    GUIDs it has seen).
// Each observer reports the time from the generator's start until it knows
// every generated participant and endpoint, its CPU time until then, and
// its peak resident set (VmHWM) after a settling time; the monitor also
// reports when every endpoint's full QoS had arrived, and whether its
// registry ends exact (every generated entity once, none disposed, full QoS
// on every endpoint, nothing else but the reference's participant).
//
// Run inside scripts/isolated.sh (private network namespace, loopback only):
//   scripts/isolated.sh env VADUZEDI_CONFIG=$PWD/monitor_vaduzedi.yaml
//       build/bench/engine/engine_scale_bench [participants] [endpoints-per-participant] [runs] [K...]
// Defaults: 100 participants x 100 endpoints, 3 runs, K = 1 and 4.
#include <dds/dds.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "Monitor.h"
#include "ScaleTypes.h"
#include "vaduzedi_cyclone.h"

namespace {

using namespace std::chrono_literals;

constexpr int kDomain = 91;
constexpr int kTopics = 20;
constexpr const char* kUserDataPrefix = "name=bench";

int64_t MonotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int64_t CpuNs() {
  rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  auto ns = [](timeval t) { return int64_t(t.tv_sec) * 1000000000 + int64_t(t.tv_usec) * 1000; };
  return ns(ru.ru_utime) + ns(ru.ru_stime);
}

long StatusKb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const size_t n = std::strlen(key);
  while (std::getline(in, line))
    if (line.compare(0, n, key) == 0) return std::atol(line.c_str() + n + 1);
  return -1;
}

bool IsBenchTopic(const char* name) { return name != nullptr && std::strncmp(name, "bench_", 6) == 0; }

// A line from stdin, or "" on end of input; waits at most `timeout`.
std::string ReadLine(std::chrono::milliseconds timeout) {
  pollfd p{0, POLLIN, 0};
  if (poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return std::string();
  std::string line;
  char c;
  while (read(0, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

void Say(std::string const& line) {
  std::string l = line + "\n";
  if (write(1, l.data(), l.size()) < 0) std::exit(1);
}

// ---------------------------------------------------------------------------
// Observers. Protocol on stdin/stdout: "ready"; "go" -> CPU baseline; when
// everything is known "known <ns> <cpu ns>"; monitor also "described <ns>";
// "stop" -> "final <VmHWM kB> <exact 0|1> <details>".

int RunMonitor(int participants, int endpointsPer) {
  Monitor monitor;
  if (!monitor.StartMonitoring(kDomain)) return 1;
  Say("ready");
  if (ReadLine(60s) != "go") return 1;
  const int64_t cpu0 = CpuNs();
  const size_t wantEndpoints = size_t(participants) * size_t(endpointsPer);
  bool known = false, described = false;
  std::string details;
  bool exact = false;
  auto count = [&](bool final) {
    size_t ps = 0, eps = 0, full = 0, disposed = 0, orphans = 0, others = 0;
    auto list = monitor.GetEntityList();
    auto lock = monitor.LockEntities();
    std::set<Guid> benchParticipants;
    for (auto const& e : list) {
      if (auto p = dynamic_cast<ParticipantInfo*>(e.get())) {
        auto const& ud = p->GetQos().user_data;
        if (ud.size >= 10 && std::memcmp(ud.value, kUserDataPrefix, 10) == 0) {
          ++ps;
          benchParticipants.insert(p->m_guid);
          if (p->m_disposed) ++disposed;
        } else {
          ++others;
        }
      }
    }
    for (auto const& e : list) {
      if (auto ep = dynamic_cast<EndpointInfo*>(e.get())) {
        if (!IsBenchTopic(ep->GetTopicName().c_str()) && !IsBenchTopic(ep->GetActualTopicName().c_str())) {
          ++others;
          continue;
        }
        if (ep->m_disposed) {
          ++disposed;
          continue;
        }
        ++eps;
        if (ep->m_fullQos) ++full;
        if (!benchParticipants.count(ep->m_participantGuid)) ++orphans;
      }
    }
    const int64_t now = MonotonicNs();
    if (!known && ps == size_t(participants) && eps == wantEndpoints) {
      known = true;
      Say("known " + std::to_string(now) + " " + std::to_string(CpuNs() - cpu0));
    }
    if (!described && known && full == wantEndpoints) {
      described = true;
      Say("described " + std::to_string(now));
    }
    if (final) {
      // The reference's participant is the only other record expected.
      exact = ps == size_t(participants) && eps == wantEndpoints && full == wantEndpoints && disposed == 0 &&
              orphans == 0 && others == 1 && list.size() == size_t(participants) + wantEndpoints + 1;
      details = "participants=" + std::to_string(ps) + ",endpoints=" + std::to_string(eps) + ",full=" +
                std::to_string(full) + ",disposed=" + std::to_string(disposed) + ",orphans=" +
                std::to_string(orphans) + ",others=" + std::to_string(others) + ",records=" +
                std::to_string(list.size());
    }
  };
  for (;;) {
    std::string line = ReadLine(20ms);
    if (line == "stop") break;
    count(false);
  }
  count(true);
  Say("final " + std::to_string(StatusKb("VmHWM:")) + " " + (exact ? "1" : "0") + " " + details);
  return 0;
}

int RunReference(int participants, int endpointsPer) {
  const dds_entity_t pp = dds_create_participant(kDomain, nullptr, nullptr);
  if (pp <= 0) return 1;
  const dds_entity_t readers[3] = {dds_create_reader(pp, DDS_BUILTIN_TOPIC_DCPSPARTICIPANT, nullptr, nullptr),
                                   dds_create_reader(pp, DDS_BUILTIN_TOPIC_DCPSPUBLICATION, nullptr, nullptr),
                                   dds_create_reader(pp, DDS_BUILTIN_TOPIC_DCPSSUBSCRIPTION, nullptr, nullptr)};
  const dds_entity_t ws = dds_create_waitset(pp);
  for (dds_entity_t r : readers) dds_waitset_attach(ws, dds_create_readcondition(r, DDS_ANY_STATE), r);
  Say("ready");
  if (ReadLine(60s) != "go") return 1;
  const int64_t cpu0 = CpuNs();
  const size_t wantEndpoints = size_t(participants) * size_t(endpointsPer);
  std::set<std::tuple<uint64_t, uint64_t>> seenParticipants, seenEndpoints;
  auto key = [](dds_guid_t const& g) {
    uint64_t a, b;
    std::memcpy(&a, g.v, 8);
    std::memcpy(&b, g.v + 8, 8);
    return std::make_tuple(a, b);
  };
  bool known = false;
  for (;;) {
    dds_waitset_wait(ws, nullptr, 0, DDS_MSECS(20));
    void* buf[64] = {nullptr};
    dds_sample_info_t info[64];
    dds_return_t n;
    while ((n = dds_take(readers[0], buf, info, 64, 64)) > 0) {
      for (int i = 0; i < n; ++i) {
        if (!info[i].valid_data || info[i].instance_state != DDS_IST_ALIVE) continue;
        auto* s = static_cast<dds_builtintopic_participant_t*>(buf[i]);
        void* ud = nullptr;
        size_t sz = 0;
        if (s->qos && dds_qget_userdata(s->qos, &ud, &sz) && sz >= 10 && std::memcmp(ud, kUserDataPrefix, 10) == 0)
          seenParticipants.insert(key(s->key));
        dds_free(ud);
      }
      dds_return_loan(readers[0], buf, n);
    }
    for (int r = 1; r < 3; ++r) {
      while ((n = dds_take(readers[r], buf, info, 64, 64)) > 0) {
        for (int i = 0; i < n; ++i) {
          if (!info[i].valid_data || info[i].instance_state != DDS_IST_ALIVE) continue;
          auto* s = static_cast<dds_builtintopic_endpoint_t*>(buf[i]);
          if (IsBenchTopic(s->topic_name)) seenEndpoints.insert(key(s->key));
        }
        dds_return_loan(readers[r], buf, n);
      }
    }
    if (!known && seenParticipants.size() == size_t(participants) && seenEndpoints.size() == wantEndpoints) {
      known = true;
      Say("known " + std::to_string(MonotonicNs()) + " " + std::to_string(CpuNs() - cpu0));
    }
    pollfd p{0, POLLIN, 0};
    if (poll(&p, 1, 0) > 0 && ReadLine(0ms) == "stop") break;
  }
  const bool exact = seenParticipants.size() == size_t(participants) && seenEndpoints.size() == wantEndpoints;
  Say("final " + std::to_string(StatusKb("VmHWM:")) + " " + (exact ? "1" : "0") + " participants=" +
      std::to_string(seenParticipants.size()) + ",endpoints=" + std::to_string(seenEndpoints.size()));
  dds_delete(pp);
  return 0;
}

// ---------------------------------------------------------------------------
// Generator: `count` layer participants from index `first`, each with
// `endpointsPer` endpoints (half writers, half readers) over kTopics topics.
int RunGenerator(int first, int count, int endpointsPer) {
  dds_DomainParticipantFactory* factory = dds_DomainParticipantFactory_get_instance();
  std::vector<_dds_DomainParticipant*> participants;
  const dds_Property noProps[] = {{nullptr, nullptr}};
  for (int i = 0; i < count; ++i) {
    dds_DomainParticipantQos qos;
    std::memset(&qos, 0, sizeof qos);
    dds_DomainParticipantQos_copy(&qos, dds_PARTICIPANT_QOS_DEFAULT);
    const std::string ud = std::string(kUserDataPrefix) + std::to_string(first + i) + ";namespace=/bench;";
    qos.user_data.size = static_cast<uint32_t>(ud.size());
    std::memcpy(qos.user_data.value, ud.data(), ud.size());
    _dds_DomainParticipant* p =
        dds_DomainParticipantFactory_create_participant_w_props(factory, kDomain, &qos, nullptr, 0, noProps);
    dds_DomainParticipantQos_finalize(&qos);
    if (p == nullptr) return 1;
    participants.push_back(p);
    const dds_entity_t pp = vaduzedi_DomainParticipant_get_cyclone_participant(p);
    dds_entity_t topics[kTopics];
    for (int t = 0; t < kTopics; ++t)
      topics[t] = dds_create_topic(pp, &scalebench_Item_desc, ("bench_" + std::to_string(t)).c_str(), nullptr, nullptr);
    for (int e = 0; e < endpointsPer; ++e) {
      const dds_entity_t topic = topics[e % kTopics];
      const dds_entity_t ent =
          (e % 2 == 0) ? dds_create_writer(pp, topic, nullptr, nullptr) : dds_create_reader(pp, topic, nullptr, nullptr);
      if (ent <= 0) return 1;
    }
  }
  Say("created");
  while (ReadLine(1000ms) != "stop") {
  }
  for (auto* p : participants) {
    dds_DomainParticipant_delete_contained_entities(p);
    dds_DomainParticipantFactory_delete_participant(factory, p);
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Driver.

struct Child {
  pid_t pid = -1;
  int in = -1;   // its stdin
  int out = -1;  // its stdout
  std::string buffer;

  void Send(std::string const& line) {
    std::string l = line + "\n";
    if (write(in, l.data(), l.size()) < 0) perror("write");
  }
  // The next line, or "" after the timeout.
  std::string Line(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      size_t nl = buffer.find('\n');
      if (nl != std::string::npos) {
        std::string line = buffer.substr(0, nl);
        buffer.erase(0, nl + 1);
        return line;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::string();
      pollfd p{out, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char chunk[4096];
      ssize_t n = read(out, chunk, sizeof chunk);
      if (n <= 0) return std::string();
      buffer.append(chunk, static_cast<size_t>(n));
    }
  }
  void Wait() {
    if (pid <= 0) return;
    close(in);
    int status = 0;
    for (int i = 0; i < 300 && waitpid(pid, &status, WNOHANG) == 0; ++i) std::this_thread::sleep_for(100ms);
    if (waitpid(pid, &status, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    close(out);
    pid = -1;
  }
};

Child Spawn(const char* self, std::vector<std::string> args) {
  int toChild[2], fromChild[2];
  if (pipe(toChild) != 0 || pipe(fromChild) != 0) std::exit(1);
  Child c;
  c.pid = fork();
  if (c.pid == 0) {
    dup2(toChild[0], 0);
    dup2(fromChild[1], 1);
    close(toChild[1]);
    close(fromChild[0]);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(self));
    for (auto& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    execv("/proc/self/exe", argv.data());
    _exit(127);
  }
  close(toChild[0]);
  close(fromChild[1]);
  c.in = toChild[1];
  c.out = fromChild[0];
  return c;
}

struct Observed {
  double knownS = -1, cpuS = -1, describedS = -1;
  long hwmKb = -1;
  bool exact = false;
  std::string details;
};

bool Parse(Child& c, int64_t t0, Observed& o, std::string const& line) {
  std::istringstream in(line);
  std::string word;
  in >> word;
  if (word == "known") {
    int64_t t, cpu;
    in >> t >> cpu;
    o.knownS = (t - t0) / 1e9;
    o.cpuS = cpu / 1e9;
  } else if (word == "described") {
    int64_t t;
    in >> t;
    o.describedS = (t - t0) / 1e9;
  } else if (word == "final") {
    int e;
    in >> o.hwmKb >> e >> o.details;
    o.exact = e == 1;
    return true;
  }
  (void)c;
  return false;
}

struct Run {
  Observed monitor, reference;
};

Run OneRun(const char* self, int participants, int endpointsPer, int processes) {
  const std::string P = std::to_string(participants), E = std::to_string(endpointsPer);
  Child monitor = Spawn(self, {"monitor", P, E});
  Child reference = Spawn(self, {"reference", P, E});
  Run run;
  if (monitor.Line(60s) != "ready" || reference.Line(60s) != "ready") {
    std::fprintf(stderr, "observers did not start\n");
    std::exit(1);
  }
  std::this_thread::sleep_for(1s);  // both idle, discovered by each other
  monitor.Send("go");
  reference.Send("go");
  const int64_t t0 = MonotonicNs();
  std::vector<Child> generators;
  for (int k = 0; k < processes; ++k) {
    const int first = participants * k / processes, last = participants * (k + 1) / processes;
    generators.push_back(
        Spawn(self, {"generate", std::to_string(first), std::to_string(last - first), E}));
  }
  // Until both know everything (and the monitor has every description), or
  // two minutes.
  const auto end = std::chrono::steady_clock::now() + 120s;
  while ((run.monitor.knownS < 0 || run.monitor.describedS < 0 || run.reference.knownS < 0) &&
         std::chrono::steady_clock::now() < end) {
    for (auto* pair : {&monitor, &reference}) {
      std::string line = pair->Line(10ms);
      if (!line.empty()) Parse(*pair, t0, pair == &monitor ? run.monitor : run.reference, line);
    }
  }
  std::this_thread::sleep_for(5s);  // statistics flow on: the peak settles
  monitor.Send("stop");
  reference.Send("stop");
  for (auto* pair : {&monitor, &reference}) {
    for (;;) {
      std::string line = pair->Line(30s);
      if (line.empty() || Parse(*pair, t0, pair == &monitor ? run.monitor : run.reference, line)) break;
    }
  }
  for (auto& g : generators) g.Send("stop");
  for (auto& g : generators) g.Wait();
  monitor.Wait();
  reference.Wait();
  return run;
}

std::string MinMedMax(std::vector<double> v, const char* format) {
  if (v.empty()) return "-";
  std::sort(v.begin(), v.end());
  char buf[128];
  const std::string f = std::string(format) + " / " + format + " / " + format;
  std::snprintf(buf, sizeof buf, f.c_str(), v.front(), v[v.size() / 2], v.back());
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "monitor") == 0 && argc == 4)
    return RunMonitor(std::atoi(argv[2]), std::atoi(argv[3]));
  if (argc >= 2 && std::strcmp(argv[1], "reference") == 0 && argc == 4)
    return RunReference(std::atoi(argv[2]), std::atoi(argv[3]));
  if (argc >= 2 && std::strcmp(argv[1], "generate") == 0 && argc == 5)
    return RunGenerator(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));

  const int participants = argc > 1 ? std::atoi(argv[1]) : 100;
  const int endpointsPer = argc > 2 ? std::atoi(argv[2]) : 100;
  const int runs = argc > 3 ? std::atoi(argv[3]) : 3;
  std::vector<int> ks;
  for (int i = 4; i < argc; ++i) ks.push_back(std::atoi(argv[i]));
  if (ks.empty()) ks = {1, 4};
  if (std::getenv("VADUZEDI_CONFIG") == nullptr) {
    std::fprintf(stderr, "VADUZEDI_CONFIG must name the loopback configuration\n");
    return 2;
  }
  // The reference and the generator's Cyclone use the same loopback setup.
  const std::string xml = "/tmp/engine-scale-bench-" + std::to_string(getpid()) + ".xml";
  {
    std::ofstream out(xml);
    out << "<CycloneDDS><Domain Id=\"any\"><General><Interfaces><NetworkInterface name=\"lo\"/></Interfaces>"
           "<AllowMulticast>false</AllowMulticast></General><Discovery><ParticipantIndex>auto</ParticipantIndex>"
           "<MaxAutoParticipantIndex>50</MaxAutoParticipantIndex><Peers><Peer address=\"127.0.0.1\"/></Peers>"
           "</Discovery></Domain></CycloneDDS>";
  }
  setenv("CYCLONEDDS_URI", ("file://" + xml).c_str(), 1);

  std::printf("%d participants x %d endpoints = %d endpoints; %d runs per K\n", participants, endpointsPer,
              participants * endpointsPer, runs);
  for (int k : ks) {
    std::vector<double> tRatio, cpuRatio, rssRatio, tMon, tRef, tDesc, cpuMon, cpuRef, rssMon, rssRef;
    int exactRuns = 0;
    for (int r = 0; r < runs; ++r) {
      Run run = OneRun(argv[0], participants, endpointsPer, k);
      std::printf("K=%d run %d: monitor known %.2f s (described %.2f s) cpu %.2f s hwm %ld kB exact %d [%s]; "
                  "reference known %.2f s cpu %.2f s hwm %ld kB [%s]\n",
                  k, r + 1, run.monitor.knownS, run.monitor.describedS, run.monitor.cpuS, run.monitor.hwmKb,
                  run.monitor.exact, run.monitor.details.c_str(), run.reference.knownS, run.reference.cpuS,
                  run.reference.hwmKb, run.reference.details.c_str());
      std::fflush(stdout);
      if (run.monitor.knownS > 0 && run.reference.knownS > 0) {
        tRatio.push_back(run.monitor.knownS / run.reference.knownS);
        cpuRatio.push_back(run.monitor.cpuS / run.reference.cpuS);
        rssRatio.push_back(double(run.monitor.hwmKb) / double(run.reference.hwmKb));
      }
      tMon.push_back(run.monitor.knownS);
      tRef.push_back(run.reference.knownS);
      tDesc.push_back(run.monitor.describedS);
      cpuMon.push_back(run.monitor.cpuS);
      cpuRef.push_back(run.reference.cpuS);
      rssMon.push_back(run.monitor.hwmKb / 1024.0);
      rssRef.push_back(run.reference.hwmKb / 1024.0);
      exactRuns += run.monitor.exact ? 1 : 0;
    }
    std::printf("\nK=%d (min / median / max over %d runs)\n", k, runs);
    std::printf("  time until all known, monitor    %s s\n", MinMedMax(tMon, "%.2f").c_str());
    std::printf("  time until all known, reference  %s s\n", MinMedMax(tRef, "%.2f").c_str());
    std::printf("  time ratio                       %s   (goal <= 1.2)\n", MinMedMax(tRatio, "%.2f").c_str());
    std::printf("  monitor: every full QoS known    %s s\n", MinMedMax(tDesc, "%.2f").c_str());
    std::printf("  CPU until known, monitor         %s s\n", MinMedMax(cpuMon, "%.2f").c_str());
    std::printf("  CPU until known, reference       %s s\n", MinMedMax(cpuRef, "%.2f").c_str());
    std::printf("  CPU ratio                        %s   (goal <= 1.3)\n", MinMedMax(cpuRatio, "%.2f").c_str());
    std::printf("  peak RSS, monitor                %s MiB\n", MinMedMax(rssMon, "%.1f").c_str());
    std::printf("  peak RSS, reference              %s MiB\n", MinMedMax(rssRef, "%.1f").c_str());
    std::printf("  RSS ratio                        %s   (goal <= 1.5)\n", MinMedMax(rssRatio, "%.2f").c_str());
    std::printf("  registry exact                   %d of %d runs\n\n", exactRuns, runs);
    std::fflush(stdout);
  }
  unlink(xml.c_str());
  return 0;
}
