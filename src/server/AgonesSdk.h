#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace soccer {

// The calls a game server makes to the orchestrator's SDK sidecar, over the
// sidecar's local HTTP REST gateway (http://localhost:PORT). Each call is
// queued and made in order on a worker thread of this object with short
// timeouts, so a sidecar that is slow or gone never stalls the relay. Calls
// the lifecycle hangs on (ready, allocate, shutdown) are tried again for a
// while: the sidecar may start after the server does.
class AgonesSdk {
 public:
  // baseUrl is like "http://localhost:9358", with no path.
  explicit AgonesSdk(std::string baseUrl);
  ~AgonesSdk();  // stops the worker; what is still queued is dropped
  AgonesSdk(const AgonesSdk&) = delete;
  AgonesSdk& operator=(const AgonesSdk&) = delete;

  // The sidecar's address from AGONES_SDK_HTTP_PORT, 9358 without it.
  static std::string DefaultUrl();

  void Ready();
  void Health();
  void Allocate();
  // A label on the game server's record. Both are made fit for a label
  // value (letters, digits, '-', '_', '.', at most 63, alphanumeric ends).
  void SetLabel(const std::string& key, const std::string& value);
  void Shutdown();

  // Waits until the queue is empty and nothing is in flight, or `seconds` pass.
  // True when everything went out.
  bool Flush(double seconds);
  // Calls that failed for good (after their retries), for the log and tests.
  uint64_t Failures() const;

  static std::string LabelValue(const std::string& text);

  static constexpr long kTimeoutMs = 1000;
  static constexpr int kLifecycleTries = 10;
  static constexpr size_t kMaxQueued = 64;

 private:
  struct Call {
    std::string method;
    std::string path;
    std::string body;
    int tries = 1;
  };
  void Enqueue(Call call);
  void Run();
  // True on a 2xx answer.
  bool Perform(const Call& call, std::string& error);

  const std::string baseUrl_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Call> queue_;
  bool busy_ = false;
  bool stop_ = false;
  uint64_t failures_ = 0;
  std::thread worker_;
};

}  // namespace soccer
