#include "server/RoomServer.h"

#include <algorithm>
#include <chrono>

#include "net/protocol/Limits.h"
#include "net/protocol/MessageCodec.h"
#include "engine/core/Utf8.h"
#include "server/FleetRouter.h"

namespace soccer {

RoomServer::RoomServer(Transport& transport, RoomServerSettings settings, RoomDirectory* directory)
    : transport_(transport), settings_(std::move(settings)), directory_(directory) {
  for (const std::string& region : settings_.regions) regions_[region];
  if (settings_.tickRate < 1) settings_.tickRate = 1;
}

RoomServer::~RoomServer() = default;

size_t RoomServer::SessionCount() const {
  size_t n = 0;
  for (const auto& [region, sessions] : regions_) n += sessions.size();
  return n;
}

size_t RoomServer::PlayerCount() const {
  size_t n = 0;
  for (const auto& [region, sessions] : regions_)
    for (const auto& s : sessions) n += s->PlayerCount();
  return n;
}

void RoomServer::BeginDrain() {
  if (draining_) return;
  draining_ = true;
  publishSoon_ = true;  // the fleet stops placing sessions here at its next read
  log_.Info("draining: no new sessions; " + std::to_string(SessionCount()) + " running to their end");
}

namespace {

// Compares without stopping at the first difference, so the time taken says
// nothing about how much of a guessed token was right.
bool SameToken(std::string_view a, std::string_view b) {
  const size_t n = std::max(a.size(), b.size());
  unsigned diff = a.size() == b.size() ? 0u : 1u;
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    diff |= static_cast<unsigned>(x ^ y);
  }
  return diff == 0;
}

}  // namespace

void RoomServer::HandleDrain(ServerPeer& peer, const DrainRequestMsg& request) {
  if (peer.state == ServerPeer::State::New) peer.statusOnly = true;
  DrainResult result = DrainResult::Accepted;
  if (settings_.adminToken.empty())
    result = DrainResult::NoAdminToken;
  else if (!SameToken(request.token, settings_.adminToken))
    result = DrainResult::WrongToken;
  Send(peer, DrainReplyMsg{result});
  if (result != DrainResult::Accepted) {
    // The token is never written anywhere, neither the right one nor the guess.
    log_.Warning("drain refused from connection " + std::to_string(peer.id) +
                 (result == DrainResult::NoAdminToken ? ": no admin token is set" : ": wrong admin token"));
    ++stats_.drainsRefused;
    // Counted as a refused message too, so a connection that keeps guessing is closed.
    Drop(peer, stats_.refused);
    return;
  }
  log_.Info("drain asked for by connection " + std::to_string(peer.id));
  BeginDrain();
}

void RoomServer::CountTickTime(double seconds) {
  size_t bucket = 0;
  while (bucket < kTickTimeBucketCount - 1 && seconds > kTickTimeBuckets[bucket]) ++bucket;
  ++stats_.tickTimeCounts[bucket];
  stats_.tickTimeSumMicros += static_cast<uint64_t>(seconds * 1e6);
}

StatusReplyMsg RoomServer::Status() const {
  StatusReplyMsg reply;
  reply.draining = draining_;
  ServerFigures& f = reply.server;
  f.sessions = static_cast<uint32_t>(SessionCount());
  f.players = static_cast<uint32_t>(PlayerCount());
  f.connections = static_cast<uint32_t>(peers_.size());
  const TransportStats t = transport_.Stats();
  f.datagramsIn = t.packetsReceived;
  f.datagramsOut = t.packetsSent;
  f.bytesIn = t.wireBytesReceived;
  f.bytesOut = t.wireBytesSent;
  f.droppedMalformed = stats_.malformed;
  f.droppedRateLimited = stats_.rateLimited;
  f.droppedRefused = stats_.refused;
  f.closedForAbuse = stats_.closedForAbuse;
  f.junkDropped = t.junkDropped;
  f.connectsRefused = t.connectsRefused;
  f.handshakesExpired = t.handshakesExpired;
  f.drainsRefused = stats_.drainsRefused;
  f.directoryErrors = stats_.directoryErrors;
  std::copy(std::begin(stats_.tickTimeCounts), std::end(stats_.tickTimeCounts), std::begin(f.tickTimeCounts));
  f.tickTimeSumMicros = stats_.tickTimeSumMicros;
  size_t listed = 0;
  size_t rooms = 0;
  for (const std::string& code : settings_.regions) {
    if (reply.regions.size() >= netlimits::kMaxRegions) break;
    RegionStatus region;
    region.code = code;
    auto it = regions_.find(code);
    if (it != regions_.end())
      for (const auto& s : it->second)
        if (listed < netlimits::kMaxStatusSessions) {
          region.sessions.push_back(s->Status());
          // Anyone may ask for status, and a private room's name is the
          // code that lets a player in.
          if (s->IsPrivateRoom()) region.sessions.back().name.clear();
          ++listed;
        }
    for (RoomListing& room : OpenRooms(code)) {
      if (rooms >= netlimits::kMaxStatusRooms) break;
      region.rooms.push_back(std::move(room));
      ++rooms;
    }
    reply.regions.push_back(std::move(region));
  }
  if (directory_) reply.directory = directoryHealthy_ ? DirectoryState::Connected : DirectoryState::Lost;
  return reply;
}

