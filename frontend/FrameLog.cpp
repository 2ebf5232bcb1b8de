#include "frontend/FrameLog.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#if defined(__linux__)
#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace frontend {

namespace {

double nowSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct ThreadTime {
  int id;
  std::string name;
  double cpu;  // seconds, user and system
};

// Every thread of the process, from /proc (the driver's own threads included).
std::vector<ThreadTime> threadTimes() {
  std::vector<ThreadTime> out;
#if defined(__linux__)
  static const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
  DIR* dir = opendir("/proc/self/task");
  if (dir == nullptr) return out;
  while (dirent* e = readdir(dir)) {
    if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
    const std::string task = std::string("/proc/self/task/") + e->d_name;
    std::ifstream commFile(task + "/comm");
    std::string name;
    std::getline(commFile, name);
    // The thread's own CPU clock (Linux names one for every thread by its id) has
    // nanoseconds; stat's ticks are 10 ms, too coarse for a frame, and serve only without it.
    double cpu = -1;
    const int tid = std::atoi(e->d_name);
    const auto clock = static_cast<clockid_t>((~static_cast<unsigned>(tid) << 3) | 6u);
    timespec ts{};
    if (clock_gettime(clock, &ts) == 0) cpu = static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
    if (cpu < 0) {
      std::ifstream in(task + "/stat");
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      const auto close = text.rfind(')');
      if (close == std::string::npos) continue;
      std::istringstream rest(text.substr(close + 2));
      std::string field;
      unsigned long long utime = 0, stime = 0;
      for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
      }
      cpu = static_cast<double>(utime + stime) / tick;
    }
    out.push_back({tid, name, cpu});
  }
  closedir(dir);
#endif
  return out;
}

double processCpuSeconds() {
  timespec ts{};
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts) != 0) return 0;
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// How long ago the process started, so that the first line is the whole start; the log's
// opening when that cannot be told.
double sinceProcessStart() {
#if defined(__linux__)
  std::ifstream in("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');
  timespec boot{};
  if (close != std::string::npos && clock_gettime(CLOCK_BOOTTIME, &boot) == 0) {
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 22 && rest >> field; ++i)
      if (i == 22) {
        const double started = std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK));
        const double up = static_cast<double>(boot.tv_sec) + static_cast<double>(boot.tv_nsec) * 1e-9;
        return up > started ? up - started : 0;
      }
  }
#endif
  return 0;
}

long peakKilobytes() {
#if defined(__linux__)
  rusage u{};
  if (getrusage(RUSAGE_SELF, &u) == 0) return u.ru_maxrss;
#endif
  return 0;
}

}  // namespace

bool FrameLog::open(const std::string& path, std::string& error) {
  file_ = std::fopen(path.c_str(), "w");
  if (file_ == nullptr) {
    error = "cannot write the frame log " + path + ": " + std::strerror(errno);
    return false;
  }
  std::fputs(
      "frame,time_ms,interval_ms,render_scale,peak_kb,process_cpu_ms,threads (name:tid=cpu_ms since the last swap; "
      "the first line counts from the process's start)\n",
      file_);
  // The first line is the cold start: time, and every thread's CPU, since the process began.
  start_ = last_ = nowSeconds() - sinceProcessStart();
  return true;
}

void FrameLog::swapped(float renderScale) {
  if (file_ == nullptr) return;
  const double now = nowSeconds();
  // The threads first, the process after: read the other way round, a thread that ran in
  // between would show more time than the whole process it belongs to.
  const std::vector<ThreadTime> threads = threadTimes();
  const double process = processCpuSeconds();
  std::fprintf(file_, "%llu,%.3f,%.3f,%.2f,%ld,%.1f,", static_cast<unsigned long long>(++frame_), (now - start_) * 1e3,
               (now - last_) * 1e3, static_cast<double>(renderScale), peakKilobytes(), (process - processCpu_) * 1e3);
  last_ = now;
  processCpu_ = process;
  bool first = true;
  for (const ThreadTime& t : threads) {
    double& before = threadCpu_[t.id];
    std::fprintf(file_, "%s%s:%d=%.1f", first ? "" : " ", t.name.c_str(), t.id, (t.cpu - before) * 1e3);
    before = t.cpu;
    first = false;
  }
  std::fputc('\n', file_);
}

FrameLog::~FrameLog() {
  if (file_) std::fclose(file_);
}

}  // namespace frontend
