/*
 * Runs the metrics page and the orchestrator's lifecycle beside the relay, each only when the
 * options ask for it. Start builds the parts, Service gives them a turn from the server's loop,
 * and Finish ends the lifecycle once the loop has stopped. A null pointer stands for a part not
 * asked for, so the later calls test it first.
 */
#include "server/ServerOps.h"

#include <chrono>

#include "server/AgonesLifecycle.h"
#include "server/AgonesSdk.h"
#include "server/HttpListener.h"
#include "server/MetricsText.h"
#include "server/RoomServer.h"

namespace soccer {

namespace {
double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

std::unique_ptr<ServerOps> ServerOps::Start(const Options& options, std::string& error) {
  // The constructor is private, which std::make_unique could not call.
  std::unique_ptr<ServerOps> ops(new ServerOps());
  ops->bind_ = options.bind;
  if (options.metricsPort != 0) {
    ops->metrics_ = HttpListener::Listen(options.bind, options.metricsPort, error);
    if (!ops->metrics_) return nullptr;
  }
  if (options.agones) {
    ops->agonesSdk_ = std::make_unique<AgonesSdk>(AgonesSdk::DefaultUrl());
    ops->agones_ = std::make_unique<AgonesLifecycle>(*ops->agonesSdk_, options.regions);
  }
  return ops;
}

// Defined here because unique_ptr needs the complete types to delete them, and the header only
// forward-declares them.
ServerOps::~ServerOps() = default;

void ServerOps::Service(const RoomServer& server) {
  const double now = SteadySeconds();
  // A scrape waits at most this long; under load the loop wakes far more often.
  if (metrics_ && now >= nextMetrics_) {
    // Counted from now rather than from the missed deadline, so a late loop owes no burst of
    // catch-up turns.
    nextMetrics_ = now + kMetricsServiceInterval;
    metrics_->Service("/metrics", [&] { return MetricsText(server.Status()); });
  }
  if (agones_) agones_->Update(server, now);
}

bool ServerOps::Finish() { return !agones_ || agones_->Finish(3.0); }

std::string ServerOps::MetricsUrl() const {
  return metrics_ ? "http://" + bind_ + ":" + std::to_string(metrics_->Port()) + "/metrics" : std::string();
}

}  // namespace soccer
