#include <gtest/gtest.h>

#include "NetHarness.h"

namespace soccer::nettest {
namespace {

// The server's per-client byte counters in its status against what the
// clients themselves count on the wire: the server counts message bytes,
// the memory transport adds only its reliable stream's framing and acks
// (more of them going up, where the clients acknowledge the relayed
// stream). Three peers, each changing its footballer every tick.
TEST(TrafficCounters, TheStatusShowsEachClientsBytesASecondDownAndUp) {
  NetHarness net;
  std::vector<Footballer*> own;
  for (int i = 0; i < 3; ++i) {
    net.AddPeer();
    ASSERT_TRUE(net.Start(i, NetHarness::Shared("counted")).ok);
    NetworkRunner& r = net.runner(i);
    own.push_back(r.Spawn("Footballer", {}, Quaternion::Identity(), r.LocalPlayer())->GetComponent<Footballer>());
  }
  const auto play = [&](int frames) {
    for (int f = 0; f < frames; ++f) {
      for (Footballer* p : own) p->hairGradient = p->hairGradient + 0.01f;
      net.Step();
    }
  };
  play(180);
  uint64_t down0 = 0, up0 = 0;
  for (int i = 0; i < 3; ++i) {
    down0 += net.runner(i).BytesReceived();
    up0 += net.runner(i).BytesSent();
  }
  play(120);
  uint64_t down1 = 0, up1 = 0;
  for (int i = 0; i < 3; ++i) {
    down1 += net.runner(i).BytesReceived();
    up1 += net.runner(i).BytesSent();
  }
  const double down = static_cast<double>(down1 - down0) / 3.0 / 2.0;  // per client, per second
  const double up = static_cast<double>(up1 - up0) / 3.0 / 2.0;

  const StatusReplyMsg status = net.server().Status();
  const SessionStatus* room = nullptr;
  for (const RegionStatus& r : status.regions)
    for (const SessionStatus& s : r.sessions)
      if (s.name == "counted") room = &s;
  ASSERT_NE(room, nullptr);
  for (const auto& [counted, wire] : {std::pair{room->downBytesPerSecond, down}, {room->upBytesPerSecond, up}}) {
    EXPECT_LE(counted, wire * 1.05);
    EXPECT_GE(counted, wire * 0.7);
  }
  EXPECT_GT(down, 500.0) << "two footballers' state, 30 times a second";
}

}  // namespace
}  // namespace soccer::nettest
