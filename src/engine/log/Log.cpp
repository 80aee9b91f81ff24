/*
 * Stores log lines as text packed into large blocks, with a list of entries that view into them.
 * Write makes space if the list is full, takes one stretch from Room, joins the parts there,
 * records the entry and may echo it. Blocks must outlive the entries that point into them, which
 * is why trimming copies the kept texts and Clear drops the entries along with the blocks.
 */
#include "engine/log/Log.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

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

char* Log::Room(size_t bytes) {
  if (blocks_.empty() || blocks_.back().size - blocks_.back().used < bytes) {
    Block block;
    // A text longer than kBlockBytes gets a block of exactly its own size. What was left in the
    // previous block stays unused.
    block.size = std::max(bytes, kBlockBytes);
    block.bytes = std::make_unique<char[]>(block.size);
    blocks_.push_back(std::move(block));
  }
  Block& last = blocks_.back();
  char* at = last.bytes.get() + last.used;
  last.used += bytes;
  return at;
}

void Log::DropOldestHalf() {
  // The kept texts move to fresh blocks so that the old ones can go.
  std::vector<Block> old;
  // The old blocks must live until this function returns, as the entries' views still point into
  // them while Room, finding blocks_ empty, starts new ones.
  old.swap(blocks_);
  entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(kMaxEntries / 2));
  for (LogEntry& e : entries_) {
    char* at = Room(e.text.size());
    if (!e.text.empty()) std::memcpy(at, e.text.data(), e.text.size());
    e.text = std::string_view(at, e.text.size());
  }
}

void Log::Write(LogLevel level, std::initializer_list<std::string_view> parts) {
  // At 10000 entries the oldest 5000 go before the new one is added, so the cap is never passed.
  if (entries_.size() >= kMaxEntries) DropOldestHalf();
  if (entries_.capacity() == 0) entries_.reserve(kFirstEntries);
  size_t length = 0;
  for (std::string_view part : parts) length += part.size();
  char* at = Room(length);
  char* end = at;
  for (std::string_view part : parts) {
    if (!part.empty()) std::memcpy(end, part.data(), part.size());
    end += part.size();
  }
  const std::string_view text(at, length);
  entries_.push_back({level, text});
  if (echo_ && level >= echoLevel_) {
    // The text has no terminating zero, so its length is passed as the precision.
    std::fprintf(stderr, "%s%s[%s] %.*s\n", prefix_.c_str(), prefix_.empty() ? "" : " ",
                 LevelName(level), static_cast<int>(text.size()), text.data());
  }
}

bool Log::Contains(LogLevel level, std::string_view text) const {
  for (const LogEntry& e : entries_)
    if (e.level == level && e.text.find(text) != std::string_view::npos) return true;
  return false;
}

size_t Log::Count(LogLevel level) const {
  size_t n = 0;
  for (const LogEntry& e : entries_) n += e.level == level;
  return n;
}

void Log::Clear() {
  entries_.clear();
  // The first block stays for what is said next.
  if (blocks_.size() > 1) blocks_.erase(blocks_.begin() + 1, blocks_.end());
  // Rewinding lets new text overwrite the old bytes without an allocation.
  if (!blocks_.empty()) blocks_.front().used = 0;
}

}  // namespace soccer
