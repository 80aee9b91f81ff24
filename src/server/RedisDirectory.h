#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "server/RoomDirectory.h"

struct redisContext;

namespace soccer {

// The fleet's directory on Redis. A worker thread owns the connection and
// every call on it (each with a timeout); the server loop only trades
// requests and answers with it under a lock, so Redis never holds up the
// relay. Keys (all under "soccer:"):
//
//   soccer:servers                  a set of server ids, tidied by readers
//   soccer:server:<id>              the server's entry (DirectoryRecord), TTL 3 s, set every second
//   soccer:room:<region>:<o|p>:<name>  the id of the server hosting that public (o) or
//                                   private (p) room, SET NX when made, TTL 3 s kept up by its owner
//
// A lost connection is made again with a growing pause (0.25 s to 4 s);
// on return the server's entry and its rooms are written again.
class RedisDirectory : public RoomDirectory {
 public:
  struct Endpoint {
    std::string host;
    int port = 6379;
  };
  struct Timing {
    int entryTtlMs = 3000;
    double publishInterval = 1.0;
    double callTimeout = 0.5;
    double minBackoff = 0.25;
    double maxBackoff = 4.0;
  };

  // "redis://HOST:PORT" (the port may be left out); nullopt and a reason otherwise.
  static std::optional<Endpoint> ParseUrl(const std::string& url, std::string& error);
  // A fresh random id for a server.
  static std::string NewServerId();

  RedisDirectory(Endpoint endpoint, std::string serverId);
  RedisDirectory(Endpoint endpoint, std::string serverId, Timing timing);
  ~RedisDirectory() override;
  RedisDirectory(const RedisDirectory&) = delete;
  RedisDirectory& operator=(const RedisDirectory&) = delete;

  void Publish(FleetServer self, std::vector<RoomKey> claims) override;
  void Claim(uint64_t ticket, RoomKey room) override;
  void Release(RoomKey room) override;
  std::vector<ClaimResult> TakeClaims() override;
  DirectoryView View() const override;
  bool Healthy() const override { return healthy_.load(); }
  uint64_t Errors() const override { return errors_.load(); }
  const std::string& ServerId() const override { return id_; }

  static std::string RoomKeyName(const RoomKey& room);

 private:
  struct Reply;
  struct Pending {
    uint64_t ticket = 0;
    RoomKey room;
  };

  void Run();
  bool Connect();
  void Disconnect();
  // One call; an empty reply (and the connection dropped) on any failure.
  std::unique_ptr<Reply> Call(const std::vector<std::string>& args);
  bool WriteEntry(const FleetServer& self, const std::vector<RoomKey>& claims);
  bool ReadView();
  std::optional<ClaimResult> DoClaim(const Pending& pending);
  bool DoRelease(const RoomKey& room);
  void Failed();

  const Endpoint endpoint_;
  const std::string id_;
  const Timing timing_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::optional<std::pair<FleetServer, std::vector<RoomKey>>> publish_;
  std::deque<Pending> claims_;
  std::deque<RoomKey> releases_;
  std::vector<ClaimResult> results_;
  DirectoryView view_;
  std::atomic<bool> healthy_{false};
  std::atomic<uint64_t> errors_{0};

  // The worker's own.
  redisContext* redis_ = nullptr;
  std::vector<std::string> held_;  // room keys written by the last publish
  std::thread worker_;
};

}  // namespace soccer
