#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/menus/RoomListProbe.h"
#include "net/transport/MemoryNetwork.h"
#include "net/transport/MemoryTransport.h"
#include "server/RoomServer.h"

namespace soccer {
namespace {

RoomListing Room(std::string name, uint8_t players, uint8_t capacity, std::string address = {}) {
  return RoomListing{std::move(name), players, capacity, std::move(address)};
}

std::vector<std::string> Names(const std::vector<ListedRoom>& rooms) {
  std::vector<std::string> out;
  for (const ListedRoom& r : rooms) out.push_back(r.name);
  return out;
}

TEST(RoomListProbe, ListsOnlyTheRegionsRoomsWithAFreePlaceAndAName) {
  StatusReplyMsg status;
  status.regions.push_back({"asia", {},
                            {Room("open", 1, 8), Room("full", 8, 8), Room("", 1, 8), Room("bad\xff\xfe", 1, 8),
                             Room("no places", 0, 0), Room("友谊赛", 7, 8, "10.0.0.7:27016")}});
  status.regions.push_back({"eu", {}, {Room("elsewhere", 1, 8)}});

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
  status.regions.push_back({"us", {}, {}});
  // The full rooms in front must not use up rows.
  for (int i = 0; i < 3; ++i) status.regions[0].rooms.push_back(Room("f" + std::to_string(i), 8, 8));
  for (int i = 0; i < 10; ++i) status.regions[0].rooms.push_back(Room("r" + std::to_string(i), 1, 8));
  const std::vector<ListedRoom> rooms = RoomListProbe::OpenPublicRooms(status, "us");
  ASSERT_EQ(rooms.size(), RoomListProbe::kMostRooms);
  EXPECT_EQ(rooms.front().name, "r0");
}

// A server that is not there is reported after the answer time; one that
// comes up later is found by a following round, and its answer is timed.
TEST(RoomListProbe, ASilentAddressIsNoServerUntilOneAnswersThereAndThePingIsTheRoundTrip) {
  MemoryNetwork network;
  network.SetConditions({.latency = 0.025});
  RoomListProbe probe(network.CreateClient());
  std::unique_ptr<MemoryTransport> serverTransport;
  std::unique_ptr<RoomServer> server;
  auto run = [&](double seconds) {
    for (double t = 0.0; t < seconds; t += 1.0 / 60.0) {
      probe.Poll("room-server");
      if (server) server->Update();
      network.Advance(1.0 / 60.0);
    }
  };
  probe.Poll("room-server");
  EXPECT_EQ(probe.State(), RoomListProbe::Answer::Waiting);
  run(RoomListProbe::kAnswerSeconds + 0.5);
  EXPECT_EQ(probe.State(), RoomListProbe::Answer::NoAnswer);

  serverTransport = network.CreateServer("room-server");
  server = std::make_unique<RoomServer>(*serverTransport);
  run(RoomListProbe::kRefreshSeconds + 1.0);
  ASSERT_EQ(probe.State(), RoomListProbe::Answer::Answered);
  // Out and back, each 25 ms, in whole frames of the caller.
  EXPECT_GE(probe.PingMs(), 50);
  EXPECT_LE(probe.PingMs(), 50 + 2 * 17);
  EXPECT_TRUE(probe.Rooms("asia").empty());

  // The region's address changed: what the old server said is not shown for it.
  probe.Poll("another-server");
  EXPECT_EQ(probe.State(), RoomListProbe::Answer::Waiting);
}

}  // namespace
}  // namespace soccer