std::vector<RoomListing> RoomServer::OpenRooms(const std::string& region) const {
  std::vector<RoomListing> out;
  JoinRefusal why{};
  if (auto it = regions_.find(region); it != regions_.end())
    for (const auto& s : it->second)
      if (s->IsVisible() && !s->IsPrivateRoom() && s->CanJoin(why))
        out.push_back({s->Name(), static_cast<uint8_t>(s->PlayerCount()), static_cast<uint8_t>(s->Capacity()), {}});
  if (directory_ && directoryHealthy_)
    for (const FleetServer& server : directory_->View().servers) {
      if (server.id == directory_->ServerId()) continue;
      for (const ListedSession& l : server.listed)
        if (l.region == region && l.HasRoom()) out.push_back({l.name, l.players, l.capacity, server.address});
    }
  return out;
}

void RoomServer::Send(ServerPeer& peer, const Message& message) {
  MessageCodec::Encode(message, scratch_);
  peer.sent.Add(scratch_.size(), transport_.Now());
  const bool unreliable = MessageCodec::IsUnreliable(MessageCodec::TypeOf(message));
  transport_.Send(peer.id, unreliable ? Channel::Unreliable : Channel::Reliable, scratch_);
  sentSinceFlush_ = true;
}

void RoomServer::Update() {
  const auto wallStart = std::chrono::steady_clock::now();
  const double now = transport_.Now();
  if (!started_) {
    started_ = true;
    nextTick_ = now;
    nextRtts_ = now + settings_.rttBroadcastInterval;
  }

  events_.clear();
  transport_.Poll(events_);
  for (TransportEvent& e : events_) {
    switch (e.type) {
      case TransportEvent::Type::Connected:
        OnConnected(e.connection);
        break;
      case TransportEvent::Type::Disconnected:
        OnDisconnected(e.connection, ToString(e.reason));
        break;
      case TransportEvent::Type::Received: {
        auto it = peers_.find(e.connection);
        if (it != peers_.end()) OnReceived(*it->second, e.channel, e.data);
        break;
      }
    }
  }

  if (directory_) UpdateDirectory(now);

  const double tickLength = 1.0 / settings_.tickRate;
  // The timeout is seconds long: a walk over every connection ten times a
  // second finds a late joiner soon enough.
  if (now >= nextJoinCheck_) {
    nextJoinCheck_ = now + 0.1;
    CheckJoinTimeouts(now);
  }
  bool relayed = false;
  bool ticked = false;
  for (int n = 0; n < 4 && now >= nextTick_; ++n) {
    relayed = Tick() || relayed;
    ticked = true;
    nextTick_ += tickLength;
  }
  if (now - nextTick_ > 1.0) nextTick_ = now;  // a stalled process does not try to catch up

  // With a relay tick's state, so the round trips share its datagrams
  // rather than costing one more to every player.
  if (relayed && now >= nextRtts_) {
    nextRtts_ = now + settings_.rttBroadcastInterval;
    for (auto& [region, sessions] : regions_)
      for (auto& s : sessions) s->BroadcastRtts();
  }

  std::vector<std::pair<ConnectionId, std::string>> closing;
  closing.swap(closing_);
  for (const auto& [id, reason] : closing)
    if (auto it = peers_.find(id); it != peers_.end()) Close(*it->second, reason);
  // A flush walks every connection; the transport's poll has already sent
  // its acknowledgements, so a wake-up that answered nothing skips it.
  if (sentSinceFlush_ || !closing.empty()) transport_.Flush();
  sentSinceFlush_ = false;
  if (ticked) CountTickTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count());
}

