#pragma once
// The game's own frame-time log (--frame-log FILE): one line per buffer swap with the time,
// the frame's interval, the render scale, the process's peak memory, the CPU time the whole
// process and each thread spent since the last swap; the first line is the cold start, from
// the process's own start. Written as CSV, so that a spreadsheet or a short
// script reads it.
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

namespace frontend {

class FrameLog {
 public:
  // False with `error` set when the file cannot be written.
  bool open(const std::string& path, std::string& error);
  bool isOpen() const { return file_ != nullptr; }
  // Right after a swap.
  void swapped(float renderScale);
  ~FrameLog();

 private:
  std::FILE* file_ = nullptr;
  std::uint64_t frame_ = 0;
  double start_ = 0, last_ = 0;
  double processCpu_ = 0;            // CPU seconds of all threads, the ended ones included
  std::map<int, double> threadCpu_;  // thread id: CPU seconds at the last swap
};

}  // namespace frontend
