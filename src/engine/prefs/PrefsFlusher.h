#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <thread>

namespace soccer {

// Makes a store file's committed changes durable away from the main thread.
//
// The store's own connection commits without syncing: a commit is one write
// into the WAL log, which survives the process being killed at any moment
// and costs the frame no disk flush. What remains is the flush that makes it
// survive a power cut (the checkpoint, with its fsync calls), and on a busy
// disk that can take longer than a frame. It runs here, on a thread of its
// own with its own connection at synchronous=NORMAL, as a passive checkpoint
// that never blocks a writer. Requests that arrive while one runs are served
// by the next.
class PrefsFlusher {
 public:
  explicit PrefsFlusher(std::filesystem::path path);
  // Finishes a flush still asked for, then stops.
  ~PrefsFlusher();
  PrefsFlusher(const PrefsFlusher&) = delete;
  PrefsFlusher& operator=(const PrefsFlusher&) = delete;

  void Request();
  // Blocks until every flush asked for before the call has run.
  void Wait();
  // Flushes run so far.
  uint64_t Completed() const;

 private:
  void Run();

  const std::filesystem::path path_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  uint64_t requested_ = 0;
  uint64_t served_ = 0;
  uint64_t completed_ = 0;
  bool stop_ = false;
  std::thread thread_;  // last: starts once everything it reads is made
};

}  // namespace soccer
