// vaduzedi-sample-publisher: a small DDS application on the layer. It joins
// a domain with a named participant (user data "name=...;namespace=...;"),
// makes writers and readers on three topics with varied QoS, publishes at a
// steady rate and exits cleanly on SIGINT or SIGTERM.
//
// Usage: vaduzedi-sample-publisher [--domain N] [--name NAME]
//            [--namespace /NS] [--rate HZ] [--duration SECONDS]
// The middleware configuration comes from VADUZEDI_CONFIG.
#include <dds/dds.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "SamplePublisher.h"
#include "vaduzedi.h"
#include "vaduzedi_cyclone.h"

namespace {

// Set by the signal handler and polled by the publishing loop and its sleep loop, which wakes at
// least every 50 ms while waiting.
std::atomic<bool> g_stop{false};

void OnSignal(int) { g_stop = true; }

struct Options {
  int domain = 0;
  std::string name = "sample";
  std::string ns = "/vaduzedi/sample";
  double rate = 10.0;
  double duration = 0;  // 0 = until a signal
};

// Each flag consumes the following argument through next. An unknown flag, or a flag with no
// value, prints usage and returns false. Values go through atoi and atof, so non-numeric text
// becomes 0.
bool ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    // Advancing i here keeps the for loop from reading the value as another flag.
    auto next = [&](const char* what) -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "%s needs a value\n", what);
        return nullptr;
      }
      return argv[++i];
    };
    const char* v = nullptr;
    // When next fails, v stays null and the chain falls through to the usage branch. So a trailing
    // "--rate" prints both messages and returns false.
    if (a == "--domain" && (v = next("--domain")))
      o.domain = std::atoi(v);
    else if (a == "--name" && (v = next("--name")))
      o.name = v;
    else if (a == "--namespace" && (v = next("--namespace")))
      o.ns = v;
    else if (a == "--rate" && (v = next("--rate")))
      o.rate = std::atof(v);
    else if (a == "--duration" && (v = next("--duration")))
      o.duration = std::atof(v);
    else {
      std::fprintf(stderr,
                   "usage: %s [--domain N] [--name NAME] [--namespace /NS] [--rate HZ] [--duration SECONDS]\n",
                   argv[0]);
      return false;
    }
  }
  // Out-of-range rates, including 0 from unparsable text, fall back to 10 Hz. This keeps the later
  // 1.0 / rate period finite and positive.
  if (o.rate <= 0 || o.rate > 10000) o.rate = 10.0;
  return true;
}

// The caller owns the returned qos and deletes it after creating the entity. The 100 ms is the
// reliability max blocking time.
dds_qos_t* Qos(dds_reliability_kind_t reliability, dds_durability_kind_t durability, dds_history_kind_t history,
               int32_t depth) {
  dds_qos_t* q = dds_create_qos();
  dds_qset_reliability(q, reliability, DDS_MSECS(100));
  dds_qset_durability(q, durability);
  dds_qset_history(q, history, depth);
  return q;
}

