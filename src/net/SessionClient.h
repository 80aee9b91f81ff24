#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/ShutdownReason.h"
#include "net/protocol/Messages.h"
#include "net/replication/StateLink.h"
#include "net/transport/Transport.h"

namespace soccer {

class Log;

// A runner's link with the room server: the connection, the join handshake,
// pings and the round trip, and the state acknowledgements (StateLink). It
// decodes what arrives and hands over only well-formed messages on their
// proper channel; everything else is counted and dropped.
//
//   Idle → Connecting → Joining → Joined → Closed
//
// Connecting ends when the transport connects (the join request goes out)
// or fails; Joining ends with JoinAccepted or JoinRefused; any lost
// connection after joining, or no join within the timeout, ends in Closed
// with a reason; a connection lost before the join is answered is made
// again (Joining → Connecting) while the timeout leaves time. A redirect
// (another server of the fleet serves the join) connects there and sends
// the join again, once, within the same timeout.
class SessionClient {
 public:
  enum class Phase { Idle, Connecting, Joining, Joined, Closed };

  SessionClient(std::unique_ptr<Transport> transport, Log& log);
  ~SessionClient();
  SessionClient(const SessionClient&) = delete;
  SessionClient& operator=(const SessionClient&) = delete;

  void Start(const std::string& address, JoinRequestMsg join, double timeoutSeconds);
  // Appends the messages that arrived, in arrival order.
  void Poll(std::vector<Message>& out);
  // Reliable or unreliable by the message's type. Dropped unless joined
  // (or joining, for what the handshake needs).
  void Send(const Message& message);
  void Flush();
  // Says goodbye (Leave on the reliable channel), flushes and disconnects.
  void Leave();

  Phase GetPhase() const { return phase_; }
  ShutdownReason Failure() const { return failure_; }
  // Seconds; infinity until the first pong.
  double Rtt() const { return rtt_; }
  double Now() const { return transport_->Now(); }
  StateLink& Link() { return link_; }
  TransportStats Stats() const { return transport_->Stats(); }
  uint64_t Malformed() const { return malformed_; }
  // Connections made again because one ended before the join was answered.
  uint64_t JoinRetries() const { return joinRetries_; }
  // Joins sent on to another server of the fleet (at most one a start).
  uint64_t Redirects() const { return redirects_; }
  // Where the session is (or is being) joined: the start's address, or
  // the one a redirect named.
  const std::string& Address() const { return address_; }
  // Seconds since anything arrived from the server (joined sessions).
  double SecondsSinceHeard() const;

  static constexpr double kPingInterval = 0.5;
  // The server answers every ping and sends state 30 times a second, so this
  // long without a word means the link or the server is gone: the session
  // ends with ConnectionTimeout instead of playing on alone.
  static constexpr double kSilenceLimit = 2.0;

 private:
  void Fail(ShutdownReason reason);
  void Handle(TransportEvent& event, std::vector<Message>& out);
  void FollowRedirect(const std::string& address);

  std::unique_ptr<Transport> transport_;
  Log& log_;
  Phase phase_ = Phase::Idle;
  ShutdownReason failure_ = ShutdownReason::Ok;
  ConnectionId connection_ = kNoConnection;
  JoinRequestMsg join_;
  std::string address_;
  double startedAt_ = 0.0;
  double timeout_ = 10.0;
  double lastPing_ = -1e9;
  double lastHeard_ = 0.0;
  double rtt_;
  StateLink link_;
  std::vector<TransportEvent> events_;
  std::vector<uint8_t> scratch_;
  uint64_t malformed_ = 0;
  uint64_t joinRetries_ = 0;
  uint64_t redirects_ = 0;
  double lastMalformedLog_ = -1e9;
};

}  // namespace soccer
