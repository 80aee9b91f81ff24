#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "net/protocol/Messages.h"
#include "net/transport/Transport.h"

namespace soccer {

// A room a player may walk into from the list: public, open, not full.
struct ListedRoom {
  std::string name;
  int players = 0;
  int capacity = 0;
};

// Asks a room server what it holds, every couple of seconds, over a
// connection of its own (a status request, never a join), and times the
// answer. A server that stays silent for kAnswerSeconds is taken to be
// missing; the next round may find it back.
class RoomListProbe {
 public:
  enum class Answer { Waiting, Answered, NoAnswer };
  static constexpr double kRefreshSeconds = 2.0;
  static constexpr double kAnswerSeconds = 3.0;
  // Rows the list has room for; the rest of a busy region is not shown.
  static constexpr size_t kMostRooms = 6;

  explicit RoomListProbe(std::unique_ptr<Transport> transport);
  ~RoomListProbe();
  RoomListProbe(const RoomListProbe&) = delete;
  RoomListProbe& operator=(const RoomListProbe&) = delete;

  // Called every frame while the list shows. A new address starts over.
  void Poll(const std::string& address);

  Answer State() const { return answer_; }
  // Counts finished rounds, so a view redraws only when something came.
  uint64_t Rounds() const { return rounds_; }
  // Milliseconds from the last request to its answer.
  int PingMs() const { return pingMs_; }
  // The region's rooms as of the last answer.
  std::vector<ListedRoom> Rooms(std::string_view region) const { return OpenPublicRooms(last_, region); }

  // The rooms of `region` a stranger may join: the server's open public
  // rooms with a free place and a name that is valid text.
  static std::vector<ListedRoom> OpenPublicRooms(const StatusReplyMsg& status, std::string_view region);

 private:
  void Finish(Answer answer, double now);

  std::unique_ptr<Transport> transport_;
  std::string address_;
  ConnectionId connection_ = kNoConnection;
  double roundStarted_ = 0.0;
  double requestSent_ = -1.0;
  double nextRound_ = 0.0;
  Answer answer_ = Answer::Waiting;
  uint64_t rounds_ = 0;
  int pingMs_ = 0;
  StatusReplyMsg last_;
  std::vector<TransportEvent> events_;
};

}  // namespace soccer