void RoomServer::CheckJoinTimeouts(double now) {
  for (auto& [id, peer] : peers_)
    if (peer->state == ServerPeer::State::New && now - peer->connectedAt > settings_.joinTimeout)
      closing_.emplace_back(id, "did not join in time");
}

bool RoomServer::Tick() {
  ++stats_.ticks;
  const bool relay = stats_.ticks % static_cast<uint64_t>(std::max(1, settings_.relayInterval)) == 0;
  for (auto& [region, sessions] : regions_)
    for (auto& s : sessions) s->Tick(relay);
  return relay;
}

void RoomServer::OnConnected(ConnectionId id) {
  if (peers_.count(id)) return;
  peers_[id] = std::make_unique<ServerPeer>(id, transport_.Now(), settings_.messagesPerSecond, settings_.messageBurst,
                                            settings_.bytesPerSecond, settings_.byteBurst);
}

void RoomServer::OnDisconnected(ConnectionId id, std::string_view reason) {
  auto it = peers_.find(id);
  if (it == peers_.end()) return;
  ServerPeer& peer = *it->second;
  std::string line = "connection " + std::to_string(id);
  if (peer.session)
    line += " (player " + std::to_string(peer.player.id) + " of session \"" + peer.session->Name() + "\" in " +
            peer.session->Region() + ")";
  else if (peer.statusOnly)
    line += " (status)";
  line += " dropped: ";
  line += reason;
  log_.Info(line);
  if (Session* s = peer.session) {
    s->Leave(peer);
    if (s->Empty()) RemoveSession(s);
  }
  peers_.erase(it);
}

void RoomServer::RemoveSession(Session* session) {
  auto& list = regions_[session->Region()];
  list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == session; }),
             list.end());
  // The next entry leaves it out, and gives its name up.
  publishSoon_ = true;
}

void RoomServer::Close(ServerPeer& peer, std::string_view reason) {
  const ConnectionId id = peer.id;
  OnDisconnected(id, reason);  // leaves the session as a lost connection would
  transport_.Disconnect(id);
}

void RoomServer::Drop(ServerPeer& peer, uint64_t& counter) {
  ++counter;
  if (++peer.dropped == settings_.maxDroppedMessages) {
    ++stats_.closedForAbuse;
    log_.Warning("closing connection " + std::to_string(peer.id) + ": too many dropped messages");
    closing_.emplace_back(peer.id, "too many dropped messages");
  }
}

void RoomServer::OnReceived(ServerPeer& peer, Channel channel, std::span<const uint8_t> bytes) {
  const double now = transport_.Now();
  peer.received.Add(bytes.size(), now);
  if (peer.dropped >= settings_.maxDroppedMessages) return;  // on its way out
  if (!peer.messages.Take(1.0, now) || !peer.bytes.Take(static_cast<double>(bytes.size()), now)) {
    Drop(peer, stats_.rateLimited);
    return;
  }
  // State packets, most of what comes in, decode into a message kept for
  // them, so their vectors are reused.
  Message& message = MessageCodec::IsStatePacket(bytes) ? stateIn_ : otherIn_;
  if (!MessageCodec::Decode(bytes, message) ||
      MessageCodec::IsUnreliable(MessageCodec::TypeOf(message)) != (channel == Channel::Unreliable)) {
    Drop(peer, stats_.malformed);
    return;
  }
  ++stats_.messages;

  if (auto* join = std::get_if<JoinRequestMsg>(&message)) {
    if (peer.state != ServerPeer::State::New) {
      Send(peer, JoinRefusedMsg{JoinRefusal::AlreadyJoined});
      Drop(peer, stats_.refused);
      return;
    }
    HandleJoin(peer, *join);
    return;
  }
  if (auto* drain = std::get_if<DrainRequestMsg>(&message)) {
    HandleDrain(peer, *drain);
    return;
  }
  if (std::holds_alternative<StatusRequestMsg>(message)) {
    if (peer.state == ServerPeer::State::New) peer.statusOnly = true;
    Send(peer, Status());
    return;
  }
  if (auto* ping = std::get_if<PingMsg>(&message)) {
    peer.rttMs = ping->rttMs;
    Send(peer, PongMsg{ping->clientTimeMs, peer.session ? peer.session->CurrentTick() : 0u});
    return;
  }
  if (std::holds_alternative<LeaveMsg>(message)) {
    closing_.emplace_back(peer.id, "left");
    return;
  }
  if (peer.state != ServerPeer::State::InSession || !peer.session || !peer.session->Handle(peer, message))
    Drop(peer, stats_.refused);
}

