#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "engine/core/AsyncResult.h"
#include "engine/http/HttpResponse.h"

namespace soccer {

class World;

// HTTP GET for the game, per World. Transfers run on one worker thread of
// this client; each result resolves on the main thread at the start of a
// frame (through World::Post), never inside Get. Only http and https
// addresses are fetched, including after redirects (at most kMaxRedirects).
// Every transfer has a timeout and a cap on the body: past the cap it is
// aborted with the error "body too large".
//
// The World may be destroyed with transfers in flight: they are aborted, the
// worker is joined, and their results are dropped unresolved.
class HttpClient {
 public:
  static constexpr double kDefaultTimeoutSeconds = 10.0;
  static constexpr double kMaxTimeoutSeconds = 600.0;
  static constexpr size_t kDefaultMaxBodyBytes = 1u << 20;
  static constexpr size_t kMaxBodyBytesLimit = 256u << 20;
  static constexpr long kMaxRedirects = 5;
  static constexpr size_t kMaxInFlight = 32;
  static constexpr size_t kMaxURLBytes = 8192;

  explicit HttpClient(World& world);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  AsyncResult<HttpResponse> Get(std::string_view url, double timeoutSeconds = kDefaultTimeoutSeconds,
                                size_t maxBodyBytes = kDefaultMaxBodyBytes);

  // Requests sent and not yet resolved.
  size_t InFlight() const { return pending_.size(); }

 private:
  class Worker;

  void Complete(uint64_t id, HttpResponse response);
  void FailSoon(AsyncResult<HttpResponse> result, std::string error);

  World& world_;
  // Main thread only: the worker never holds a result, so callbacks and what
  // they capture are only ever touched on the main thread.
  std::unordered_map<uint64_t, AsyncResult<HttpResponse>> pending_;
  uint64_t nextId_ = 1;
  std::unique_ptr<Worker> worker_;  // started by the first request
};

}  // namespace soccer