// The qos is only needed for creation, so it is deleted at once. A null partition leaves the group
// in the default partition, and a negative return marks failure.
dds_entity_t PartitionGroup(dds_entity_t pp, bool publisher, const char* partition) {
  dds_qos_t* q = dds_create_qos();
  if (partition) dds_qset_partition1(q, partition);
  dds_entity_t e = publisher ? dds_create_publisher(pp, q, nullptr) : dds_create_subscriber(pp, q, nullptr);
  dds_delete_qos(q);
  return e;
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  // Bad arguments exit with 2; setup failures below exit with 1.
  if (!ParseOptions(argc, argv, opt)) return 2;

  // Both signals only set g_stop. Writers, readers and the participant are deleted in main after
  // the loop ends.
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnSignal;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);

  dds_DomainParticipantFactory* factory = dds_DomainParticipantFactory_get_instance();
  dds_DomainParticipantQos pq;
  // The qos is zeroed, filled from the defaults, and finalized right after the create call,
  // whether or not creation succeeded.
  std::memset(&pq, 0, sizeof pq);
  dds_DomainParticipantQos_copy(&pq, dds_PARTICIPANT_QOS_DEFAULT);
  const std::string userData = "name=" + opt.name + ";namespace=" + opt.ns + ";";
  // User data is cut to 256 bytes, so a long name or namespace loses its tail, including the last
  // ';'. The defaults give "name=sample;namespace=/vaduzedi/sample;", which is 39 bytes. No
  // terminating nul is copied.
  pq.user_data.size = static_cast<uint32_t>(userData.size() > 256 ? 256 : userData.size());
  std::memcpy(pq.user_data.value, userData.data(), pq.user_data.size);
  // One all-null entry with a count of 0 passes an empty property list.
  const dds_Property noProps[] = {{nullptr, nullptr}};
  _dds_DomainParticipant* participant =
      dds_DomainParticipantFactory_create_participant_w_props(factory, opt.domain, &pq, nullptr, 0, noProps);
  dds_DomainParticipantQos_finalize(&pq);
  if (!participant) {
    std::fprintf(stderr, "vaduzedi-sample-publisher: cannot join domain %d\n", opt.domain);
    return 1;
  }
  // Raw Cyclone topics, groups, writers and readers are created under this participant rather than
  // through the layer API.
  const dds_entity_t pp = vaduzedi_DomainParticipant_get_cyclone_participant(participant);

  // Topics.
  dds_entity_t tTemp = dds_create_topic(pp, &SamplePublisher_Temperature_desc, "SensorTemperature", nullptr, nullptr);
  dds_entity_t tCmd = dds_create_topic(pp, &SamplePublisher_Command_desc, "RobotCommand", nullptr, nullptr);
  dds_entity_t tStatus = dds_create_topic(pp, &SamplePublisher_RobotStatus_desc, "RobotStatus", nullptr, nullptr);

  // Writers and readers with varied QoS.
  dds_entity_t sensorsPub = PartitionGroup(pp, true, "sensors");
  dds_entity_t sensorsSub = PartitionGroup(pp, false, "sensors");
  dds_entity_t defaultPub = PartitionGroup(pp, true, nullptr);
  dds_entity_t defaultSub = PartitionGroup(pp, false, nullptr);

  // The reliable, transient-local writer still matches the best-effort, volatile reader, because
  // the offered qos is at least what is requested. The reader keeps only the newest sample.
  dds_qos_t* q = Qos(DDS_RELIABILITY_RELIABLE, DDS_DURABILITY_TRANSIENT_LOCAL, DDS_HISTORY_KEEP_LAST, 4);
  dds_entity_t wTemp = dds_create_writer(sensorsPub, tTemp, q, nullptr);
  dds_delete_qos(q);
  q = Qos(DDS_RELIABILITY_BEST_EFFORT, DDS_DURABILITY_VOLATILE, DDS_HISTORY_KEEP_LAST, 1);
  dds_entity_t rTemp = dds_create_reader(sensorsSub, tTemp, q, nullptr);
  dds_delete_qos(q);

  // With KEEP_ALL, the depth of 1 does not limit the history.
  q = Qos(DDS_RELIABILITY_BEST_EFFORT, DDS_DURABILITY_VOLATILE, DDS_HISTORY_KEEP_ALL, 1);
  dds_entity_t wCmd = dds_create_writer(defaultPub, tCmd, q, nullptr);
  dds_delete_qos(q);
  q = Qos(DDS_RELIABILITY_BEST_EFFORT, DDS_DURABILITY_VOLATILE, DDS_HISTORY_KEEP_LAST, 8);
  dds_entity_t rCmd = dds_create_reader(defaultSub, tCmd, q, nullptr);
  dds_delete_qos(q);

  // Both ends use exclusive ownership. The writer's 2 s deadline is within the reader's 5 s, which
  // deadline matching requires.
  q = Qos(DDS_RELIABILITY_RELIABLE, DDS_DURABILITY_VOLATILE, DDS_HISTORY_KEEP_LAST, 1);
  dds_qset_ownership(q, DDS_OWNERSHIP_EXCLUSIVE);
  dds_qset_ownership_strength(q, 5);
  dds_qset_deadline(q, DDS_SECS(2));
  dds_entity_t wStatus = dds_create_writer(defaultPub, tStatus, q, nullptr);
  dds_delete_qos(q);
  q = Qos(DDS_RELIABILITY_RELIABLE, DDS_DURABILITY_VOLATILE, DDS_HISTORY_KEEP_LAST, 2);
  dds_qset_ownership(q, DDS_OWNERSHIP_EXCLUSIVE);
  dds_qset_deadline(q, DDS_SECS(5));
  dds_entity_t rStatus = dds_create_reader(defaultSub, tStatus, q, nullptr);
  dds_delete_qos(q);

  // Negative values mark failed creations, all checked at once. Only the participant is deleted on
  // this path.
  if (tTemp < 0 || tCmd < 0 || tStatus < 0 || wTemp < 0 || rTemp < 0 || wCmd < 0 || rCmd < 0 || wStatus < 0 ||
      rStatus < 0) {
    std::fprintf(stderr, "vaduzedi-sample-publisher: cannot create its writers and readers\n");
    dds_DomainParticipantFactory_delete_participant(factory, participant);
    return 1;
  }
  std::printf("vaduzedi-sample-publisher: pid %d publishing in domain %d as %s\n", static_cast<int>(getpid()),
              opt.domain, userData.c_str());
  std::fflush(stdout);

  // The period comes from the rate; 10 Hz gives 100 ms. It is converted to the steady clock's
  // duration type so it can be added to time points.
  const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(1.0 / opt.rate));
  const auto start = std::chrono::steady_clock::now();
  auto next = start;
  uint64_t seq = 0;
  char location[] = "lab";
  char target[] = "robot-1";
  double args[2] = {0.5, -1.0};
  // Each pass writes a temperature sample and a status sample, sends a command every tenth pass,
  // drains all three readers, then waits for the next period.
  while (!g_stop) {
    // A duration of 0 skips this check and runs until a signal.
    if (opt.duration > 0 && std::chrono::steady_clock::now() - start > std::chrono::duration<double>(opt.duration))
      break;
    seq++;
    // Sensor id is seq % 3 and the value is 20.0 + (seq % 50) / 10. So seq 37 gives sensor 1 at
    // 23.7.
    SamplePublisher_Temperature t{static_cast<int32_t>(seq % 3), 20.0 + static_cast<double>(seq % 50) / 10.0, location,
                                  seq};
    if (dds_write(wTemp, &t) == DDS_RETCODE_OK)
      vaduzedi_DomainParticipant_count_written(participant, wTemp, 1, sizeof t);
    SamplePublisher_RobotStatus s{1, SamplePublisher_RUNNING, static_cast<double>(seq % 100), 2.0, seq};
    if (dds_write(wStatus, &s) == DDS_RETCODE_OK)
      vaduzedi_DomainParticipant_count_written(participant, wStatus, 1, sizeof s);
    // Commands go out on passes 10, 20 and so on, with code seq / 10. So pass 30 sends code 3.
    if (seq % 10 == 0) {
      SamplePublisher_Command c;
      std::memset(&c, 0, sizeof c);
      c.target = target;
      c.code = static_cast<int32_t>(seq / 10);
      // The arguments point at the local args array, so nothing has to be freed after the write.
      c.arguments._length = c.arguments._maximum = 2;
      c.arguments._buffer = args;
      if (dds_write(wCmd, &c) == DDS_RETCODE_OK)
        vaduzedi_DomainParticipant_count_written(participant, wCmd, 1, sizeof c);
    }
    // Drain the readers, counting what they received.
    for (dds_entity_t r : {rTemp, rCmd, rStatus}) {
      // Null slots make dds_take loan the samples, which dds_return_loan hands back. At most 16
      // samples per reader are taken each pass; the rest wait for later passes.
      void* buf[16] = {nullptr};
      dds_sample_info_t info[16];
      dds_return_t n = dds_take(r, buf, info, 16, 16);
      if (n > 0) {
        // Received bytes are counted as 0, since only loaned pointers are at hand.
        vaduzedi_DomainParticipant_count_received(participant, r, static_cast<uint64_t>(n), 0);
        dds_return_loan(r, buf, n);
      }
    }
    next += period;
    auto now = std::chrono::steady_clock::now();
    // A pass that overran resets the schedule to now, instead of running catch-up passes back to
    // back.
    if (next < now) next = now;
    // Sleeping in slices of at most 50 ms lets a signal end the wait early.
    while (!g_stop && std::chrono::steady_clock::now() < next)
      std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
          next - std::chrono::steady_clock::now(), std::chrono::milliseconds(50)));
  }

  // Writers and readers are deleted before the participant. Topics and groups are not deleted one
  // by one.
  for (dds_entity_t e : {wTemp, rTemp, wCmd, rCmd, wStatus, rStatus}) dds_delete(e);
  dds_DomainParticipantFactory_delete_participant(factory, participant);
  std::printf("vaduzedi-sample-publisher: stopped\n");
  return 0;
}