Session* RoomServer::FindByName(const std::string& region, const std::string& name) const {
  auto it = regions_.find(region);
  if (it == regions_.end()) return nullptr;
  for (const auto& s : it->second)
    if (s->Name() == name) return s.get();
  return nullptr;
}

Session* RoomServer::FindRoom(const std::string& region, const std::string& name, bool privateRoom) const {
  auto it = regions_.find(region);
  if (it == regions_.end()) return nullptr;
  for (const auto& s : it->second)
    if (s->Name() == name && s->IsPrivateRoom() == privateRoom) return s.get();
  return nullptr;
}

namespace {

// A name as the session rules allow it: UTF-8 of at most so many characters.
bool IsSessionName(std::string_view name) {
  return Utf8::IsValid(name) && Utf8::Length(name) <= netlimits::kMaxSessionNameChars;
}

// The first `count` characters of valid UTF-8 text.
std::string_view FirstChars(std::string_view text, size_t count) {
  size_t pos = 0;
  for (size_t n = 0; n < count && pos < text.size(); ++n) Utf8::Next(text, pos);
  return text.substr(0, pos);
}

}  // namespace

std::string RoomServer::UniqueName(const std::string& region, const std::string& wanted) {
  if (!wanted.empty() && IsSessionName(wanted) && !FindByName(region, wanted)) return wanted;
  if (!wanted.empty() && IsSessionName(wanted)) {
    for (int n = 2; n < 100; ++n) {
      const std::string suffix = "-" + std::to_string(n);
      const std::string name =
          std::string(FirstChars(wanted, netlimits::kMaxSessionNameChars - suffix.size())) + suffix;
      if (!FindByName(region, name)) return name;
    }
  }
  // Four digits, walked in a scattered order so neighbouring sessions differ.
  for (int tries = 0; tries < 20000; ++tries) {
    ++nameCounter_;
    const std::string name = tries < 9000 ? std::to_string(1000 + (nameCounter_ * 7919u) % 9000)
                                          : "room" + std::to_string(nameCounter_);
    if (!FindByName(region, name)) return name;
  }
  return "room" + std::to_string(++nameCounter_);
}

void RoomServer::Refuse(ServerPeer& peer, JoinRefusal reason) {
  // The client closes the connection when it reads this; a client that does
  // not is closed by the join timeout.
  Send(peer, JoinRefusedMsg{reason});
  ++stats_.refused;
}

void RoomServer::HandleJoin(ServerPeer& peer, const JoinRequestMsg& request) {
  for (const auto& [ticket, pending] : pendingJoins_)
    if (pending.connection == peer.id) return Refuse(peer, JoinRefusal::AlreadyJoined);
  if (request.magic != netlimits::kProtocolMagic || request.protocolVersion != netlimits::kProtocolVersion)
    return Refuse(peer, JoinRefusal::ProtocolMismatch);
  auto region = regions_.find(request.region);
  if (region == regions_.end()) return Refuse(peer, JoinRefusal::InvalidRegion);
  const auto& sessions = region->second;

  Session* session = nullptr;
  if (request.mode == JoinMode::Room) {
    if (request.sessionName.empty() || !IsSessionName(request.sessionName))
      return Refuse(peer, JoinRefusal::BadRequest);
    session = FindRoom(request.region, request.sessionName, !request.isVisible);
    if (session) {
      if (!session->Matches(request.appVersion, request.scene))
        return Refuse(peer, JoinRefusal::IncompatibleConfiguration);
      JoinRefusal why{};
      if (!session->CanJoin(why)) return Refuse(peer, why);
    }
  } else {
    JoinRefusal why{};
    for (const auto& s : sessions)
      if (s->IsVisible() && !s->IsPrivateRoom() && s->IsOpen() && s->Matches(request.appVersion, request.scene) &&
          s->CanJoin(why)) {
        session = s.get();
        break;
      }
  }
  if (!session) {
    // In a fleet a draining server still sends a new session on to another.
    if (directory_) return RouteNewSession(peer, request);
    if (draining_) return Refuse(peer, JoinRefusal::ServerDraining);
    if (SessionCount() >= settings_.maxSessions) return Refuse(peer, JoinRefusal::ServerFull);
    session = &CreateSession(request, request.mode == JoinMode::Room ? request.sessionName
                                                                     : UniqueName(request.region, request.sessionName));
  }
  session->Join(peer, request);
}

