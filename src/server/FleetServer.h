#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace soccer {

// A public session as the fleet's directory lists it, for quick matches and
// room lists on other servers. Private rooms are never listed: their name is
// the code that lets a player in.
struct ListedSession {
  std::string region;
  std::string name;
  bool isVisible = true;
  bool isOpen = true;
  uint8_t players = 0;
  uint8_t capacity = 0;
  std::string appVersion;
  int32_t scene = 0;

  bool HasRoom() const { return isVisible && isOpen && players < capacity; }
};

// One room server of the fleet, as it registers itself.
struct FleetServer {
  std::string id;
  std::string address;  // where clients should connect (host:port)
  std::vector<std::string> regions;
  uint32_t capacity = 0;  // sessions it may host
  uint32_t sessions = 0;
  uint32_t players = 0;
  std::vector<ListedSession> listed;

  bool Serves(const std::string& region) const;
  // Share of its capacity in use; a server without capacity counts as full.
  double Load() const { return capacity == 0 ? 1.0 : static_cast<double>(sessions) / capacity; }
};

// The fleet as last read from the directory: every live server, this one included.
struct DirectoryView {
  std::vector<FleetServer> servers;
};

// A room name as it is claimed across the fleet: private and public rooms
// of one name are different rooms.
struct RoomKey {
  std::string region;
  std::string name;
  bool privateRoom = false;
  bool operator==(const RoomKey&) const = default;
};

}  // namespace soccer
