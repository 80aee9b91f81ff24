#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace soccer {

class AgonesLifecycle;
class AgonesSdk;
class HttpListener;
class RoomServer;

// What a room server offers its operators around the relay, serviced from
// the server's loop: the metrics page and the orchestrator's lifecycle.
class ServerOps {
 public:
  struct Options {
    std::string bind = "127.0.0.1";
    uint16_t metricsPort = 0;  // 0: no metrics listener
    bool agones = false;
    std::vector<std::string> regions;
  };

  // nullptr and `error` when the metrics port cannot be had.
  static std::unique_ptr<ServerOps> Start(const Options& options, std::string& error);
  ~ServerOps();
  ServerOps(const ServerOps&) = delete;
  ServerOps& operator=(const ServerOps&) = delete;

  // After each Update of the server's loop.
  void Service(const RoomServer& server);
  // The server has stopped: the orchestrator is told (waited for a few seconds).
  // False when it could not be.
  bool Finish();

  // "http://bind:port/metrics", or empty without a listener.
  std::string MetricsUrl() const;

  static constexpr double kMetricsServiceInterval = 0.005;

 private:
  ServerOps() = default;

  std::string bind_;
  std::unique_ptr<HttpListener> metrics_;
  std::unique_ptr<AgonesSdk> agonesSdk_;
  std::unique_ptr<AgonesLifecycle> agones_;
  double nextMetrics_ = 0.0;
};

}  // namespace soccer