Session& RoomServer::CreateSession(const JoinRequestMsg& request, const std::string& name) {
  Session::Config config;
  config.region = request.region;
  config.name = name;
  config.appVersion = request.appVersion;
  config.scene = request.scene;
  config.capacity = std::clamp<int>(request.maxPlayers, 1, static_cast<int>(netlimits::kMaxPlayersPerSession));
  config.isVisible = request.isVisible;
  config.isOpen = request.isOpen;
  config.privateRoom = request.mode == JoinMode::Room && !request.isVisible;
  auto& sessions = regions_[request.region];
  sessions.push_back(
      std::make_unique<Session>(static_cast<ServerOutbox&>(*this), settings_, std::move(config), nextSessionOrder_++));
  publishSoon_ = true;
  return *sessions.back();
}

// --- the fleet ---

RoomKey RoomServer::KeyOf(const JoinRequestMsg& request, const std::string& name) {
  return {request.region, name, request.mode == JoinMode::Room && !request.isVisible};
}

FleetServer RoomServer::SelfEntry() const {
  FleetServer self;
  self.id = directory_->ServerId();
  self.address = settings_.publicAddress;
  self.regions = settings_.regions;
  self.capacity = static_cast<uint32_t>(std::min<size_t>(settings_.maxSessions, UINT32_MAX));
  for (const auto& [region, sessions] : regions_)
    for (const auto& s : sessions) {
      ++self.sessions;
      self.players += static_cast<uint32_t>(s->PlayerCount());
      if (!s->IsPrivateRoom() && self.listed.size() < netlimits::kMaxStatusRooms)
        self.listed.push_back({region, s->Name(), s->IsVisible(), s->IsOpen(),
                               static_cast<uint8_t>(s->PlayerCount()), static_cast<uint8_t>(s->Capacity()),
                               s->AppVersion(), s->Scene()});
    }
  // Sessions still waiting for their names count as made, so a burst of
  // joins does not all land here before the entry says so.
  self.sessions += static_cast<uint32_t>(pendingJoins_.size());
  // A draining server is full to the fleet: nothing new is placed on it.
  if (draining_) self.capacity = self.sessions;
  return self;
}

void RoomServer::Redirect(ServerPeer& peer, const std::string& address) {
  ++stats_.redirects;
  log_.Info("connection " + std::to_string(peer.id) + ": join sent on to " + address);
  // The client closes the connection when it reads this, as for a refusal.
  Send(peer, RedirectMsg{address});
}

void RoomServer::RouteNewSession(ServerPeer& peer, const JoinRequestMsg& request) {
  if (!directoryHealthy_) return Refuse(peer, JoinRefusal::DirectoryUnavailable);
  const FleetServer self = SelfEntry();
  if (!request.redirected) {
    const DirectoryView view = directory_->View();
    if (request.mode == JoinMode::QuickMatch)
      if (auto there = FleetRouter::FindOpenRoom(view, self.id, request.region, request.appVersion, request.scene))
        return Redirect(peer, *there);
    const std::optional<FleetServer> target = FleetRouter::LeastLoaded(view, self, request.region);
    if (!target) return Refuse(peer, draining_ ? JoinRefusal::ServerDraining : JoinRefusal::ServerFull);
    if (target->id != self.id) return Redirect(peer, target->address);
  } else if (draining_) {
    return Refuse(peer, JoinRefusal::ServerDraining);
  } else if (self.sessions >= self.capacity) {
    return Refuse(peer, JoinRefusal::ServerFull);
  }
  ClaimFor(peer, request,
           request.mode == JoinMode::Room ? request.sessionName : UniqueName(request.region, request.sessionName), 0);
}

