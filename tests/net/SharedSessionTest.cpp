/*
 * Runs several peers against one server inside a NetHarness and compares what each peer sees of a
 * shared session: members, spawned objects, networked words, RPCs, authority, matchmaking, a lossy
 * link and hostile clients. Nearly all tests take the same path: act on one peer, step the net so
 * that messages travel, then read the copies on the others. A peer's index is the order in which
 * AddPeer made it, and it selects that peer's runner, world, gm and ball. The fixtures differ in
 * who is present at the start: three peers with footballers, nobody, or two peers in a named room
 * that a raw client then enters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "NetHarness.h"

namespace soccer::nettest {
namespace {

// Three peers in one quick-match session, each with its own footballer.
class ThreePeers : public ::testing::Test {
 protected:
  void SetUp() override {
    // Peers start one after another, so peer 0 creates the session and is its first player. The
    // checks on the master client and on the scene objects' authority rest on this order.
    for (int i = 0; i < 3; ++i) {
      net.AddPeer();
      ASSERT_TRUE(net.Start(i, NetHarness::Shared()).ok) << "peer " << i;
    }
    // Spawning waits until all three peers are in the session. The x position and the nickname
    // both carry the peer index, so a test can tell whose footballer a copy is: peer 2's stands at
    // (2, 0, 0) and is called "P2".
    for (int i = 0; i < 3; ++i) {
      NetworkRunner& r = net.runner(i);
      NetworkObject* o = r.Spawn("Footballer", {float(i), 0, 0}, Quaternion::Identity(), r.LocalPlayer());
      ASSERT_NE(o, nullptr);
      o->GetComponent<Footballer>()->Nickname = "P" + std::to_string(i);
      r.SetPlayerObject(r.LocalPlayer(), o);
    }
    // Test bodies look up any footballer on any peer, so each peer must hold all three first. A
    // fatal failure in SetUp makes GoogleTest skip the body.
    ASSERT_TRUE(net.StepUntil([&] {
      for (int i = 0; i < 3; ++i)
        if (net.All<Footballer>(i).size() != 3) return false;
      return true;
    }));
  }

  // Peer i's copy of the footballer that peer `owner` spawned.
  Footballer& FootballerOf(size_t owner, size_t i) {
    // The lookup goes through peer i's own runner, so the result is that peer's copy and not the
    // owner's. It needs the owner's SetPlayerObject to have reached peer i already.
    NetworkObject* o = nullptr;
    EXPECT_TRUE(net.runner(i).TryGetPlayerObject(net.runner(owner).LocalPlayer(), o));
    return *o->GetComponent<Footballer>();
  }
  PlayerRef Player(size_t i) { return net.runner(i).LocalPlayer(); }

  // GoogleTest builds a new fixture for each test, so no session or player carries over from one
  // test to the next.
  NetHarness net;
};

TEST_F(ThreePeers, EveryoneIsInOneSessionInJoinOrder) {
  // Comparing whole vectors checks the order too: the same three players in another order on some
  // peer would fail.
  const std::vector<PlayerRef> order = {Player(0), Player(1), Player(2)};
  EXPECT_EQ(net.server().SessionCount(), 1u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(net.runner(i).ActivePlayers(), order) << "peer " << i;
    EXPECT_EQ(net.runner(i).MasterClient(), Player(0));
    EXPECT_EQ(net.runner(i).IsSharedModeMasterClient(), i == 0);
    EXPECT_EQ(net.runner(i).SessionInfo().PlayerCount(), 3);
    EXPECT_EQ(net.runner(i).SessionInfo().Name(), net.runner(0).SessionInfo().Name());
    // Scene objects went to the first player: the match authority.
    EXPECT_EQ(net.gm(i).Object()->StateAuthority(), Player(0));
  }
}

TEST_F(ThreePeers, SpawnsAreSeenEverywhereWithTheirAuthoritiesAndWords) {
  for (size_t owner = 0; owner < 3; ++owner)
    for (size_t i = 0; i < 3; ++i) {
      // All nine pairs of owner and viewer are checked. HasStateAuthority may be true in just the
      // three where both are the same peer.
      Footballer& f = FootballerOf(owner, i);
      EXPECT_EQ(f.Object()->StateAuthority(), Player(owner));
      EXPECT_EQ(f.Object()->InputAuthority(), Player(owner));
      EXPECT_EQ(f.HasStateAuthority(), owner == i);
      // Written right after the spawn, before it left: it came with the spawn.
      EXPECT_EQ(f.Nickname.Get().Value(), "P" + std::to_string(owner));
      EXPECT_EQ(f.transform().Position(), Vector3(float(owner), 0, 0));
    }
}

TEST_F(ThreePeers, WordsCountOnlyFromTheStateAuthority) {
  // Peer 0 holds the state authority here, so its writes are the ones sent out. The reference is
  // set from peer 0's pointer, yet each peer must read back its own copy of peer 1's footballer,
  // so the object's identity has to travel and not the address.
  net.gm(0).ScoreBlue = 3;
  net.gm(0).GKBLUENO = FootballerOf(1, 0).Object();
  net.Step(10);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(net.gm(i).ScoreBlue, 3);
    EXPECT_EQ(net.gm(i).GKBLUENO.Get(), FootballerOf(1, i).Object()) << "the reference resolves on every peer";
  }

  // A peer without authority writes: only its copy changes, and only until
  // the next state update.
  net.gm(1).ScoreBlue = 9;
  EXPECT_EQ(net.gm(1).ScoreBlue, 9);
  net.Step(1);
  // One step is enough to bring back 3, although peer 0 has written nothing new in the meantime.
  EXPECT_EQ(net.gm(1).ScoreBlue, 3);
  net.Step(10);
  EXPECT_EQ(net.gm(0).ScoreBlue, 3);
  EXPECT_EQ(net.gm(2).ScoreBlue, 3);

  // The same for a footballer's words written by another peer.
  FootballerOf(0, 2).score = 77;
  // Ten steps would give a wrongly sent 77 time to reach the owner. Both the owner's copy and the
  // writer's copy must read 0 afterwards.
  net.Step(10);
  EXPECT_EQ(FootballerOf(0, 0).score, 0);
  EXPECT_EQ(FootballerOf(0, 2).score, 0);
}

TEST_F(ThreePeers, RpcTargetsAndSources) {
  // All, from the state authority: the sender runs it inside the call.
  net.gm(0).RPC_GoalScored(true);
  // This is read before any step, so the entry can only come from the call itself. The sender's
  // own entry ends in "local"; the entries that arrive over the net, compared below, do not.
  EXPECT_EQ(net.gm(0).journal, std::vector<std::string>{"GoalScored blue from [Player:1] local"});
  // Only the state authority may send it: dropped on the others' side.
  net.gm(2).RPC_GoalScored(false);
  // The sending peer's own log shows the refusal. The journals of peers 1 and 2 below, with one
  // blue entry each, show that the red goal did not run there either.
  EXPECT_TRUE(net.world(2).log().Contains(LogLevel::Warning, "only the state authority"));
  // To the state authority, from anyone, with the sender as source.
  net.gm(1).RPC_SelectTeam(true);
  // To a footballer's state authority.
  FootballerOf(0, 2).RPC_Teleport({5, 0, 5}, {0, 0, 0});
  net.Step(10);

  const std::string goal = "GoalScored blue from " + Player(0).ToString();
  EXPECT_EQ(net.gm(1).journal, std::vector<std::string>{goal});
  EXPECT_EQ(net.gm(2).journal, std::vector<std::string>{goal});
  // Only the last entry is compared, because peer 0's journal already begins with the goal it ran
  // locally.
  EXPECT_EQ(net.gm(0).journal.back(), "SelectTeam blue from " + Player(1).ToString());
  EXPECT_EQ(FootballerOf(0, 0).journal, std::vector<std::string>{"Teleport"});
  EXPECT_EQ(FootballerOf(0, 0).sources, std::vector<PlayerRef>{Player(2)});
  EXPECT_EQ(FootballerOf(0, 0).posTemp, Vector3(5, 0, 5));
  // Peer 2 sent the teleport and peer 1 is a bystander. Neither may run it, since peer 0 is that
  // footballer's state authority.
  EXPECT_TRUE(FootballerOf(0, 1).journal.empty());
  EXPECT_TRUE(FootballerOf(0, 2).journal.empty());
}

TEST_F(ThreePeers, InputAuthorityRpcReachesTheInputAuthorityOnly) {
  // Peer 0 simulates an object whose input belongs to peer 2 (as a bot spawner would).
  NetworkObject* o = net.runner(0).Spawn("Footballer", {}, Quaternion::Identity(), Player(2));
  ASSERT_NE(o, nullptr);
  // Object pointers differ from peer to peer but the id is shared, so the id is what finds each
  // copy.
  const NetworkId id = o->Id();
  ASSERT_TRUE(net.StepUntil([&] { return net.runner(1).FindObject(id) && net.runner(2).FindObject(id); }));
  net.runner(1).FindObject(id)->GetComponent<Footballer>()->RPC_Notify("hello");
  net.Step(10);
  EXPECT_EQ(net.runner(2).FindObject(id)->GetComponent<Footballer>()->journal, std::vector<std::string>{"Notify hello"});
  EXPECT_TRUE(net.runner(0).FindObject(id)->GetComponent<Footballer>()->journal.empty());
  EXPECT_TRUE(net.runner(1).FindObject(id)->GetComponent<Footballer>()->journal.empty());
}

TEST_F(ThreePeers, RpcsKeepTheirOrderAndAnRpcSentInsideAnotherFollowsIt) {
  Footballer& mine = FootballerOf(1, 1);
  mine.RPC_Comm("a");
  mine.RPC_Comm("chain");  // its body sends "link" from inside
  mine.RPC_Comm("b");
  // "Comm link" stands before "Comm b" because the nested send runs to its end before the call
  // with "chain" returns, and only then is "b" sent.
  const std::vector<std::string> expected = {"Comm a", "Comm chain", "Comm link", "Comm b"};
  EXPECT_EQ(mine.journal, expected);  // all ran inside the sends
  net.Step(10);
  EXPECT_EQ(FootballerOf(1, 0).journal, expected);
  EXPECT_EQ(FootballerOf(1, 2).journal, expected);
  // The receivers run the body of "chain" as well, but that must not add a second "link": exactly
  // four entries are allowed, and all of them name peer 1 as the source.
  EXPECT_EQ(FootballerOf(1, 2).sources, std::vector<PlayerRef>(4, Player(1)));
}

TEST_F(ThreePeers, TwoAuthorityRequestsAreGrantedInArrivalOrder) {
  EXPECT_TRUE(net.ball(0).HasStateAuthority());
  // Peer 1's request leaves first (its World steps first), then peer 2's.
  net.ball(1).Object()->RequestStateAuthority();
  // Both requests are made before any step, while peer 0 still holds the ball, so neither peer
  // knows of the other's request.
  net.ball(2).Object()->RequestStateAuthority();
  EXPECT_FALSE(net.ball(1).HasStateAuthority()) << "granted by the server, not at the call";
  net.Step(10);
  // The second request does not replace the first: every peer must record peer 1 as holder and
  // then peer 2, which keeps the ball.
  const std::vector<std::string> order = {Player(1).ToString(), Player(2).ToString()};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(net.ball(i).authorityJournal, order) << "peer " << i;
    EXPECT_EQ(net.ball(i).Object()->StateAuthority(), Player(2));
  }
  EXPECT_TRUE(net.ball(2).HasStateAuthority());

  // The new holder's words are the ones that count now.
  net.ball(2).CurPossessorNO = FootballerOf(2, 2).Object();
  net.Step(10);
  // Peer 0 was the first holder and now has to accept words from peer 2, resolved to its own copy
  // of the footballer.
  EXPECT_EQ(net.ball(0).CurPossessorNO.Get(), FootballerOf(2, 0).Object());
}

TEST_F(ThreePeers, TheMasterClientIsHandedOnWhenItLeaves) {
  std::vector<PlayerRef> left;
  struct Listener : NetworkRunnerCallbacks {
    std::vector<PlayerRef>* left;
    void OnPlayerLeft(NetworkRunner&, PlayerRef p) override { left->push_back(p); }
  } listener;
  // The listener writes through this pointer, so it has to be set before the listener is added to
  // the runner.
  listener.left = &left;
  net.runner(2).AddCallbacks(listener);

  // Kept before the shutdown, so that the expected value does not depend on a runner that has
  // already left.
  const PlayerRef first = Player(0);
  net.runner(0).Shutdown();
  net.Step(10);
  EXPECT_EQ(left, std::vector<PlayerRef>{first});
  for (int i = 1; i < 3; ++i) {
    EXPECT_EQ(net.runner(i).MasterClient(), Player(1));
    EXPECT_EQ(net.runner(i).ActivePlayers(), (std::vector<PlayerRef>{Player(1), Player(2)}));
    // The match controller follows the master client.
    EXPECT_EQ(net.gm(i).Object()->StateAuthority(), Player(1));
  }
  EXPECT_TRUE(net.runner(1).IsSharedModeMasterClient());
  EXPECT_FALSE(net.runner(2).IsSharedModeMasterClient());
  // The fixture's net outlives the test body, but listener and the vector it writes to are locals.
  // It has to come off the runner before they are destroyed.
  net.runner(2).RemoveCallbacks(listener);
}

TEST_F(ThreePeers, ALeaversObjectsGoAndItsSceneObjectsCanBeReclaimed) {
  // Peer 1 must hold both kinds of object when it leaves: the footballer it spawned, which goes
  // with it, and the ball from the scene, which stays without a holder. This differs from the
  // match controller, which passes to the next master client by itself.
  net.ball(1).Object()->RequestStateAuthority();
  net.Step(10);
  ASSERT_TRUE(net.ball(1).HasStateAuthority());
  const PlayerRef leaver = Player(1);

  net.runner(1).Shutdown();
  net.Step(10);
  for (int i : {0, 2}) {
    EXPECT_EQ(net.All<Footballer>(i).size(), 2u) << "its footballer is despawned on peer " << i;
    NetworkObject* found = nullptr;
    EXPECT_FALSE(net.runner(i).TryGetPlayerObject(leaver, found));
    EXPECT_TRUE(net.ball(i).Object()->StateAuthority().IsNone()) << "the ball is nobody's";
  }
  // The master client sees nobody holds it and claims it.
  net.ball(0).Object()->RequestStateAuthority();
  net.Step(10);
  EXPECT_TRUE(net.ball(0).HasStateAuthority());
  EXPECT_EQ(net.ball(2).Object()->StateAuthority(), Player(0));
}

TEST_F(ThreePeers, SessionFlagsChangeOnlyForTheMatchAuthority) {
  net.runner(1).SessionInfo().SetIsOpen(false);  // not the master, not the match authority
  net.Step(10);
  EXPECT_TRUE(net.runner(0).SessionInfo().IsOpen());
  // Two quick changes from the match authority do not undo each other.
  net.runner(0).SessionInfo().SetIsVisible(false);
  // No step lies between the two setters, so the second is called before the server has answered
  // the first. If either sent an outdated value of the other flag, one of the checks below would
  // read true.
  net.runner(0).SessionInfo().SetIsOpen(false);
  net.Step(10);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(net.runner(i).SessionInfo().IsVisible());
    EXPECT_FALSE(net.runner(i).SessionInfo().IsOpen());
  }
  // Asks the server itself, so that agreement among the peers' copies is not the only evidence.
  EXPECT_FALSE(net.server().Status().regions[0].sessions[0].isOpen);
}

TEST_F(ThreePeers, RoundTripTimesAreMeasuredAndShared) {
  // Peer 0 has no value yet for players 1 and 2, and that reads as infinity. The i == 0 part
  // exempts its own round trip time.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::isinf(net.runner(0).GetPlayerRtt(Player(i))) || i == 0);
  net.network().SetConditions({0.05, 0.0, 0.0, 0.0});  // 50 ms each way
  net.Step(300);
  for (int i = 0; i < 3; ++i) {
    const double own = net.runner(i).GetPlayerRtt(Player(i));
    // Two trips of 0.05 s make 0.1 s, and the upper bound leaves room for added delay. Counting
    // only one way would give about 0.05 and fail.
    EXPECT_GT(own, 0.09);
    EXPECT_LT(own, 0.15);
    // (i + 1) % 3 picks a different peer as the reader: for player 2 it is peer 0.
    EXPECT_NEAR(net.runner((i + 1) % 3).GetPlayerRtt(Player(i)), own, 0.03) << "others see it too";
  }
}

TEST_F(ThreePeers, ALateJoinerGetsTheCurrentState) {
  net.gm(0).ScoreBlue = 4;
  FootballerOf(2, 2).score = 1200;
  net.Step(10);
  net.AddPeer();
  ASSERT_TRUE(net.Start(3, NetHarness::Shared()).ok);
  EXPECT_EQ(net.gm(3).scoreAtSpawn, 4) << "the words were there when Spawned ran";
  net.Step(10);
  EXPECT_EQ(net.All<Footballer>(3).size(), 3u);
  // Peers 2 and 0 wrote these values before peer 3 existed and have not changed them since, so a
  // joiner must be sent words that are at rest as well as changing ones.
  EXPECT_EQ(FootballerOf(2, 3).score, 1200);
  EXPECT_EQ(FootballerOf(0, 3).Nickname.Get().Value(), "P0");
  EXPECT_EQ(net.runner(3).ActivePlayers().size(), 4u);
  EXPECT_EQ(net.runner(0).ActivePlayers().back(), Player(3));
}

// ---------------------------------------------------------------- matching

class Matching : public ::testing::Test {
 protected:
  StartGameResult Join(StartGameArgs args) {
    // The count before AddPeer is the index of the new peer, so the first Join of a test is peer
    // 0. A refused join uses up an index too.
    const size_t i = net.peers();
    net.AddPeer();
    return net.Start(i, std::move(args));
  }
  std::string SessionOf(size_t i) { return net.runner(i).SessionInfo().Name(); }
  NetHarness net;
};

// Builds a join that asks for no particular session. The generated name matters only if this join
// has to create one; otherwise the peer gets the name of the session it lands in. The lambda holds
// its own copy of the string, so it stays valid after this function returns.
StartGameArgs QuickMatch(int capacity, std::string generated) {
  StartGameArgs args = NetHarness::Shared({}, true, capacity);
  args.sessionNameGenerator = [generated] { return generated; };
  return args;
}

TEST_F(Matching, QuickMatchFillsOneSessionThenOpensAnother) {
  ASSERT_TRUE(Join(QuickMatch(2, "1111")).ok);
  ASSERT_TRUE(Join(QuickMatch(2, "2222")).ok);
  EXPECT_EQ(SessionOf(0), "1111") << "the creator's generated name";
  EXPECT_EQ(SessionOf(1), "1111");
  ASSERT_TRUE(Join(QuickMatch(2, "3333")).ok);  // the first is full
  EXPECT_EQ(SessionOf(2), "3333");
  EXPECT_EQ(net.server().SessionCount(), 2u);

  // A closed session and an invisible one are passed over.
  net.runner(2).SessionInfo().SetIsOpen(false);
  // The server must learn of the closed flag before the next join is matched.
  net.Step(5);
  // Session 3333 still has one of its two places free, so being closed is the only reason to pass
  // it over.
  ASSERT_TRUE(Join(QuickMatch(4, "4444")).ok);
  EXPECT_EQ(SessionOf(3), "4444");
  net.runner(3).SessionInfo().SetIsVisible(false);
  net.Step(5);
  ASSERT_TRUE(Join(QuickMatch(4, "4444")).ok);  // the wanted name is taken: the server makes it unique
  EXPECT_EQ(SessionOf(4), "4444-2");
  // By now 1111 is full, 3333 is closed and 4444 is hidden. That leaves 4444-2 with one of four
  // places taken, so the name "x" goes unused.
  ASSERT_TRUE(Join(QuickMatch(4, "x")).ok);
  EXPECT_EQ(SessionOf(5), "4444-2") << "the first visible, open session with room";
}

TEST_F(Matching, NamedAndPrivateRooms) {
  ASSERT_TRUE(Join(NetHarness::Shared("Room1", true, 2)).ok);
  ASSERT_TRUE(Join(NetHarness::Shared("Room1")).ok);
  EXPECT_EQ(SessionOf(1), "Room1");
  EXPECT_EQ(net.runner(1).SessionInfo().MaxPlayers(), 2) << "the creator's capacity";
  // Peers 0 and 1 fill the two places. A join by name is then refused, where a quick match would
  // have opened another session. The refused peer is number 2, so the private room's creator below
  // is peer 3.
  EXPECT_EQ(Join(NetHarness::Shared("Room1")).shutdownReason, ShutdownReason::GameIsFull);

  ASSERT_TRUE(Join(NetHarness::Shared("Secret", false)).ok);  // a private room
  EXPECT_FALSE(net.runner(3).SessionInfo().IsVisible());
  ASSERT_TRUE(Join(QuickMatch(8, "5555")).ok);
  EXPECT_EQ(SessionOf(4), "5555") << "a quick match never finds a private room";
  ASSERT_TRUE(Join(NetHarness::Shared("Secret")).ok);
  EXPECT_EQ(SessionOf(5), "Secret");
  EXPECT_EQ(net.runner(5).ActivePlayers().size(), 1u) << "a public room of a private room's name is another room";
  ASSERT_TRUE(Join(NetHarness::Shared("Secret", false)).ok);
  EXPECT_EQ(net.runner(6).ActivePlayers().size(), 2u) << "the private name finds the private room";
  EXPECT_EQ(net.runner(3).ActivePlayers().size(), 2u);

  const StatusReplyMsg status = net.server().Status();
  ASSERT_EQ(status.regions.size(), 4u);
  EXPECT_EQ(status.regions[0].code, "asia");
  // The sessions are listed in the order they were created: Room1, the private Secret, 5555 and
  // the public Secret. Hence index 1 is the private room, holding peers 3 and 6, and index 3 is
  // the public one.
  ASSERT_EQ(status.regions[0].sessions.size(), 4u);
  // Anyone may ask for status: the private room is counted, its name (the code) is not told.
  EXPECT_EQ(status.regions[0].sessions[1].name, "");
  EXPECT_FALSE(status.regions[0].sessions[1].isVisible);
  EXPECT_EQ(status.regions[0].sessions[3].name, "Secret") << "the public room of that name is listed";
  EXPECT_EQ(status.regions[0].sessions[1].players, 2);
}

TEST_F(Matching, RegionsVersionsAndRefusals) {
  ASSERT_TRUE(Join(NetHarness::Shared("Room1")).ok);
  StartGameArgs other = NetHarness::Shared("Room1");
  // A copy of peer 0's settings, so the region is the only thing that differs between the two
  // joins to Room1.
  NetworkAppSettings eu = net.world(0).Service<NetworkConfig>().appSettings;
  eu.fixedRegion = "eu";
  other.customAppSettings = eu;
  ASSERT_TRUE(Join(other).ok);
  EXPECT_EQ(net.runner(1).SessionInfo().Region(), "eu");
  EXPECT_EQ(net.runner(1).ActivePlayers().size(), 1u) << "each region has its own rooms";

  NetworkAppSettings newer = eu;
  // Back to the region where peer 0's room is, so that the version alone can be the cause of the
  // refusal.
  newer.fixedRegion = "asia";
  newer.appVersion = "2";
  other.customAppSettings = newer;
  EXPECT_EQ(Join(other).shutdownReason, ShutdownReason::IncompatibleConfiguration);

  NetworkAppSettings mars = eu;
  mars.fixedRegion = "mars";
  // This attempt has an address for the unknown region and the next one has none. Both must report
  // InvalidRegion, so a caller can treat the two cases alike.
  mars.regionAddresses["mars"] = "server";
  other.customAppSettings = mars;
  const StartGameResult refused = Join(other);
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.shutdownReason, ShutdownReason::InvalidRegion);
  EXPECT_EQ(ToString(refused.shutdownReason), "InvalidRegion");

  mars.regionAddresses.erase("mars");  // no address known at all
  other.customAppSettings = mars;
  EXPECT_EQ(Join(other).shutdownReason, ShutdownReason::InvalidRegion);
}

TEST(SharedStart, NoServerMeansATimeout) {
  NetHarness net;
  net.AddPeer();
  NetworkAppSettings nowhere = net.world(0).Service<NetworkConfig>().appSettings;
  nowhere.regionAddresses["asia"] = "nobody-listens";
  StartGameArgs args = NetHarness::Shared();
  args.customAppSettings = nowhere;
  args.connectTimeout = 2.0;
  const StartGameResult r = net.Start(0, args, 600);
  EXPECT_FALSE(r.ok);
  // Without a listener the attempt may be turned down or may simply run out of time, so either
  // reason passes.
  EXPECT_TRUE(r.shutdownReason == ShutdownReason::ConnectionTimeout ||
              r.shutdownReason == ShutdownReason::ConnectionRefused)
      << ToString(r.shutdownReason);
  // A failed start must leave the runner shut down and not half started.
  EXPECT_TRUE(net.runner(0).IsShutdown());
}

// ---------------------------------------------------------------- a bad link

TEST(BadLink, ReliableOrderHoldsAndStateConvergesUnderLossAndJitter) {
  NetHarness net(11);
  for (int i = 0; i < 2; ++i) {
    net.AddPeer();
    ASSERT_TRUE(net.Start(i, NetHarness::Shared()).ok);
  }
  NetworkObject* o = net.runner(0).Spawn("Footballer", {}, Quaternion::Identity(), net.runner(0).LocalPlayer());
  ASSERT_NE(o, nullptr);
  const NetworkId id = o->Id();
  Footballer& mine = *o->GetComponent<Footballer>();
  // Set after both joins, which therefore run under the default conditions, but before the first
  // step after the spawn, so the spawn itself has to cross the bad link.
  net.network().SetConditions({0.02, 0.1, 0.2, 0.05});  // 20 ms + up to 100 ms jitter, 20 % loss, 5 % twice

  std::vector<std::string> sent;
  for (int frame = 0; frame < 240; ++frame) {
    // Even frames only, which makes 120 RPCs labelled 0, 2 and so on up to 238.
    if (frame % 2 == 0) {
      sent.push_back("Comm " + std::to_string(frame));
      mine.RPC_Comm(std::to_string(frame));
    }
    mine.hairGradient = static_cast<float>(frame);  // changes every frame
    // Written at frames 0, 40, 80, 120, 160 and 200, so the last value is 200 / 40 = 5, the one
    // awaited below.
    if (frame % 40 == 0) net.gm(0).ScoreRed = frame / 40;
    net.Step();
  }
  // No frame in the loop wrote this value, so seeing it on the other peer means the latest state
  // has arrived. A float holds 1234.5 exactly, which makes the comparison with == sound.
  mine.hairGradient = 1234.5f;
  // Words only have to reach their final value and may skip steps on the way, while each RPC must
  // arrive. The null check is needed because the spawn may still be under way.
  ASSERT_TRUE(net.StepUntil([&] {
    NetworkObject* remote = net.runner(1).FindObject(id);
    return remote && remote->GetComponent<Footballer>()->journal.size() == sent.size() &&
           remote->GetComponent<Footballer>()->hairGradient == 1234.5f && net.gm(1).ScoreRed == 5;
  }, 1200));
  Footballer& theirs = *net.runner(1).FindObject(id)->GetComponent<Footballer>();
  EXPECT_EQ(theirs.journal, sent) << "every RPC, once, in order";
  EXPECT_EQ(net.gm(1).ScoreRed, 5);
}

// ---------------------------------------------------------------- hostile peers

class Hostile : public ::testing::Test {
 protected:
  void SetUp() override {
    // A named room lets the intruder ask for this very session. No footballers are spawned here,
    // and the spawn test relies on that when it expects to find none.
    for (int i = 0; i < 2; ++i) {
      net.AddPeer();
      ASSERT_TRUE(net.Start(i, NetHarness::Shared("Match")).ok);
    }
  }
  // A raw client that joins the same room.
  std::unique_ptr<RawClient> Intruder() {
    // This client sends protocol messages directly, with no NetworkRunner behind it. A check made
    // on the sending side, such as the one that drops peer 2's goal in RpcTargetsAndSources,
    // therefore does not apply, and the server and the receivers must refuse by themselves.
    auto c = std::make_unique<RawClient>(net.network());
    net.Step(2);
    c->Send(RawClient::Join(JoinMode::Room, "Match"));
    net.Step(5);
    // Other messages may arrive along with the acceptance. get_if gives null for those, so player
    // changes only when the join was accepted.
    for (const Message& m : c->Receive())
      if (auto* a = std::get_if<JoinAcceptedMsg>(&m)) player = a->localPlayer;
    EXPECT_NE(player, 0);
    return c;
  }
  NetHarness net;
  // The intruder's player number as given by the server. It stays 0 until Intruder() has run, so
  // that call must come before any use of it.
  int32_t player = 0;
};

TEST_F(Hostile, RestrictedRpcsAndStateFromANonAuthorityAreDropped) {
  auto intruder = Intruder();
  const NetworkId gmId = net.gm(0).Object()->Id();
  // A restricted RPC that says so: the server drops it.
  RpcMsg goal;
  goal.object = gmId;
  goal.rpc = 0;  // RPC_GoalScored
  goal.flags = rpcflags::kSourceStateAuthority;
  goal.args = {1};
  // Taken after the join and before the sends, so that only refusals from here on count.
  const uint64_t refusedBefore = net.server().Stats().refused;
  intruder->Send(goal);
  // One that hides it: the server relays, every receiver checks its own table.
  goal.flags = 0;
  intruder->Send(goal);
  // Words for an object it does not hold.
  StateMsg state;
  state.objects.push_back({gmId, 0, {{0, std::vector<uint32_t>(7, 5)}}});
  intruder->Send(state);
  net.Step(10);
  EXPECT_GT(net.server().Stats().refused, refusedBefore);
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(net.gm(i).journal.empty()) << "peer " << i;
    EXPECT_EQ(net.gm(i).ScoreBlue, 0);
  }
  // The session still works.
  net.gm(0).RPC_GoalScored(false);
  net.gm(0).ScoreBlue = 1;
  net.Step(10);
  EXPECT_EQ(net.gm(1).journal.size(), 1u);
  EXPECT_EQ(net.gm(1).ScoreBlue, 1);
}

TEST_F(Hostile, GarbageAndFloodsNeitherCrashNorStallTheServer) {
  auto intruder = Intruder();
  Random random(99);
  const std::vector<uint8_t> good = MessageCodec::Encode(RawClient::Join(JoinMode::QuickMatch, "x"));
  for (int i = 0; i < 3000; ++i) {
    std::vector<uint8_t> bytes;
    switch (i % 3) {
      case 0:  // random bytes, sometimes with a valid type byte
        bytes.resize(static_cast<size_t>(random.Range(0, 200)));
        for (auto& b : bytes) b = static_cast<uint8_t>(random.NextU32());
        break;
      case 1:  // a real message cut short
        bytes.assign(good.begin(), good.begin() + random.Range(0, static_cast<int>(good.size())));
        break;
      case 2:  // far too long
        bytes.assign(70000, 0x13);
        break;
    }
    // i % 3 picks the kind of bytes and i % 2 the channel, so each kind goes out on both: random
    // bytes are unreliable at i = 0 and reliable at i = 3.
    intruder->SendBytes(bytes, i % 2 ? Channel::Reliable : Channel::Unreliable);
  }
  net.Step(30);
  const RoomServerStats& s = net.server().Stats();
  // A packet may be counted as malformed or as over the rate limit, so the test looks at the sum.
  EXPECT_GT(s.malformed + s.rateLimited, 0u);
  // Exactly one, so neither of the two regular peers was closed along with the intruder.
  EXPECT_EQ(s.closedForAbuse, 1u) << "the flooding connection is closed";
  // The well-behaved session goes on.
  net.gm(0).ScoreRed = 2;
  net.gm(0).RPC_GoalScored(true);
  net.Step(10);
  EXPECT_EQ(net.gm(1).ScoreRed, 2);
  EXPECT_EQ(net.gm(1).journal.size(), 1u);
  EXPECT_EQ(net.runner(0).ActivePlayers().size(), 2u) << "the intruder has left the session";
}

TEST_F(Hostile, SpawnsOutsideTheSendersRangeAreRefused) {
  auto intruder = Intruder();
  SpawnMsg spawn;
  // Ids are made from a player number and a counter, which gives each player a range of its own.
  // This one falls in peer 0's range although the intruder sends it.
  spawn.object = MakeSpawnedId(net.runner(0).LocalPlayer().id, 500);  // someone else's range
  spawn.templateName = "Footballer";
  spawn.stateAuthority = player;
  spawn.layout.blockWords = {20};
  // The words match the declared layout in number, 20 here and 3 below, so a mismatch between
  // those two cannot be what stops either spawn.
  spawn.words.assign(20, 0);
  intruder->Send(spawn);
  spawn.object = MakeSpawnedId(player, 1);
  spawn.layout.blockWords = {3};  // its own range, but the layout the peers do not have
  spawn.words.assign(3, 0);
  intruder->Send(spawn);
  net.Step(10);
  EXPECT_TRUE(net.runner(1).FindObject(MakeSpawnedId(net.runner(0).LocalPlayer().id, 500)) == nullptr);
  EXPECT_EQ(net.All<Footballer>(1).size(), 0u);
  // The second spawn is stopped by the receiving peer, not by the server, which is why the error
  // is looked for in peer 1's log.
  EXPECT_TRUE(net.world(1).log().Contains(LogLevel::Error, "another word layout"));
}

}  // namespace
}  // namespace soccer::nettest
