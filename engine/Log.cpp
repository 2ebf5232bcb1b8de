#include "engine/Log.h"

#include <cstdio>
#include <mutex>

namespace engine {
namespace {
constexpr std::size_t kKeep = 4096;
struct State {
  std::vector<LogLine> lines;
  std::size_t written = 0;
  bool echo = false;
  bool quiet = false;
  // A level may load on a worker while the window opens: both may write.
  std::mutex lock;
};
State& state() {
  static State s;
  return s;
}
}  // namespace

void Log::write(LogLevel level, std::string_view text) {
  State& s = state();
  const std::lock_guard<std::mutex> hold(s.lock);
  if (s.lines.size() >= kKeep) s.lines.erase(s.lines.begin(), s.lines.begin() + kKeep / 2);
  s.lines.push_back({level, std::string(text)});
  ++s.written;
  if (s.quiet) return;
  if (level == LogLevel::Info) {
    if (s.echo) std::fprintf(stdout, "%.*s\n", static_cast<int>(text.size()), text.data());
  } else {
    std::fprintf(stderr, "%s: %.*s\n", level == LogLevel::Warning ? "warning" : "error", static_cast<int>(text.size()),
                 text.data());
  }
}

const std::vector<LogLine>& Log::lines() { return state().lines; }
std::size_t Log::written() {
  State& s = state();
  const std::lock_guard<std::mutex> hold(s.lock);
  return s.written;
}
std::vector<LogLine> Log::since(std::size_t from) {
  State& s = state();
  const std::lock_guard<std::mutex> hold(s.lock);
  const std::size_t first = s.written - s.lines.size();
  std::vector<LogLine> out;
  for (std::size_t i = from > first ? from - first : 0; i < s.lines.size(); ++i) out.push_back(s.lines[i]);
  return out;
}
void Log::clear() {
  State& s = state();
  const std::lock_guard<std::mutex> hold(s.lock);
  s.lines.clear();
}
void Log::setEcho(bool infoToStdout) { state().echo = infoToStdout; }
void Log::setQuiet(bool quiet) { state().quiet = quiet; }

}  // namespace engine
