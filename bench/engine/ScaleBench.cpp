// Scale benchmark of the engine on the real middleware: a generator of P
// participants x E endpoints in K processes (layer participants, so each
// publishes its descriptions and statistics, as a VaduzEDI application does)
// is watched by three observers started before it, in the same run and the
// same network namespace:
//  - the monitor: the engine's Monitor watching the domain; it learns what it
//    knows from its watcher's calls (no scan of the registry until the end);
//  - the floor: a plain Cyclone DDS participant reading the three built-in
//    discovery topics and the six monitoring topics (taking every sample,
//    keeping the set of GUIDs it has seen);
//  - the built-in reference: the same reading the built-in topics only.
// Each observer reports the time from the generator's start until it knows
// every generated participant and endpoint, its CPU time until then, the
// share of a core it uses in steady state (statistics flowing, everything
// known), and its peak resident set (VmHWM) after a settling time; the
// monitor also reports when every endpoint's full QoS had arrived, and
// whether its registry ends exact (every generated entity once, none
// disposed, full QoS on every endpoint, nothing else but the two references'
// participants). The generator reports the time it took to create its
// participants and endpoints, and when it ended; "after-burst" is the time
// from the last creation of any generator until an observer knew everything.
//
// The generator alone (prints "created <wall ns> <process CPU ns> <monotonic
// clock ns>" once it has created everything, and ends when "stop" arrives on
// its input):
//   (sleep 3; echo stop) | scripts/isolated.sh env VADUZEDI_CONFIG=$PWD/monitor_vaduzedi.yaml
//       build/bench/engine/engine_scale_bench generate 0 [participants] [endpoints-per-participant]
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
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "AnyMonitorWatcher.h"
#include "Monitor.h"
#include "Monitoring.h"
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
// "mark" -> "mark <ns> <cpu ns>" (the steady state is measured between two
// marks); "stop" -> "final <VmHWM kB> <exact 0|1> <details>".

void SayMark() { Say("mark " + std::to_string(MonotonicNs()) + " " + std::to_string(CpuNs())); }

// Learns from the monitor's calls when every generated entity is known and
// described: each call about an entity not yet counted looks its record up
// once; once everything is counted, calls return at once.
class CompletionWatcher : public AnyMonitorWatcher {
 public:
  CompletionWatcher(Monitor& monitor, size_t participants, size_t endpoints, int64_t cpu0)
      : m_monitor(monitor), m_wantParticipants(participants), m_wantEndpoints(endpoints), m_cpu0(cpu0) {}

  void OnParticipantDiscovered(Guid const& g) override { Participant(g); }
  void OnParticipantStatUpdated(Guid const& g) override { Participant(g); }
  void OnDataWriterDiscovered(Guid const& g) override { Endpoint(g); }
  void OnDataReaderDiscovered(Guid const& g) override { Endpoint(g); }
  void OnDataWriterQosChanged(Guid const& g) override { Endpoint(g); }
  void OnDataReaderQosChanged(Guid const& g) override { Endpoint(g); }
  void OnDataWriterStatUpdated(Guid const& g) override { Endpoint(g); }
  void OnDataReaderStatUpdated(Guid const& g) override { Endpoint(g); }

