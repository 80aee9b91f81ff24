#include "engine/log/Log.h"

#include <cstdio>

namespace soccer {

namespace {
const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    default: return "error";
  }
}
}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
  if (entries_.size() >= kMaxEntries) entries_.erase(entries_.begin(), entries_.begin() + kMaxEntries / 2);
  entries_.push_back({level, std::string(text)});
  if (echo_ && level >= echoLevel_) {
    std::fprintf(stderr, "%s%s[%s] %.*s\n", prefix_.c_str(), prefix_.empty() ? "" : " ",
                 LevelName(level), static_cast<int>(text.size()), text.data());
  }
}

bool Log::Contains(LogLevel level, std::string_view text) const {
  for (const LogEntry& e : entries_)
    if (e.level == level && e.text.find(text) != std::string::npos) return true;
  return false;
}

size_t Log::Count(LogLevel level) const {
  size_t n = 0;
  for (const LogEntry& e : entries_) n += e.level == level;
  return n;
}

}  // namespace soccer
