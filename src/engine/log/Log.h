#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace soccer {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
  LogLevel level;
  std::string text;
};

// The console log of one World: three levels, echoed to stderr (unless
// silenced) and kept in memory so tests can read what was said.
class Log {
 public:
  explicit Log(std::string prefix = {}) : prefix_(std::move(prefix)) {}

  void Info(std::string_view text) { Write(LogLevel::Info, text); }
  void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  void Error(std::string_view text) { Write(LogLevel::Error, text); }
  void Write(LogLevel level, std::string_view text);

  // Echo to stderr from this level up; Info by default.
  void SetEchoLevel(LogLevel level) { echoLevel_ = level; }
  void SetEcho(bool on) { echo_ = on; }
  void SetPrefix(std::string prefix) { prefix_ = std::move(prefix); }

  const std::vector<LogEntry>& Entries() const { return entries_; }
  // True if an entry of this level contains the text.
  bool Contains(LogLevel level, std::string_view text) const;
  size_t Count(LogLevel level) const;
  void Clear() { entries_.clear(); }

 private:
  static constexpr size_t kMaxEntries = 10000;  // a runaway loop must not eat memory

  std::string prefix_;
  std::vector<LogEntry> entries_;
  LogLevel echoLevel_ = LogLevel::Info;
  bool echo_ = true;
};

}  // namespace soccer