 private:
  void Participant(Guid const& g) {
    std::lock_guard<std::mutex> guard(m_mutex);
    if (m_described || m_participants.count(g)) return;
    auto lock = m_monitor.LockEntities();
    auto* p = dynamic_cast<ParticipantInfo*>(m_monitor.FindEntityByGuid(g).get());
    if (p == nullptr || p->m_disposed) return;
    auto const& ud = p->GetQos().user_data;
    if (ud.size >= 10 && std::memcmp(ud.value, kUserDataPrefix, 10) == 0) m_participants.insert(g);
    Check();
  }
  void Endpoint(Guid const& g) {
    std::lock_guard<std::mutex> guard(m_mutex);
    if (m_described || m_full.count(g)) return;
    auto lock = m_monitor.LockEntities();
    auto* ep = dynamic_cast<EndpointInfo*>(m_monitor.FindEntityByGuid(g).get());
    if (ep == nullptr || ep->m_disposed) return;
    if (!IsBenchTopic(ep->GetTopicName().c_str()) && !IsBenchTopic(ep->GetActualTopicName().c_str())) return;
    m_endpoints.insert(g);
    if (ep->m_fullQos) m_full.insert(g);
    Check();
  }
  void Check() {
    const int64_t now = MonotonicNs();
    if (!m_known && m_participants.size() == m_wantParticipants && m_endpoints.size() == m_wantEndpoints) {
      m_known = true;
      Say("known " + std::to_string(now) + " " + std::to_string(CpuNs() - m_cpu0));
    }
    if (m_known && !m_described && m_full.size() == m_wantEndpoints) {
      m_described = true;
      Say("described " + std::to_string(now));
    }
  }

  Monitor& m_monitor;
  const size_t m_wantParticipants, m_wantEndpoints;
  const int64_t m_cpu0;
  std::mutex m_mutex;
  std::unordered_set<Guid> m_participants, m_endpoints, m_full;
  bool m_known = false, m_described = false;
};

int RunMonitor(int participants, int endpointsPer) {
  Monitor monitor;
  if (!monitor.StartMonitoring(kDomain)) return 1;
  Say("ready");
  if (ReadLine(60s) != "go") return 1;
  const size_t wantEndpoints = size_t(participants) * size_t(endpointsPer);
  CompletionWatcher watcher(monitor, size_t(participants), wantEndpoints, CpuNs());
  monitor.Subscribe(&watcher);
  for (;;) {
    std::string line = ReadLine(1000ms);
    if (line == "stop") break;
    if (line == "mark") SayMark();
  }
  monitor.Unsubscribe(&watcher);
  // The final check of the registry, once.
  size_t ps = 0, eps = 0, full = 0, disposed = 0, orphans = 0, others = 0;
  auto list = monitor.GetEntityList();
  {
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
  }
  // The two references' participants are the only other records expected.
  const bool exact = ps == size_t(participants) && eps == wantEndpoints && full == wantEndpoints && disposed == 0 &&
                     orphans == 0 && others == 2 && list.size() == size_t(participants) + wantEndpoints + 2;
  const std::string details = "participants=" + std::to_string(ps) + ",endpoints=" + std::to_string(eps) +
                              ",full=" + std::to_string(full) + ",disposed=" + std::to_string(disposed) +
                              ",orphans=" + std::to_string(orphans) + ",others=" + std::to_string(others) +
                              ",records=" + std::to_string(list.size());
  Say("final " + std::to_string(StatusKb("VmHWM:")) + " " + (exact ? "1" : "0") + " " + details);
  return 0;
}

// The QoS of the layer's monitoring topics: reliable, the latest sample per
// entity, descriptions kept for late joiners.
dds_qos_t* MonitoringQos(bool description) {
  dds_qos_t* q = dds_create_qos();
  dds_qset_reliability(q, DDS_RELIABILITY_RELIABLE, DDS_SECS(1));
  dds_qset_history(q, DDS_HISTORY_KEEP_LAST, 1);
  dds_qset_durability(q, description ? DDS_DURABILITY_TRANSIENT_LOCAL : DDS_DURABILITY_VOLATILE);
  dds_qset_writer_data_lifecycle(q, true);
  return q;
}

