/*
 * Drives one session with the server from a polled state machine. Start opens the connection, and
 * Poll does the rest: it drains the transport's events through Handle, then checks the time limits
 * and sends a ping when one is due. Handle answers the handshake, pongs and redirects itself and
 * passes other decoded messages to the caller. Fail is the one way into Closed, and the first
 * reason it is given stays. Nothing advances between calls, so Poll has to be called regularly.
 */
#include "net/SessionClient.h"

#include <cmath>
#include <limits>
#include <string>

#include "engine/log/Log.h"
#include "net/protocol/MessageCodec.h"

namespace soccer {

namespace {
// Some refusals share a reason: DirectoryUnavailable is reported as ServerFull and AlreadyJoined
// as the general Error. The return after the switch covers a value that matches no case.
ShutdownReason ReasonFor(JoinRefusal refusal) {
  switch (refusal) {
    case JoinRefusal::BadRequest: return ShutdownReason::InvalidArguments;
    case JoinRefusal::ProtocolMismatch: return ShutdownReason::ProtocolMismatch;
    case JoinRefusal::InvalidRegion: return ShutdownReason::InvalidRegion;
    case JoinRefusal::GameIsFull: return ShutdownReason::GameIsFull;
    case JoinRefusal::GameClosed: return ShutdownReason::GameClosed;
    case JoinRefusal::IncompatibleConfiguration: return ShutdownReason::IncompatibleConfiguration;
    case JoinRefusal::ServerFull: return ShutdownReason::ServerFull;
    case JoinRefusal::AlreadyJoined: return ShutdownReason::Error;
    case JoinRefusal::DirectoryUnavailable: return ShutdownReason::ServerFull;
    case JoinRefusal::ServerDraining: return ShutdownReason::ServerDraining;
  }
  return ShutdownReason::Error;
}
}  // namespace

SessionClient::SessionClient(std::unique_ptr<Transport> transport, Log& log)
    : transport_(std::move(transport)), log_(log), rtt_(std::numeric_limits<double>::infinity()) {}

// Drops a live connection without the goodbye that Leave sends. After Leave or Fail connection_ is
// already kNoConnection, so nothing happens here.
SessionClient::~SessionClient() {
  if (connection_ != kNoConnection && phase_ != Phase::Closed) {
    transport_->Disconnect(connection_);
    transport_->Flush();
  }
}

// The join and the address are kept because a retry or a redirect sends the join again. startedAt_
// is taken before connecting, so the limit covers connecting as well.
void SessionClient::Start(const std::string& address, JoinRequestMsg join, double timeoutSeconds) {
  join_ = std::move(join);
  address_ = address;
  timeout_ = timeoutSeconds;
  startedAt_ = transport_->Now();
  connection_ = transport_->Connect(address);
  if (connection_ == kNoConnection) {
    log_.Error("Session: cannot connect to \"" + address + "\"");
    Fail(ShutdownReason::ConnectionRefused);
    return;
  }
  phase_ = Phase::Connecting;
}

void SessionClient::Fail(ShutdownReason reason) {
  // A session that is already closed keeps its reason, so calling Leave after a timeout still
  // reports the timeout.
  if (phase_ == Phase::Closed) return;
  failure_ = reason;
  phase_ = Phase::Closed;
  if (connection_ != kNoConnection) {
    transport_->Disconnect(connection_);
    transport_->Flush();
  }
  connection_ = kNoConnection;
}

void SessionClient::Poll(std::vector<Message>& out) {
  if (phase_ == Phase::Idle || phase_ == Phase::Closed) return;
  events_.clear();
  transport_->Poll(events_);
  for (TransportEvent& e : events_) {
    // An event can close the session; the remaining events of the batch are then dropped.
    if (phase_ == Phase::Closed) break;
    Handle(e, out);
  }
  const double now = transport_->Now();
  // startedAt_ isn't moved by retries or redirects, so they can't stretch the start beyond
  // timeout_.
  if ((phase_ == Phase::Connecting || phase_ == Phase::Joining) && now - startedAt_ > timeout_) {
    log_.Warning(std::string("Session: no answer from the server in time (") +
                 (phase_ == Phase::Connecting ? "no connection" : "connected, not let in") + ")");
    Fail(ShutdownReason::ConnectionTimeout);
    return;
  }
  // The message that accepts the join also sets lastHeard_, so the silence limit starts fresh on
  // joining.
  if (phase_ == Phase::Joined && now - lastHeard_ > kSilenceLimit) {
    log_.Warning("Session: nothing from the server for " +
                 std::to_string(static_cast<int>(kSilenceLimit * 1000.0)) + " ms; the connection is taken as lost");
    Fail(ShutdownReason::ConnectionTimeout);
    return;
  }
  // lastPing_ starts far in the past, so the first ping leaves in the same Poll that sees the join
  // accepted.
  if (phase_ == Phase::Joined && now - lastPing_ >= kPingInterval) {
    lastPing_ = now;
    PingMsg ping;
    // The clock is sent as milliseconds modulo 2^32 to fit 32 bits: 4294967.5 s is 4294967500 ms
    // and travels as 204.
    ping.clientTimeMs = static_cast<uint32_t>(std::fmod(now * 1000.0, 4294967296.0));
    // 0xFFFF says that no round trip is known yet, so measured values are capped at 65534 to stay
    // distinct from it.
    ping.rttMs = std::isfinite(rtt_) ? static_cast<uint16_t>(std::min(rtt_ * 1000.0, 65534.0)) : 0xFFFF;
    Send(ping);
  }
}

void SessionClient::Handle(TransportEvent& e, std::vector<Message>& out) {
  // After a retry or redirect, late events of the abandoned connection may still arrive; they must
  // not touch the new one.
  if (e.connection != connection_) return;
  switch (e.type) {
    case TransportEvent::Type::Connected:
      if (phase_ == Phase::Connecting) {
        phase_ = Phase::Joining;
        MessageCodec::Encode(join_, scratch_);
        transport_->Send(connection_, Channel::Reliable, scratch_);
        transport_->Flush();
      }
      return;
    case TransportEvent::Type::Disconnected:
      // Cleared first, so that Fail doesn't disconnect a connection that has already ended.
      connection_ = kNoConnection;
      // A handshake lost on a bad link (or a server that gave up waiting for
      // the join) is not an answer: the join goes again, from a new
      // connection, for as long as the start limit leaves. A refusal comes
      // as a message and is not retried.
      if (phase_ != Phase::Joined && transport_->Now() - startedAt_ < timeout_) {
        log_.Warning("Session: the connection ended before the join was answered (" +
                     std::string(ToString(e.reason)) + "); connecting again");
        ++joinRetries_;
        connection_ = transport_->Connect(address_);
        if (connection_ != kNoConnection) {
          phase_ = Phase::Connecting;
          return;
        }
      }
      log_.Warning("Session: the connection to the server ended: " + std::string(ToString(e.reason)));
      // Reached after joining, when the start limit has run out, or when the new connection could
      // not be opened.
      Fail(phase_ == Phase::Joined ? ShutdownReason::DisconnectedByServer : ShutdownReason::ConnectionRefused);
      return;
    case TransportEvent::Type::Received:
      // Set before decoding, so even a malformed message counts as a sign of life.
      lastHeard_ = transport_->Now();
      break;
  }
  std::optional<Message> decoded = MessageCodec::Decode(e.data);
  // A message is accepted only on the channel its type belongs to; a reliable type on the
  // unreliable channel counts as malformed.
  const bool channelOk =
      decoded && MessageCodec::IsUnreliable(MessageCodec::TypeOf(*decoded)) == (e.channel == Channel::Unreliable);
  if (!decoded || !channelOk) {
    ++malformed_;
    const double now = transport_->Now();
    if (now - lastMalformedLog_ > 1.0) {  // a flood must not flood the log
      lastMalformedLog_ = now;
      log_.Warning("Session: dropped a malformed message from the server");
    }
    return;
  }
  if (auto* pong = std::get_if<PongMsg>(&*decoded)) {
    const double nowMs = std::fmod(transport_->Now() * 1000.0, 4294967296.0);
    double sample = (nowMs - pong->clientTimeMs) / 1000.0;
    // With a ping stamped 4294967200 and a clock now at 104, the difference is -4294967.096 s;
    // adding 2^32 ms gives 0.2 s.
    if (sample < 0.0) sample += 4294967.296;  // the millisecond clock wrapped
    // The first sample is taken as it is, later ones are averaged half and half: 0.10 s followed
    // by 0.20 s gives 0.15 s. Samples of 60 s or more are ignored.
    if (sample >= 0.0 && sample < 60.0) rtt_ = std::isfinite(rtt_) ? 0.5 * rtt_ + 0.5 * sample : sample;
    return;
  }
  if (phase_ == Phase::Joining) {
    if (auto* redirect = std::get_if<RedirectMsg>(&*decoded)) {
      FollowRedirect(redirect->address);
      return;
    }
    if (auto* refused = std::get_if<JoinRefusedMsg>(&*decoded)) {
      log_.Warning("Session: the server refused the join");
      Fail(ReasonFor(refused->reason));
      return;
    }
    // The acceptance is not consumed: it falls through to out, so the caller receives it too.
    if (std::holds_alternative<JoinAcceptedMsg>(*decoded)) phase_ = Phase::Joined;
  }
  out.push_back(std::move(*decoded));
}

void SessionClient::FollowRedirect(const std::string& address) {
  // One hop: a server never sends a redirected join on again, so a second
  // redirect is a fault somewhere, not a route.
  if (join_.redirected) {
    log_.Warning("Session: redirected again, to " + address + "; giving up");
    Fail(ShutdownReason::ConnectionRefused);
    return;
  }
  log_.Info("Session: the room is served at " + address + "; joining there");
  ++redirects_;
  // The old connection is closed before connection_ is overwritten, as its id is needed for that.
  transport_->Disconnect(connection_);
  transport_->Flush();
  address_ = address;
  join_.redirected = true;
  // The start limit runs on from the first connection: a redirect is part of one start.
  connection_ = transport_->Connect(address_);
  if (connection_ == kNoConnection) {
    log_.Error("Session: cannot connect to \"" + address_ + "\"");
    Fail(ShutdownReason::ConnectionRefused);
    return;
  }
  phase_ = Phase::Connecting;
}

// Queues on the transport without flushing; the caller uses Flush once its messages are in.
void SessionClient::Send(const Message& message) {
  if (connection_ == kNoConnection || (phase_ != Phase::Joined && phase_ != Phase::Joining)) return;
  MessageCodec::Encode(message, scratch_);
  const bool unreliable = MessageCodec::IsUnreliable(MessageCodec::TypeOf(message));
  transport_->Send(connection_, unreliable ? Channel::Unreliable : Channel::Reliable, scratch_);
}

void SessionClient::Flush() { transport_->Flush(); }

double SessionClient::SecondsSinceHeard() const {
  return phase_ == Phase::Joined ? transport_->Now() - lastHeard_ : 0.0;
}

// The goodbye has to be flushed before Fail disconnects.
void SessionClient::Leave() {
  if (connection_ != kNoConnection && (phase_ == Phase::Joined || phase_ == Phase::Joining)) {
    Send(LeaveMsg{});
    transport_->Flush();
  }
  Fail(ShutdownReason::Ok);
}

}  // namespace soccer
