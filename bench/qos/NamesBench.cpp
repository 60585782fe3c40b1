// Cost of reading participant names from user data, on one thread and on
// several threads at once (the calls share one compiled pattern under a
// lock), and of the statistics texts.
//   qos_names_bench [calls-per-thread]
#include <wx/init.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ParticipantNamesAndStatisticsTexts.h"

namespace {

// Zeroes the whole policy, then copies the text bytes with no terminator and sets size to the text
// length.
dds_UserDataQosPolicy UserData(const std::string& text) {
  dds_UserDataQosPolicy data;
  std::memset(&data, 0, sizeof data);
  std::memcpy(data.value, text.data(), text.size());
  data.size = static_cast<uint32_t>(text.size());
  return data;
}

// Starts `threads` threads that each make `calls` calls on the same data. It returns the total
// wall time divided by all calls, so with four threads of 200,000 calls taking 0.4 s it reports
// 500 ns.
double NamesPerCallNs(int threads, long calls) {
  const dds_UserDataQosPolicy data = UserData("name=talker;namespace=/demo/robot;");
  auto work = [&] {
    wxString ns;
    wxString name;
    for (long i = 0; i < calls; ++i) {
      // Aborting on a failed parse keeps the failure path from being timed as if it were the
      // normal one.
      if (!GetUserDataToName(data, &ns, &name)) std::abort();
    }
  };
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) pool.emplace_back(work);
  for (auto& t : pool) t.join();
  const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
  return elapsed.count() / (static_cast<double>(calls) * threads);
}

}  // namespace

int main(int argc, char** argv) {
  wxInitializer init;
  const long calls = argc > 1 ? std::atol(argv[1]) : 200000;
  NamesPerCallNs(1, 1000);  // compiles the pattern
  for (int threads : {1, 2, 4, 8}) {
    std::printf("GetUserDataToName: %d thread(s): %.0f ns per call (wall time / calls)\n", threads,
                NamesPerCallNs(threads, calls));
  }
  const DDSMonitoring_PacketStatistics stats{123456789, 42, 987654321, 4096};
  const auto start = std::chrono::steady_clock::now();
  size_t total = 0;
  // The lengths are summed and printed so each result is used and the call is kept in the loop.
  for (long i = 0; i < calls; ++i) total += StatCountToString(stats).length();
  const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
  std::printf("StatCountToString: %.0f ns per call (%zu chars)\n", elapsed.count() / calls, total);
  return 0;
}