// A plain Cyclone observer: the built-in topics, and with `monitoringTopics`
// also the six monitoring topics (taken and dropped: the floor of what a
// monitor must read).
int RunReference(int participants, int endpointsPer, bool monitoringTopics) {
  const dds_entity_t pp = dds_create_participant(kDomain, nullptr, nullptr);
  if (pp <= 0) return 1;
  std::vector<dds_entity_t> readers = {dds_create_reader(pp, DDS_BUILTIN_TOPIC_DCPSPARTICIPANT, nullptr, nullptr),
                                       dds_create_reader(pp, DDS_BUILTIN_TOPIC_DCPSPUBLICATION, nullptr, nullptr),
                                       dds_create_reader(pp, DDS_BUILTIN_TOPIC_DCPSSUBSCRIPTION, nullptr, nullptr)};
  if (monitoringTopics) {
    const struct {
      const char* name;
      const dds_topic_descriptor_t* desc;
      bool description;
    } kTopicsRead[] = {
        {"dds_DomainParticipantDescription", &VaduzediMonitoring_ParticipantDescription_desc, true},
        {"dds_DataWriterDescription", &VaduzediMonitoring_DataWriterDescription_desc, true},
        {"dds_DataReaderDescription", &VaduzediMonitoring_DataReaderDescription_desc, true},
        {"dds_DomainParticipantEntityStatistics", &VaduzediMonitoring_ParticipantStatistics_desc, false},
        {"dds_DataWriterEntityStatistics", &VaduzediMonitoring_DataWriterStatistics_desc, false},
        {"dds_DataReaderEntityStatistics", &VaduzediMonitoring_DataReaderStatistics_desc, false},
    };
    for (auto const& t : kTopicsRead) {
      dds_qos_t* q = MonitoringQos(t.description);
      const dds_entity_t topic = dds_create_topic(pp, t.desc, t.name, q, nullptr);
      readers.push_back(dds_create_reader(pp, topic, q, nullptr));
      dds_delete_qos(q);
    }
  }
  for (dds_entity_t r : readers)
    if (r <= 0) return 1;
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
  uint64_t monitoringSamples = 0;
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
    for (size_t r = 3; r < readers.size(); ++r) {
      while ((n = dds_take(readers[r], buf, info, 64, 64)) > 0) {
        monitoringSamples += static_cast<uint64_t>(n);
        dds_return_loan(readers[r], buf, n);
      }
    }
    if (!known && seenParticipants.size() == size_t(participants) && seenEndpoints.size() == wantEndpoints) {
      known = true;
      Say("known " + std::to_string(MonotonicNs()) + " " + std::to_string(CpuNs() - cpu0));
    }
    pollfd p{0, POLLIN, 0};
    if (poll(&p, 1, 0) > 0) {
      const std::string line = ReadLine(0ms);
      if (line == "stop") break;
      if (line == "mark") SayMark();
    }
  }
  const bool exact = seenParticipants.size() == size_t(participants) && seenEndpoints.size() == wantEndpoints;
  Say("final " + std::to_string(StatusKb("VmHWM:")) + " " + (exact ? "1" : "0") + " participants=" +
      std::to_string(seenParticipants.size()) + ",endpoints=" + std::to_string(seenEndpoints.size()) +
      ",monitoring-samples=" + std::to_string(monitoringSamples));
  dds_delete(pp);
  return 0;
}

// ---------------------------------------------------------------------------
// Generator: `count` layer participants from index `first`, each with
// `endpointsPer` endpoints (half writers, half readers) over kTopics topics.
int RunGenerator(int first, int count, int endpointsPer) {
  const int64_t start = MonotonicNs();
  const int64_t cpu0 = CpuNs();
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
  // The wall time, then the process's CPU time, of the creation, and the
  // monotonic clock at its end.
  const int64_t end = MonotonicNs();
  Say("created " + std::to_string(end - start) + " " + std::to_string(CpuNs() - cpu0) + " " + std::to_string(end));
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
  double knownS = -1, cpuS = -1, describedS = -1, steadyCore = -1;
  long hwmKb = -1;
  bool exact = false;
  std::string details;
  int64_t markNs = 0, markCpu = 0;
};

bool Parse(int64_t t0, Observed& o, std::string const& line) {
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
  } else if (word == "mark") {
    int64_t t, cpu;
    in >> t >> cpu;
    if (o.markNs != 0 && t > o.markNs) o.steadyCore = double(cpu - o.markCpu) / double(t - o.markNs);
    o.markNs = t;
    o.markCpu = cpu;
  } else if (word == "final") {
    int e;
    in >> o.hwmKb >> e >> o.details;
    o.exact = e == 1;
    return true;
  }
  return false;
}

