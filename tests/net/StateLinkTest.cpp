#include <gtest/gtest.h>

#include "net/replication/StateLink.h"

namespace soccer {
namespace {

// Two ends of a link; blocks go from a to b, acks come back in b's packets.
struct Pair {
  StateLink a, b;
  std::vector<uint32_t> words = {1, 2, 3};
  uint32_t version = 1;

  std::vector<BlockSnapshot> Blocks() { return {{{7, 0}, version, 10, words}}; }
  StateMsg FromA() { return a.BuildPacket(Blocks(), 0, 1200); }
  // b takes a packet in (optionally) and answers with an empty one that carries its acks.
  size_t Deliver(const StateMsg& m, bool answer = true) {
    size_t applied = 0;
    if (b.OnReceived(m))
      for (const auto& o : m.objects)
        for (const auto& blk : o.blocks)
          if (b.ShouldApply({o.object, blk.block})) ++applied;
    if (answer) a.OnReceived(b.BuildPacket({}, 0, 1200));
    return applied;
  }
};

size_t Blocks(const StateMsg& m) {
  size_t n = 0;
  for (const auto& o : m.objects) n += o.blocks.size();
  return n;
}

TEST(StateLink, AnAcknowledgedBlockStopsCostingUntilItChanges) {
  Pair p;
  EXPECT_EQ(p.Deliver(p.FromA()), 1u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Blocks(p.FromA()), 0u) << "packet " << i;
  EXPECT_TRUE(p.a.AllAcked());
  p.words[1] = 9;
  ++p.version;
  const StateMsg changed = p.FromA();
  ASSERT_EQ(Blocks(changed), 1u);
  EXPECT_EQ(changed.objects[0].blocks[0].words, p.words);
  EXPECT_EQ(changed.objects[0].tick, 10u);
}

TEST(StateLink, AnUnacknowledgedBlockGoesInEveryPacketUntilAcknowledged) {
  Pair p;
  (void)p.FromA();  // lost
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Blocks(p.FromA()), 1u) << "no ack yet, packet " << i;
  EXPECT_EQ(p.Deliver(p.FromA()), 1u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Blocks(p.FromA()), 0u) << "acknowledged, packet " << i;
}

TEST(StateLink, EveryPacketBringsTheSendersStateOfAllItsObjects) {
  // A ball's possession changes once and that packet is lost; the
  // footballer who had it moves on every packet. No packet may bring the
  // footballer's newer steps without the ball's change.
  StateLink a;
  std::vector<uint32_t> possession = {1}, steps = {0, 0};
  auto blocks = [&](uint32_t stepVersion) {
    return std::vector<BlockSnapshot>{{{7, 0}, 2, 1, possession}, {{8, 0}, stepVersion, 1, steps}};
  };
  auto has = [](const StateMsg& m, NetworkId object) {
    for (const auto& o : m.objects)
      if (o.object == object && !o.blocks.empty()) return true;
    return false;
  };
  (void)a.BuildPacket(blocks(1), 0, 1200);  // lost
  for (uint32_t v = 2; v < 6; ++v) {
    const StateMsg m = a.BuildPacket(blocks(v), 0, 1200);
    EXPECT_TRUE(has(m, 8)) << "the footballer moved";
    EXPECT_TRUE(has(m, 7)) << "the ball's change comes with it, packet " << v;
  }
}

TEST(StateLink, LateAndRepeatedPacketsNeverRollABlockBack) {
  Pair p;
  const StateMsg first = p.FromA();
  ++p.version;
  const StateMsg second = p.FromA();
  EXPECT_EQ(p.Deliver(second, false), 1u);
  EXPECT_EQ(p.Deliver(first, false), 0u) << "older than what was applied";
  EXPECT_EQ(p.Deliver(second, false), 0u) << "a duplicate";
}

TEST(StateLink, AWithheldAckBringsTheBlocksAgain) {
  Pair p;
  const StateMsg m = p.FromA();
  ASSERT_TRUE(p.b.OnReceived(m));
  p.b.WithholdAck();  // b could not place the object yet
  p.a.OnReceived(p.b.BuildPacket({}, 0, 1200));
  EXPECT_EQ(p.Deliver(p.FromA()), 1u) << "sent again, and taken this time";
  EXPECT_EQ(Blocks(p.FromA()), 0u) << "then acknowledged";
}

TEST(StateLink, SequenceNumbersWrapWithoutLosingBlocks) {
  Pair p;
  EXPECT_EQ(p.Deliver(p.FromA()), 1u);
  // Some 70000 packets of other traffic: the 16-bit sequence wraps.
  for (int i = 0; i < 70000; ++i) {
    StateMsg idle = p.a.BuildPacket({}, 0, 1200);
    p.b.OnReceived(idle);
    if (i % 16 == 0) p.a.OnReceived(p.b.BuildPacket({}, 0, 1200));
  }
  ++p.version;
  EXPECT_EQ(p.Deliver(p.FromA()), 1u) << "a block untouched since before the wrap still applies";
}

TEST(StateLink, AResetLinkIsANewOne) {
  Pair p, fresh;
  for (int i = 0; i < 40; ++i) {
    ++p.version;
    p.Deliver(p.FromA());
  }
  p.a.Reset();
  p.b.Reset();
  // Both ends start over: the same packets as a pair that never spoke.
  for (int i = 0; i < 3; ++i) {
    const StateMsg m = p.FromA(), n = fresh.FromA();
    EXPECT_EQ(m.seq, n.seq);
    EXPECT_EQ(m.ack, n.ack);
    EXPECT_EQ(m.ackBits, n.ackBits);
    EXPECT_EQ(Blocks(m), Blocks(n)) << "packet " << i;
    EXPECT_EQ(p.Deliver(m), fresh.Deliver(n)) << "packet " << i;
  }
  EXPECT_EQ(p.a.BlocksSent(), fresh.a.BlocksSent());
}

TEST(StateLink, PacketsStayWithinTheirBudget) {
  StateLink link;
  std::vector<uint32_t> words(100, 5);
  std::vector<BlockSnapshot> blocks;
  for (NetworkId id = 1; id <= 30; ++id) blocks.push_back({{id, 0}, 1, 0, words});
  const StateMsg first = link.BuildPacket(blocks, 0, 1200);
  EXPECT_EQ(Blocks(first), 2u) << "two blocks of 400 bytes fit, a third does not";
  const StateMsg second = link.BuildPacket(blocks, 0, 1200);
  EXPECT_EQ(second.objects[0].object, 3u) << "the ones left out go next";
}

}  // namespace
}  // namespace soccer
