#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace soccer {

enum class LogLevel { Info, Warning, Error };

// An entry's text lives in its Log's own storage: valid until the Log drops
// the entry (Clear, or the oldest half going when the log is full).
struct LogEntry {
  LogLevel level;
  std::string_view text;
};

// The console log of one World: three levels, echoed to stderr (unless
// silenced) and kept in memory so tests can read what was said. The texts are
// kept in large blocks rather than a string each, so that a line said during
// play allocates nothing once the first block is there.
class Log {
 public:
  explicit Log(std::string prefix = {}) : prefix_(std::move(prefix)) {}
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;

  void Info(std::string_view text) { Write(LogLevel::Info, {text}); }
  void Warning(std::string_view text) { Write(LogLevel::Warning, {text}); }
  void Error(std::string_view text) { Write(LogLevel::Error, {text}); }
  // The parts are one line, joined without building it first.
  void Info(std::initializer_list<std::string_view> parts) { Write(LogLevel::Info, parts); }
  void Write(LogLevel level, std::string_view text) { Write(level, {text}); }
  void Write(LogLevel level, std::initializer_list<std::string_view> parts);

  // Echo to stderr from this level up; Info by default.
  void SetEchoLevel(LogLevel level) { echoLevel_ = level; }
  void SetEcho(bool on) { echo_ = on; }
  void SetPrefix(std::string prefix) { prefix_ = std::move(prefix); }

  const std::vector<LogEntry>& Entries() const { return entries_; }
  // True if an entry of this level contains the text.
  bool Contains(LogLevel level, std::string_view text) const;
  size_t Count(LogLevel level) const;
  void Clear();

 private:
  static constexpr size_t kMaxEntries = 10000;  // a runaway loop must not eat memory
  static constexpr size_t kBlockBytes = 64 * 1024;
  static constexpr size_t kFirstEntries = 1024;

  struct Block {
    std::unique_ptr<char[]> bytes;
    size_t size = 0, used = 0;
  };
  // Room for `bytes` more text, in the last block or a new one.
  char* Room(size_t bytes);
  void DropOldestHalf();

  std::string prefix_;
  std::vector<LogEntry> entries_;
  std::vector<Block> blocks_;
  LogLevel echoLevel_ = LogLevel::Info;
  bool echo_ = true;
};

}  // namespace soccer
