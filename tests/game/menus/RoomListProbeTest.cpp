#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/menus/RoomListProbe.h"

namespace soccer {
namespace {

SessionStatus Room(std::string name, bool visible, bool open, uint8_t players, uint8_t capacity) {
  SessionStatus s;
  s.name = std::move(name);
  s.isVisible = visible;
  s.isOpen = open;
  s.players = players;
  s.capacity = capacity;
  return s;
}

std::vector<std::string> Names(const std::vector<ListedRoom>& rooms) {
  std::vector<std::string> out;
  for (const ListedRoom& r : rooms) out.push_back(r.name);
  return out;
}

TEST(RoomListProbe, ListsOnlyTheRegionsVisibleOpenRoomsWithAFreePlaceAndAName) {
  StatusReplyMsg status;
  status.regions.push_back({"asia",
                            {Room("open", true, true, 1, 8), Room("hidden", false, true, 1, 8),
                             Room("closed", true, false, 1, 8), Room("full", true, true, 8, 8),
                             Room("", true, true, 1, 8), Room("bad\xff\xfe", true, true, 1, 8),
                             Room("no places", true, true, 0, 0), Room("友谊赛", true, true, 7, 8)}});
  status.regions.push_back({"eu", {Room("elsewhere", true, true, 1, 8)}});

  const std::vector<ListedRoom> asia = RoomListProbe::OpenPublicRooms(status, "asia");
  EXPECT_EQ(Names(asia), (std::vector<std::string>{"open", "友谊赛"}));
  ASSERT_EQ(asia.size(), 2u);
  EXPECT_EQ(asia[1].players, 7);
  EXPECT_EQ(asia[1].capacity, 8);
  EXPECT_EQ(Names(RoomListProbe::OpenPublicRooms(status, "eu")), std::vector<std::string>{"elsewhere"});
  EXPECT_TRUE(RoomListProbe::OpenPublicRooms(status, "sa").empty());
}

TEST(RoomListProbe, ABusyRegionIsCutToTheRowsTheListHas) {
  StatusReplyMsg status;
  status.regions.push_back({"us", {}});
  // The hidden rooms in front must not use up rows.
  for (int i = 0; i < 3; ++i) status.regions[0].sessions.push_back(Room("h" + std::to_string(i), false, true, 1, 8));
  for (int i = 0; i < 10; ++i) status.regions[0].sessions.push_back(Room("r" + std::to_string(i), true, true, 1, 8));
  const std::vector<ListedRoom> rooms = RoomListProbe::OpenPublicRooms(status, "us");
  ASSERT_EQ(rooms.size(), RoomListProbe::kMostRooms);
  EXPECT_EQ(rooms.front().name, "r0");
}

}  // namespace
}  // namespace soccer
