#include "engine/prefs/PrefsFlusher.h"

#include <sqlite3.h>

namespace soccer {

namespace {
constexpr int kBusyTimeoutMs = 2000;
}  // namespace

PrefsFlusher::PrefsFlusher(std::filesystem::path path) : path_(std::move(path)), thread_([this] { Run(); }) {}

PrefsFlusher::~PrefsFlusher() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void PrefsFlusher::Request() {
  {
    const std::lock_guard lock(mutex_);
    ++requested_;
  }
  wake_.notify_all();
}

void PrefsFlusher::Wait() {
  std::unique_lock lock(mutex_);
  const uint64_t target = requested_;
  done_.wait(lock, [&] { return served_ >= target || stop_; });
}

uint64_t PrefsFlusher::Completed() const {
  const std::lock_guard lock(mutex_);
  return completed_;
}

void PrefsFlusher::Run() {
  sqlite3* db = nullptr;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || requested_ > served_; });
    if (requested_ == served_) break;  // stopping with nothing asked for
    const uint64_t target = requested_;
    lock.unlock();
    if (!db) {
      // Never creates the file: it is the store's to make.
      if (sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        db = nullptr;
      } else {
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        // Syncs the log before copying it and the file after: the durable half.
        sqlite3_exec(db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
        // A connection finds the file in WAL mode only at its first read;
        // until then a checkpoint is a no-op that reports success.
        sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
      }
    }
    bool flushed = false;
    if (db)
      flushed = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) == SQLITE_OK;
    lock.lock();
    served_ = target;
    if (flushed) ++completed_;
    done_.notify_all();
  }
  lock.unlock();
  if (db) sqlite3_close_v2(db);
}

}  // namespace soccer
