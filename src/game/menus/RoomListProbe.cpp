/*
 * Runs one status round at a time against a room server: connect, send the request, take the
 * reply, disconnect. Poll drives all of it from the caller's frames, and each round ends in
 * Finish, which drops the connection, counts the round and sets when the next may start. The last
 * reply is kept between rounds, so Rooms can be asked for any region without a new request.
 */
#include "game/menus/RoomListProbe.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Utf8.h"
#include "net/protocol/Limits.h"
#include "net/protocol/MessageCodec.h"

namespace soccer {

RoomListProbe::RoomListProbe(std::unique_ptr<Transport> transport) : transport_(std::move(transport)) {}

RoomListProbe::~RoomListProbe() {
  if (transport_ && connection_ != kNoConnection) {
    transport_->Disconnect(connection_);
    transport_->Flush();
  }
}

std::vector<ListedRoom> RoomListProbe::OpenPublicRooms(const StatusReplyMsg& status, std::string_view region) {
  std::vector<ListedRoom> rooms;
  for (const RegionStatus& r : status.regions) {
    if (r.code != region) continue;
    // The server's list of open public rooms (in a fleet, every server's):
    // a room on another server is joined by name through this one, which
    // sends the join on.
    for (const RoomListing& s : r.rooms) {
      // The cap counts rooms already accepted, so unusable entries take up no row.
      if (rooms.size() >= kMostRooms) return rooms;
      // The name comes from whoever made the room: it is shown and typed
      // back into a join, so only text a join would take is listed.
      const bool named = !s.name.empty() && Utf8::IsValid(s.name) &&
                         Utf8::Length(s.name) <= netlimits::kMaxSessionNameChars;
      if (!named || s.players >= s.capacity) continue;
      rooms.push_back({s.name, s.players, s.capacity});
    }
  }
  return rooms;
}

void RoomListProbe::Poll(const std::string& address) {
  if (!transport_) {
    answer_ = Answer::NoAnswer;
    return;
  }
  double now = transport_->Now();
  // Setting nextRound_ to now lets the first round to the new address start in this same call. The
  // round count carries on.
  if (address != address_) {
    if (connection_ != kNoConnection) transport_->Disconnect(connection_);
    connection_ = kNoConnection;
    address_ = address;
    answer_ = Answer::Waiting;
    last_ = {};
    nextRound_ = now;
  }
  if (connection_ == kNoConnection && now >= nextRound_) {
    roundStarted_ = now;
    requestSent_ = -1.0;
    connection_ = address_.empty() ? kNoConnection : transport_->Connect(address_);
    if (connection_ == kNoConnection) {
      Finish(Answer::NoAnswer, now);
      return;
    }
  }
  events_.clear();
  transport_->Poll(events_);
  now = transport_->Now();
  for (TransportEvent& e : events_) {
    // Finish clears connection_, so whatever is left in this batch is skipped and a round cannot
    // finish twice.
    if (e.connection != connection_ || connection_ == kNoConnection) continue;
    if (e.type == TransportEvent::Type::Connected) {
      transport_->Send(connection_, Channel::Reliable, MessageCodec::Encode(StatusRequestMsg{}));
      requestSent_ = now;
    } else if (e.type == TransportEvent::Type::Disconnected) {
      Finish(Answer::NoAnswer, now);
    } else if (auto m = MessageCodec::Decode(e.data)) {
      if (auto* reply = std::get_if<StatusReplyMsg>(&*m)) {
        last_ = std::move(*reply);
        // Sent at 10.000 and answered at 10.035 gives 35 ms; connecting is not counted.
        pingMs_ = requestSent_ >= 0.0 ? static_cast<int>(std::lround((now - requestSent_) * 1000.0)) : 0;
        Finish(Answer::Answered, now);
      }
    }
  }
  // Counted from the start of the round, so a connection that never opens runs out too.
  if (connection_ != kNoConnection && now - roundStarted_ >= kAnswerSeconds) Finish(Answer::NoAnswer, now);
  transport_->Flush();
}

void RoomListProbe::Finish(Answer answer, double now) {
  if (connection_ != kNoConnection) transport_->Disconnect(connection_);
  connection_ = kNoConnection;
  answer_ = answer;
  if (answer == Answer::NoAnswer) last_ = {};
  ++rounds_;
  // Rounds start at least 2 s apart: an answer after 0.1 s waits out the other 1.9, while a
  // silence of 3 s lets the next Poll start again.
  nextRound_ = std::max(now, roundStarted_ + kRefreshSeconds);
}

}  // namespace soccer
