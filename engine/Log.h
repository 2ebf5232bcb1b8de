#pragma once
// The debug log: every line the game or the engine writes goes through here so that
// tests and scenarios can read what was said.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  static void Info(std::string_view text) { write(LogLevel::Info, text); }
  static void Warning(std::string_view text) { write(LogLevel::Warning, text); }
  static void Error(std::string_view text) { write(LogLevel::Error, text); }
  static void write(LogLevel level, std::string_view text);

  // Lines kept for readers; bounded so a long session cannot grow without end.
  static const std::vector<LogLine>& lines();
  // Index of the next line to be written; counts every line ever written.
  static std::size_t written();
  // Lines from the absolute index `from` on that are still kept.
  static std::vector<LogLine> since(std::size_t from);
  static void clear();

  // Info lines go to stdout only when echo is on; warnings and errors always reach stderr.
  static void setEcho(bool infoToStdout);
  static void setQuiet(bool quiet);
};

}  // namespace engine
