#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "net/protocol/Messages.h"
#include "net/transport/Transport.h"
#include "server/RoomDirectory.h"
#include "server/RoomServerSettings.h"
#include "server/ServerPeer.h"
#include "server/Session.h"

namespace soccer {

struct RoomServerStats {
  uint64_t messages = 0;     // well-formed messages handled
  uint64_t malformed = 0;    // could not be decoded, or on the wrong channel
  uint64_t rateLimited = 0;
  uint64_t refused = 0;      // well-formed but not allowed (not the authority, unknown id, ...)
  uint64_t closedForAbuse = 0;
  uint64_t ticks = 0;
  uint64_t directoryErrors = 0;  // failed directory calls (as the directory counts them)
  uint64_t redirects = 0;        // joins sent on to another server of the fleet
  uint64_t drainsRefused = 0;    // drain requests without the right admin token
  // Wall time of each Update that ran a relay tick, per kTickTimeBuckets bucket.
  uint64_t tickTimeCounts[kTickTimeBucketCount] = {};
  uint64_t tickTimeSumMicros = 0;
};

// The room server: regions, their sessions, and the connections of the
// players in them. Single-threaded; Update does everything that is due:
// take in what the transport has, answer it, run the relay ticks at the
// tick rate by the transport's clock, and flush.
class RoomServer : private ServerOutbox {
 public:
  // With a directory the server is one of a fleet: it registers there,
  // finds and places sessions through it, and sends joins on to the server
  // that serves them. Without one it serves every join itself.
  RoomServer(Transport& transport, RoomServerSettings settings = {}, RoomDirectory* directory = nullptr);
  ~RoomServer() override;
  RoomServer(const RoomServer&) = delete;
  RoomServer& operator=(const RoomServer&) = delete;

  void Update();
  // The transport's time at which Update has work of its own (the next tick),
  // whatever arrives before.
  double NextDue() const { return started_ ? nextTick_ : 0.0; }

  // No new session from now on; running ones play on to their end.
  void BeginDrain();
  bool Draining() const { return draining_; }
  // Draining and no session left: the server may stop.
  bool Drained() const { return draining_ && SessionCount() == 0; }
  size_t PlayerCount() const;

  StatusReplyMsg Status() const;
  size_t SessionCount() const;
  size_t ConnectionCount() const { return peers_.size(); }
  const RoomServerStats& Stats() const { return stats_; }
  Log& log() { return log_; }
  const RoomServerSettings& Settings() const { return settings_; }

 private:
  void Send(ServerPeer& peer, const Message& message) override;
  void OnConnected(ConnectionId id);
  void OnDisconnected(ConnectionId id, std::string_view reason);
  void OnReceived(ServerPeer& peer, Channel channel, std::span<const uint8_t> bytes);
  void HandleJoin(ServerPeer& peer, const JoinRequestMsg& request);
  void HandleDrain(ServerPeer& peer, const DrainRequestMsg& request);
  void CountTickTime(double seconds);
  void Refuse(ServerPeer& peer, JoinRefusal reason);
  void Drop(ServerPeer& peer, uint64_t& counter);
  void Close(ServerPeer& peer, std::string_view reason);
  void CheckJoinTimeouts(double now);
  // True on a relay tick.
  bool Tick();
  // Any session of that name in the region (the names quick matches avoid).
  Session* FindByName(const std::string& region, const std::string& name) const;
  // The private or the public room of that name.
  Session* FindRoom(const std::string& region, const std::string& name, bool privateRoom) const;
  std::string UniqueName(const std::string& region, const std::string& wanted);
  Session& CreateSession(const JoinRequestMsg& request, const std::string& name);
  void RemoveSession(Session* session);

  // The fleet's side (directory_ set).
  // A join none of this server's sessions takes: sent on, claimed, or refused.
  void RouteNewSession(ServerPeer& peer, const JoinRequestMsg& request);
  void Redirect(ServerPeer& peer, const std::string& address);
  void ClaimFor(ServerPeer& peer, const JoinRequestMsg& request, std::string name, int attempt);
  void OnClaimed(const RoomDirectory::ClaimResult& result);
  void UpdateDirectory(double now);
  FleetServer SelfEntry() const;
  std::vector<RoomListing> OpenRooms(const std::string& region) const;
  static RoomKey KeyOf(const JoinRequestMsg& request, const std::string& name);

  Transport& transport_;
  RoomServerSettings settings_;
  Log log_{"server"};
  RoomServerStats stats_;
  std::map<ConnectionId, std::unique_ptr<ServerPeer>> peers_;
  // region -> sessions in creation order
  std::map<std::string, std::vector<std::unique_ptr<Session>>> regions_;
  std::vector<std::pair<ConnectionId, std::string>> closing_;
  uint64_t nextSessionOrder_ = 1;
  uint32_t nameCounter_ = 0;
  double nextTick_ = 0.0;
  double nextRtts_ = 0.0;
  double nextJoinCheck_ = 0.0;
  bool started_ = false;
  bool draining_ = false;
  bool sentSinceFlush_ = false;
  std::vector<TransportEvent> events_;
  std::vector<uint8_t> scratch_;
  Message stateIn_ = StateMsg{};
  Message otherIn_;

  RoomDirectory* directory_ = nullptr;
  // Joins waiting for the directory to grant their new session's name.
  struct PendingJoin {
    ConnectionId connection = 0;
    JoinRequestMsg request;
    std::string name;
    int attempt = 0;
  };
  std::map<uint64_t, PendingJoin> pendingJoins_;
  uint64_t nextTicket_ = 1;
  double nextPublish_ = 0.0;
  bool publishSoon_ = false;
  bool directoryHealthy_ = false;
  bool directoryReported_ = false;  // the state has been logged once
};

}  // namespace soccer