void RoomServer::ClaimFor(ServerPeer& peer, const JoinRequestMsg& request, std::string name, int attempt) {
  const uint64_t ticket = nextTicket_++;
  directory_->Claim(ticket, KeyOf(request, name));
  pendingJoins_[ticket] = {peer.id, request, std::move(name), attempt};
}

void RoomServer::OnClaimed(const RoomDirectory::ClaimResult& result) {
  auto it = pendingJoins_.find(result.ticket);
  if (it == pendingJoins_.end()) return;
  PendingJoin pending = std::move(it->second);
  pendingJoins_.erase(it);
  const RoomKey key = KeyOf(pending.request, pending.name);
  auto peerIt = peers_.find(pending.connection);
  if (peerIt == peers_.end() || peerIt->second->state != ServerPeer::State::New) {
    if (result.outcome == RoomDirectory::ClaimOutcome::Claimed && !FindRoom(key.region, key.name, key.privateRoom) &&
        !FindByName(key.region, key.name))
      directory_->Release(key);
    return;
  }
  ServerPeer& peer = *peerIt->second;
  const JoinRequestMsg& request = pending.request;
  switch (result.outcome) {
    case RoomDirectory::ClaimOutcome::Claimed: {
      // Another join here may have made it while this one waited.
      Session* session = request.mode == JoinMode::Room ? FindRoom(key.region, key.name, key.privateRoom) : nullptr;
      if (!session) {
        if (FindByName(key.region, key.name) && request.mode == JoinMode::QuickMatch)
          return ClaimFor(peer, request, UniqueName(request.region, {}), pending.attempt + 1);
        session = &CreateSession(request, pending.name);
      } else {
        if (!session->Matches(request.appVersion, request.scene))
          return Refuse(peer, JoinRefusal::IncompatibleConfiguration);
        JoinRefusal why{};
        if (!session->CanJoin(why)) return Refuse(peer, why);
      }
      session->Join(peer, request);
      return;
    }
    case RoomDirectory::ClaimOutcome::Taken:
      if (request.mode == JoinMode::QuickMatch) {
        // A quick match's name is only a label: draw another.
        if (pending.attempt < 3) return ClaimFor(peer, request, UniqueName(request.region, {}), pending.attempt + 1);
        return Refuse(peer, JoinRefusal::DirectoryUnavailable);
      }
      if (!request.redirected && !result.ownerAddress.empty()) return Redirect(peer, result.ownerAddress);
      // Sent here already, and the room is elsewhere: the one hop is spent.
      return Refuse(peer, JoinRefusal::DirectoryUnavailable);
    case RoomDirectory::ClaimOutcome::Failed:
      return Refuse(peer, JoinRefusal::DirectoryUnavailable);
  }
}

void RoomServer::UpdateDirectory(double now) {
  const bool healthy = directory_->Healthy();
  stats_.directoryErrors = directory_->Errors();
  if (healthy != directoryHealthy_ || !directoryReported_) {
    if (healthy)
      log_.Info("directory: connected; registered as " + directory_->ServerId() + " at " + settings_.publicAddress);
    else if (directoryReported_)
      log_.Warning("directory: lost; running matches go on, new sessions are refused until it is back");
    directoryReported_ = healthy || directoryReported_;
    directoryHealthy_ = healthy;
  }
  for (const RoomDirectory::ClaimResult& r : directory_->TakeClaims()) OnClaimed(r);
  if (publishSoon_ || now >= nextPublish_) {
    publishSoon_ = false;
    nextPublish_ = now + settings_.directoryInterval;
    std::vector<RoomKey> claims;
    for (const auto& [region, sessions] : regions_)
      for (const auto& s : sessions) claims.push_back({region, s->Name(), s->IsPrivateRoom()});
    directory_->Publish(SelfEntry(), std::move(claims));
  }
}

}  // namespace soccer