struct Run {
  Observed monitor, floor, builtin;
  double createdS = -1;  // the slowest generator process
  double lastCreatedS = -1;  // when the last entity was created, from the run's start
};

// Reads every line the observers have sent within `wait`, until `until`.
template <class Until>
void Collect(std::vector<Child*> const& children, std::vector<Observed*> const& observed, int64_t t0,
             std::chrono::milliseconds wait, Until until) {
  const auto end = std::chrono::steady_clock::now() + wait;
  while (!until() && std::chrono::steady_clock::now() < end) {
    for (size_t i = 0; i < children.size(); ++i) {
      std::string line = children[i]->Line(5ms);
      if (!line.empty()) Parse(t0, *observed[i], line);
    }
  }
}

Run OneRun(const char* self, int participants, int endpointsPer, int processes) {
  const std::string P = std::to_string(participants), E = std::to_string(endpointsPer);
  Child monitor = Spawn(self, {"monitor", P, E});
  Child floor = Spawn(self, {"floor", P, E});
  Child builtin = Spawn(self, {"reference", P, E});
  Run run;
  const std::vector<Child*> children = {&monitor, &floor, &builtin};
  const std::vector<Observed*> observed = {&run.monitor, &run.floor, &run.builtin};
  for (Child* c : children) {
    if (c->Line(60s) != "ready") {
      std::fprintf(stderr, "observers did not start\n");
      std::exit(1);
    }
  }
  std::this_thread::sleep_for(1s);  // all idle, discovered by each other
  for (Child* c : children) c->Send("go");
  const int64_t t0 = MonotonicNs();
  std::vector<Child> generators;
  for (int k = 0; k < processes; ++k) {
    const int first = participants * k / processes, last = participants * (k + 1) / processes;
    generators.push_back(Spawn(self, {"generate", std::to_string(first), std::to_string(last - first), E}));
  }
  // Until all know everything (and the monitor has every description), or
  // two minutes.
  Collect(children, observed, t0, 120s, [&] {
    return run.monitor.knownS >= 0 && run.monitor.describedS >= 0 && run.floor.knownS >= 0 &&
           run.builtin.knownS >= 0;
  });
  for (auto& g : generators) {
    std::istringstream in(g.Line(10s));
    std::string word;
    int64_t ns = -1, cpu = -1, end = -1;
    in >> word >> ns >> cpu >> end;
    if (word == "created" && ns >= 0) run.createdS = std::max(run.createdS, ns / 1e9);
    if (word == "created" && end >= 0) run.lastCreatedS = std::max(run.lastCreatedS, (end - t0) / 1e9);
  }
  // Steady state: statistics flow on, everything is known.
  std::this_thread::sleep_for(2s);
  for (Child* c : children) c->Send("mark");
  Collect(children, observed, t0, 2s, [&] { return run.monitor.markNs && run.floor.markNs && run.builtin.markNs; });
  std::this_thread::sleep_for(5s);
  for (Child* c : children) c->Send("mark");
  Collect(children, observed, t0, 5s,
          [&] { return run.monitor.steadyCore >= 0 && run.floor.steadyCore >= 0 && run.builtin.steadyCore >= 0; });
  for (Child* c : children) c->Send("stop");
  for (size_t i = 0; i < children.size(); ++i) {
    for (;;) {
      std::string line = children[i]->Line(30s);
      if (line.empty() || Parse(t0, *observed[i], line)) break;
    }
  }
  for (auto& g : generators) g.Send("stop");
  for (auto& g : generators) g.Wait();
  for (Child* c : children) c->Wait();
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
  if (argc >= 2 && std::strcmp(argv[1], "floor") == 0 && argc == 4)
    return RunReference(std::atoi(argv[2]), std::atoi(argv[3]), true);
  if (argc >= 2 && std::strcmp(argv[1], "reference") == 0 && argc == 4)
    return RunReference(std::atoi(argv[2]), std::atoi(argv[3]), false);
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
  // The references and the generator's Cyclone use the same loopback setup.
  const std::string xml = "/tmp/engine-scale-bench-" + std::to_string(getpid()) + ".xml";
  {
    std::ofstream out(xml);
    out << "<CycloneDDS><Domain Id=\"any\"><General><Interfaces><NetworkInterface name=\"lo\"/></Interfaces>"
           "<AllowMulticast>false</AllowMulticast></General><Discovery><ParticipantIndex>auto</ParticipantIndex>"
           "<MaxAutoParticipantIndex>50</MaxAutoParticipantIndex><Peers><Peer address=\"127.0.0.1\"/></Peers>"
           "</Discovery></Domain></CycloneDDS>";
  }
  setenv("CYCLONEDDS_URI", ("file://" + xml).c_str(), 1);

  // The registry's records beyond what the floor holds: a fixed size each.
  constexpr double kRecordBytes = 2280;
  const double recordsMiB = double(participants) * (1 + endpointsPer) * kRecordBytes / (1024.0 * 1024.0);
  std::printf("%d participants x %d endpoints = %d endpoints; %d runs per K\n", participants, endpointsPer,
              participants * endpointsPer, runs);
  for (int k : ks) {
    std::vector<double> tMon, tFloor, tBuiltin, tDesc, tRatioB, tRatioF, cpuMon, cpuFloor, cpuBuiltin, cpuRatioF,
        cpuRatioB, coreMon, coreFloor, coreBuiltin, rssMon, rssFloor, rssBuiltin, rssRatioLine, rssRatioB, created,
        afterMon, afterBuiltin;
    int exactRuns = 0;
    for (int r = 0; r < runs; ++r) {
      Run run = OneRun(argv[0], participants, endpointsPer, k);
      for (auto const& o : {std::make_pair("monitor", &run.monitor), std::make_pair("floor", &run.floor),
                            std::make_pair("built-in", &run.builtin)}) {
        std::printf("K=%d run %d %-8s known %.2f s cpu %.2f s steady %.3f core hwm %ld kB exact %d [%s]", k, r + 1,
                    o.first, o.second->knownS, o.second->cpuS, o.second->steadyCore, o.second->hwmKb,
                    o.second->exact, o.second->details.c_str());
        if (o.second == &run.monitor) std::printf(" described %.2f s", run.monitor.describedS);
        if (o.second->knownS >= 0 && run.lastCreatedS >= 0)
          std::printf(" after-burst %.2f s", o.second->knownS - run.lastCreatedS);
        std::printf("\n");
      }
      std::printf("K=%d run %d generator created in %.2f s\n", k, r + 1, run.createdS);
      std::fflush(stdout);
      auto push = [](std::vector<double>& v, double x) {
        if (x >= 0) v.push_back(x);
      };
      push(tMon, run.monitor.knownS);
      push(tFloor, run.floor.knownS);
      push(tBuiltin, run.builtin.knownS);
      push(tDesc, run.monitor.describedS);
      push(cpuMon, run.monitor.cpuS);
      push(cpuFloor, run.floor.cpuS);
      push(cpuBuiltin, run.builtin.cpuS);
      push(coreMon, run.monitor.steadyCore);
      push(coreFloor, run.floor.steadyCore);
      push(coreBuiltin, run.builtin.steadyCore);
      push(rssMon, run.monitor.hwmKb / 1024.0);
      push(rssFloor, run.floor.hwmKb / 1024.0);
      push(rssBuiltin, run.builtin.hwmKb / 1024.0);
      push(created, run.createdS);
      if (run.lastCreatedS >= 0) {
        if (run.monitor.knownS >= 0) afterMon.push_back(run.monitor.knownS - run.lastCreatedS);
        if (run.builtin.knownS >= 0) afterBuiltin.push_back(run.builtin.knownS - run.lastCreatedS);
      }
      if (run.monitor.knownS > 0 && run.builtin.knownS > 0 && run.floor.knownS > 0) {
        tRatioB.push_back(run.monitor.knownS / run.builtin.knownS);
        tRatioF.push_back(run.monitor.knownS / run.floor.knownS);
        cpuRatioF.push_back(run.monitor.cpuS / run.floor.cpuS);
        cpuRatioB.push_back(run.monitor.cpuS / run.builtin.cpuS);
      }
      if (run.monitor.hwmKb > 0 && run.floor.hwmKb > 0 && run.builtin.hwmKb > 0) {
        rssRatioLine.push_back((run.monitor.hwmKb / 1024.0) / (run.floor.hwmKb / 1024.0 + recordsMiB));
        rssRatioB.push_back(double(run.monitor.hwmKb) / double(run.builtin.hwmKb));
      }
      exactRuns += run.monitor.exact ? 1 : 0;
    }
    std::printf("\nK=%d (min / median / max over %d runs)\n", k, runs);
    std::printf("  time until all known, monitor        %s s\n", MinMedMax(tMon, "%.2f").c_str());
    std::printf("  time until all known, floor          %s s\n", MinMedMax(tFloor, "%.2f").c_str());
    std::printf("  time until all known, built-in       %s s\n", MinMedMax(tBuiltin, "%.2f").c_str());
    std::printf("  after the last creation, monitor     %s s   (goal < 3 s)\n", MinMedMax(afterMon, "%.2f").c_str());
    std::printf("  after the last creation, built-in    %s s\n", MinMedMax(afterBuiltin, "%.2f").c_str());
    std::printf("  time ratio to built-in               %s   (goal <= 1.1)\n", MinMedMax(tRatioB, "%.2f").c_str());
    std::printf("  time ratio to floor                  %s\n", MinMedMax(tRatioF, "%.2f").c_str());
    std::printf("  monitor: every full QoS known        %s s\n", MinMedMax(tDesc, "%.2f").c_str());
    std::printf("  CPU until known, monitor             %s s\n", MinMedMax(cpuMon, "%.2f").c_str());
    std::printf("  CPU until known, floor               %s s\n", MinMedMax(cpuFloor, "%.2f").c_str());
    std::printf("  CPU until known, built-in            %s s\n", MinMedMax(cpuBuiltin, "%.2f").c_str());
    std::printf("  CPU ratio to floor                   %s   (goal <= 1.15)\n", MinMedMax(cpuRatioF, "%.2f").c_str());
    std::printf("  CPU ratio to built-in                %s   (goal <= 1.3)\n", MinMedMax(cpuRatioB, "%.2f").c_str());
    std::printf("  steady state, monitor                %s core   (goal <= 0.15)\n", MinMedMax(coreMon, "%.3f").c_str());
    std::printf("  steady state, floor                  %s core\n", MinMedMax(coreFloor, "%.3f").c_str());
    std::printf("  steady state, built-in               %s core\n", MinMedMax(coreBuiltin, "%.3f").c_str());
    std::printf("  peak RSS, monitor                    %s MiB\n", MinMedMax(rssMon, "%.1f").c_str());
    std::printf("  peak RSS, floor                      %s MiB (+ records %.1f MiB)\n", MinMedMax(rssFloor, "%.1f").c_str(),
                recordsMiB);
    std::printf("  peak RSS, built-in                   %s MiB\n", MinMedMax(rssBuiltin, "%.1f").c_str());
    std::printf("  RSS ratio to floor + records         %s   (goal <= 1.0)\n", MinMedMax(rssRatioLine, "%.2f").c_str());
    std::printf("  RSS ratio to built-in                %s\n", MinMedMax(rssRatioB, "%.2f").c_str());
    std::printf("  generator creation (slowest process) %s s   (goal < 1 s for K=1)\n",
                MinMedMax(created, "%.2f").c_str());
    std::printf("  registry exact                       %d of %d runs\n\n", exactRuns, runs);
    std::fflush(stdout);
  }
  unlink(xml.c_str());
  return 0;
}
