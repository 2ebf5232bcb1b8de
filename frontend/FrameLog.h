#pragma once
// The game's own frame-time log (--frame-log FILE): one line per buffer swap with the time,
// the frame's interval, the render scale, the CPU time each thread spent since the last
// swap and the process's peak memory. Written as CSV, so that a spreadsheet or a short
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
  std::map<int, double> threadCpu_;  // thread id: CPU seconds at the last swap
};

}  // namespace frontend
