#include "ProcessStatistics.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace vaduzedi {

bool ProcessStatistics::Parse(const char* text, Sample& out) {
  out = Sample();
  // The command name (field 2) may hold spaces and parentheses: the fields
  // we need follow the last ')'.
  const char* p = text ? std::strrchr(text, ')') : nullptr;
  if (!p) return false;
  unsigned long utime = 0, stime = 0, vsize = 0;
  long rss = 0;
  // Fields 3.. : state ppid pgrp session tty tpgid flags minflt cminflt
  // majflt cmajflt utime(14) stime(15) cutime cstime priority nice threads
  // itrealvalue starttime vsize(23) rss(24)
  int n = std::sscanf(p + 1,
                      " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu %*d %*d %*d %*d %*d %*d %*u %lu %ld",
                      &utime, &stime, &vsize, &rss);
  if (n != 4) return false;
  const long ticks = sysconf(_SC_CLK_TCK);
  const long page = sysconf(_SC_PAGESIZE);
  if (ticks <= 0 || page <= 0) return false;
  out.user_cpu_ns = static_cast<int64_t>(utime) * (1000000000LL / ticks);
  out.kernel_cpu_ns = static_cast<int64_t>(stime) * (1000000000LL / ticks);
  out.virtual_bytes = vsize;
  out.resident_bytes = rss > 0 ? static_cast<uint64_t>(rss) * static_cast<uint64_t>(page) : 0;
  return true;
}

bool ProcessStatistics::Read(Sample& out) {
  out = Sample();
  FILE* f = std::fopen("/proc/self/stat", "r");
  if (!f) return false;
  char buf[1024];
  size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  buf[n] = 0;
  return Parse(buf, out);
}

}  // namespace vaduzedi
