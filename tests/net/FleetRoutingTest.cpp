/*
 * Checks how joins are spread over room servers that share a directory. The first tests call
 * FleetRouter and DirectoryRecord directly on hand-made records, one table row per rule. The rest
 * run two RoomServers in one process: each has its own FakeDirectory, and both directories write
 * to the same FakeFleet, which is how one server learns of the other's load and rooms. A join is
 * then accepted, redirected or refused. Time passes only in Fleet::Step, so a test must step some
 * frames between a change on one server and a question that depends on it.
 */
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include "NetHarness.h"
#include "server/DirectoryRecord.h"
#include "server/FleetRouter.h"
#include "server/RoomDirectory.h"

namespace soccer::nettest {
namespace {

// The address is derived from the id, "b" giving "b:27015", so a check can tell which of the two a
// function returned. No rooms are listed; a test that needs some adds them.
FleetServer Server(std::string id, uint32_t sessions, uint32_t players, uint32_t capacity = 10,
                   std::vector<std::string> regions = {"asia", "eu"}) {
  FleetServer s;
  s.id = id;
  s.address = id + ":27015";
  s.regions = std::move(regions);
  s.capacity = capacity;
  s.sessions = sessions;
  s.players = players;
  return s;
}

TEST(FleetRouter, NewSessionsGoToTheLeastLoadedServerOfTheRegionThatHasRoom) {
  struct Case {
    const char* what;
    // These and `self` together make up the view, so the order of the rows' servers is not the
    // order of their ids.
    std::vector<FleetServer> others;
    FleetServer self;
    const char* region;
    // Empty when no server at all may take the session.
    std::optional<std::string> expected;
  };
  // Load is sessions against capacity, not a bare count. In the first row b has 2 of 10 (0.2), a
  // has 3 of 10 (0.3) and c has 1 of 2 (0.5), so b wins although c has the fewest sessions.
  const std::vector<Case> cases = {
      {"fewer sessions for its capacity wins", {Server("b", 2, 4), Server("c", 1, 8, 2)}, Server("a", 3, 0), "eu", "b"},
      {"equal load: fewer players", {Server("b", 2, 1), Server("c", 2, 3)}, Server("a", 2, 2), "eu", "b"},
      {"a tie in everything keeps the join here", {Server("b", 2, 2)}, Server("c", 2, 2), "eu", "c"},
      {"a tie between others goes to the lower id", {Server("y", 0, 0), Server("x", 0, 0)}, Server("a", 5, 5), "eu",
       "x"},
      {"a full server is passed over", {Server("b", 10, 40)}, Server("a", 9, 30), "eu", "a"},
      {"a server of other regions is passed over", {Server("b", 0, 0, 10, {"us"})}, Server("a", 5, 5), "eu", "a"},
      {"nobody has room", {Server("b", 10, 0)}, Server("a", 10, 0), "eu", std::nullopt},
      {"this server does not serve the region", {Server("b", 9, 0, 10, {"us"})}, Server("a", 0, 0, 10, {"eu"}), "us",
       "b"},
  };
  for (const Case& c : cases) {
    DirectoryView view;
    view.servers = c.others;
    view.servers.push_back(c.self);  // the directory lists this server too
    // The asking server is passed on its own as well because a full tie goes to it: in the third
    // row c keeps the join although b has the lower id.
    const std::optional<FleetServer> got = FleetRouter::LeastLoaded(view, c.self, c.region);
    if (!c.expected) {
      // A row that expects nobody must stop here, since the checks below dereference `expected`.
      EXPECT_FALSE(got) << c.what;
      continue;
    }
    ASSERT_TRUE(got) << c.what;
    EXPECT_EQ(got->id, *c.expected) << c.what;
  }
}

TEST(FleetRouter, QuickMatchesFindOnlyOpenPublicRoomsWithRoomOnOtherServers) {
  auto listed = [](std::string region, bool visible, bool open, uint8_t players, std::string app = "1") {
    // The 4 is the room's player limit, which the "full" row reaches with its 4 players.
    return ListedSession{std::move(region), "1234", visible, open, players, 4, std::move(app), 3};
  };
  struct Case {
    const char* what;
    ListedSession session;
    bool onSelf;
    bool found;
  };
  // The first row is the one that matches. Each later row changes a single property of it, so a
  // miss can only come from that property.
  const std::vector<Case> cases = {
      {"open, visible, with room", listed("eu", true, true, 2), false, true},
      {"another region", listed("us", true, true, 2), false, false},
      {"hidden", listed("eu", false, true, 2), false, false},
      {"closed", listed("eu", true, false, 2), false, false},
      {"full", listed("eu", true, true, 4), false, false},
      {"another version", listed("eu", true, true, 2, "2"), false, false},
      {"on this server (its own sessions were looked at already)", listed("eu", true, true, 2), true, false},
  };
  for (const Case& c : cases) {
    DirectoryView view;
    view.servers = {Server("a", 1, 1), Server("b", 1, 2)};
    // Index 0 is "a", the id given to FindOpenRoom as the asking server; index 1 is "b".
    view.servers[c.onSelf ? 0 : 1].listed.push_back(c.session);
    const auto got = FleetRouter::FindOpenRoom(view, "a", "eu", "1", 3);
    EXPECT_EQ(got.has_value(), c.found) << c.what;
    if (got) {
      EXPECT_EQ(*got, "b:27015");
    }
  }
}

TEST(DirectoryRecord, AnEntryComesBackAsWrittenAndAnythingMalformedIsDropped) {
  FleetServer s = Server("4f2a", 2, 5);
  // The name is three characters but nine bytes in UTF-8, so the round trip covers more than ASCII
  // text.
  s.listed.push_back({"eu", "足球场", true, true, 3, 8, "1.0", 3});
  const std::string text = DirectoryRecord::Format(s);
  const auto back = DirectoryRecord::Parse(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->address, "4f2a:27015");
  EXPECT_EQ(back->regions, s.regions);
  EXPECT_EQ(back->players, 5u);
  ASSERT_EQ(back->listed.size(), 1u);
  EXPECT_EQ(back->listed[0].name, "足球场");
  EXPECT_EQ(back->listed[0].players, 3);

  // This text has just been parsed with success, so it is a sound base: whatever is refused below
  // is refused for the damage done to it.
  const nlohmann::json good = nlohmann::json::parse(text);
  const std::vector<std::pair<const char*, std::function<void(nlohmann::json&)>>> damage = {
      {"no address", [](nlohmann::json& j) { j.erase("address"); }},
      {"empty address", [](nlohmann::json& j) { j["address"] = ""; }},
      {"address too long", [](nlohmann::json& j) { j["address"] = std::string(300, 'a'); }},
      {"negative capacity", [](nlohmann::json& j) { j["capacity"] = -1; }},
      {"players as text", [](nlohmann::json& j) { j["players"] = "5"; }},
      {"region too long", [](nlohmann::json& j) { j["regions"][0] = "antarctica"; }},
      {"room of 17 players", [](nlohmann::json& j) { j["listed"][0]["players"] = 17; }},
      {"nameless room", [](nlohmann::json& j) { j["listed"][0]["name"] = ""; }},
      {"name of 33 characters", [](nlohmann::json& j) { j["listed"][0]["name"] = std::string(33, 'x'); }},
      {"scene out of range", [](nlohmann::json& j) { j["listed"][0]["scene"] = 1LL << 40; }},
      {"not an object", [](nlohmann::json& j) { j = nlohmann::json::array(); }},
  };
  for (const auto& [what, change] : damage) {
    // Each row damages a fresh copy, so the changes do not pile up.
    nlohmann::json j = good;
    change(j);
    EXPECT_FALSE(DirectoryRecord::Parse(j.dump())) << what;
  }
  // Broken text has to come back as an empty result; an exception escaping from the JSON parser
  // would fail the test.
  EXPECT_FALSE(DirectoryRecord::Parse("{\"id\":")) << "cut short";
  EXPECT_FALSE(DirectoryRecord::Parse("{\"id\":\"\xff\"}")) << "not UTF-8";
}

// A directory in memory that the servers of one test share: claims are
// answered on the next update, as a worker would answer them.
struct FakeFleet {
  std::map<std::string, FleetServer> servers;
  std::map<std::string, std::string> rooms;  // "region/p|o/name" -> owner id
  // While false, Publish does nothing and claims come back Failed. View still returns the records
  // published before, so a server can lose the directory and yet see old entries.
  bool reachable = true;
};

// One server's handle on the shared FakeFleet. It keeps only its id and the claim answers not yet
// collected, and the fleet must outlive it.
class FakeDirectory : public RoomDirectory {
 public:
  FakeDirectory(FakeFleet& fleet, std::string id) : fleet_(fleet), id_(std::move(id)) {}
  // Replaces this server's whole record, then claims its rooms again. try_emplace leaves an
  // existing entry alone, so a room that another server owns stays with that owner.
  void Publish(FleetServer self, std::vector<RoomKey> claims) override {
    if (!fleet_.reachable) return;
    fleet_.servers[id_] = std::move(self);
    for (const RoomKey& k : claims) fleet_.rooms.try_emplace(Key(k), id_);
  }
  void Claim(uint64_t ticket, RoomKey room) override {
    ClaimResult r{ticket, ClaimOutcome::Failed, {}};
    if (fleet_.reachable) {
      // The iterator points at the entry whether it was just made or already there, so
      // `it->second` is the owner in both cases. Claiming a room this server already owns succeeds
      // again.
      auto [it, made] = fleet_.rooms.try_emplace(Key(room), id_);
      if (made || it->second == id_) {
        r.outcome = ClaimOutcome::Claimed;
      } else {
        r.outcome = ClaimOutcome::Taken;
        // The loser gets the owner's address, which is what it needs to send the player on.
        r.ownerAddress = fleet_.servers[it->second].address;
      }
    }
    results_.push_back(r);
  }
  void Release(RoomKey room) override { fleet_.rooms.erase(Key(room)); }
  // Hands over the answers and leaves the list empty, so each claim is answered once.
  std::vector<ClaimResult> TakeClaims() override { return std::exchange(results_, {}); }
  DirectoryView View() const override {
    DirectoryView v;
    for (const auto& [id, s] : fleet_.servers) v.servers.push_back(s);
    return v;
  }
  bool Healthy() const override { return fleet_.reachable; }
  uint64_t Errors() const override { return 0; }
  const std::string& ServerId() const override { return id_; }

 private:
  // The private flag is part of the key, so a private and a public room of one name are separate
  // entries: "eu/p/Cup" and "eu/o/Cup".
  static std::string Key(const RoomKey& k) { return k.region + (k.privateRoom ? "/p/" : "/o/") + k.name; }
  FakeFleet& fleet_;
  std::string id_;
  std::vector<ClaimResult> results_;
};

// Two room servers, "A" and "B", on one memory network and one directory.
class Fleet : public ::testing::Test {
 protected:
  Fleet() {
    for (const char* name : {"A", "B"}) {
      // One name serves as directory id, network address and public address, so the address in a
      // redirect can be compared with "A" or "B" and connected to as it stands.
      transports_.push_back(network_.CreateServer(name));
      directories_.push_back(std::make_unique<FakeDirectory>(fleet_, name));
      RoomServerSettings settings;
      settings.publicAddress = name;
      servers_.push_back(std::make_unique<RoomServer>(*transports_.back(), settings, directories_.back().get()));
      servers_.back()->log().SetEcho(false);
    }
    // A updates before B within a frame, so a second frame is needed for A to run once after B's
    // first update.
    Step(2);
  }
  RoomServer& A() { return *servers_[0]; }
  RoomServer& B() { return *servers_[1]; }
  void Step(int frames = 1) {
    for (int f = 0; f < frames; ++f) {
      // The network moves first, then the servers, then the game worlds. Clients made by Ask are
      // not in this loop; Ask polls them itself after each step.
      network_.Advance(1.0 / 60.0);
      for (auto& s : servers_) s->Update();
      for (auto& w : worlds_) w->Step(1.0f / 60.0f);
    }
  }
  // What `address` answers a join with.
  Message Ask(const std::string& address, const JoinRequestMsg& join) {
    // A bare client that does not follow redirects, so the test sees the redirect itself. It waits
    // 120 frames, two seconds of network time.
    auto client = network_.CreateClient();
    const ConnectionId c = client->Connect(address);
    std::vector<TransportEvent> events;
    for (int f = 0; f < 120; ++f) {
      Step();
      events.clear();
      client->Poll(events);
      for (auto& e : events) {
        if (e.type == TransportEvent::Type::Connected) {
          client->Send(c, Channel::Reliable, MessageCodec::Encode(join));
          client->Flush();
        }
        if (e.type != TransportEvent::Type::Received) continue;
        if (auto m = MessageCodec::Decode(e.data))
          if (std::holds_alternative<RedirectMsg>(*m) || std::holds_alternative<JoinRefusedMsg>(*m) ||
              std::holds_alternative<JoinAcceptedMsg>(*m)) {
            // `client` is empty after this move, so the function has to return at once and not go
            // round the loop again.
            kept_.push_back(std::move(client));  // a joined player stays
            return *m;
          }
      }
    }
    // LeaveMsg is none of the three answers looked for above, so a caller that requires one of
    // them fails.
    return LeaveMsg{};  // no answer
  }
  World& AddPeer(const std::string& address) {
    WorldSettings ws;
    ws.name = "peer " + std::to_string(worlds_.size() + 1);
    auto world = std::make_unique<World>(ws);
    world->log().SetEcho(false);
    NetworkConfig& config = world->Service<NetworkConfig>();
    config.transportFactory = [this]() -> std::unique_ptr<Transport> { return network_.CreateClient(); };
    // Whichever region the runner picks, it first connects to `address`; it can reach the other
    // server only through a redirect.
    for (const char* region : {"asia", "us", "eu", "sa"}) config.appSettings.regionAddresses[region] = address;
    world->scenes().Register(kSceneIndex, "arena", BuildArena);
    RegisterTemplates(*world);
    world->LoadScene(kSceneIndex);
    world->CreateObject("Runner").AddComponent<NetworkRunner>();
    worlds_.push_back(std::move(world));
    // The worlds are held by pointer, so this reference stays valid when more peers are added.
    return *worlds_.back();
  }
  StartGameResult Start(World& world, StartGameArgs args) {
    AsyncResult<StartGameResult> task = NetworkRunner::Find(world)->StartGame(std::move(args));
    // The start makes progress only while frames are stepped. After 600 frames, ten seconds of
    // game time, it is reported as an error instead of hanging the test.
    for (int f = 0; f < 600 && !task.IsDone(); ++f) Step();
    return task.IsDone() ? task.Value() : StartGameResult{false, ShutdownReason::Error, "did not finish"};
  }

  MemoryNetwork network_{5};
  FakeFleet fleet_;
  std::vector<std::unique_ptr<MemoryTransport>> transports_;
  std::vector<std::unique_ptr<FakeDirectory>> directories_;
  // Declared after the transports and directories the servers are built on, so the servers are
  // destroyed before them.
  std::vector<std::unique_ptr<RoomServer>> servers_;
  std::vector<std::unique_ptr<MemoryTransport>> kept_;
  std::vector<std::unique_ptr<World>> worlds_;
};

TEST_F(Fleet, AJoinIsSentOnOnceAndARedirectedJoinIsServedWhereItLands) {
  // B hosts an open quick match; a quick match asked of A is sent there.
  const Message first = Ask("B", RawClient::Join(JoinMode::QuickMatch, "5000"));
  ASSERT_TRUE(std::holds_alternative<JoinAcceptedMsg>(first));
  Step(2);
  // A has no session and would be the less loaded server, yet the answer is B: an open room to
  // join comes before making a new one.
  const Message second = Ask("A", RawClient::Join(JoinMode::QuickMatch, "6000"));
  ASSERT_TRUE(std::holds_alternative<RedirectMsg>(second));
  EXPECT_EQ(std::get<RedirectMsg>(second).address, "B");
  EXPECT_EQ(A().Stats().redirects, 1u);

  // The same join arriving redirected is never sent on again: A makes the session itself.
  JoinRequestMsg redirected = RawClient::Join(JoinMode::QuickMatch, "6000");
  // The flag stops two servers from passing one join back and forth.
  redirected.redirected = true;
  ASSERT_TRUE(std::holds_alternative<JoinAcceptedMsg>(Ask("A", redirected)));
  EXPECT_EQ(A().SessionCount(), 1u);
  EXPECT_EQ(A().Stats().redirects, 1u);

  // A new room goes to the less loaded server: A and B host one each, B has two players.
  ASSERT_TRUE(std::holds_alternative<JoinAcceptedMsg>(Ask("B", RawClient::Join(JoinMode::QuickMatch, "5001"))));
  // Still one session: the player with 5001 joined the one made for 5000. The client that asked A
  // was only told to go to B and never went.
  EXPECT_EQ(B().SessionCount(), 1u);
  Step(2);
  // A and B have one session each at equal capacity, so the player count decides: one on A against
  // two on B.
  const Message room = Ask("B", RawClient::Join(JoinMode::Room, "Final"));
  ASSERT_TRUE(std::holds_alternative<RedirectMsg>(room));
  EXPECT_EQ(std::get<RedirectMsg>(room).address, "A");
}

TEST_F(Fleet, APrivateRoomCodeMadeOnOneServerIsFoundThroughTheOther) {
  JoinRequestMsg make = RawClient::Join(JoinMode::Room, "K7Q2");
  make.isVisible = false;
  make.redirected = true;  // made on A whatever the loads say
  ASSERT_TRUE(std::holds_alternative<JoinAcceptedMsg>(Ask("A", make)));
  Step(2);
  // With the flag cleared B may send the join on. B has no session and would win on load, so a
  // redirect to A shows that the room was looked up, not placed anew.
  make.redirected = false;
  const Message viaB = Ask("B", make);
  ASSERT_TRUE(std::holds_alternative<RedirectMsg>(viaB));
  EXPECT_EQ(std::get<RedirectMsg>(viaB).address, "A");
  // A public room of the same name is another room, and B's status never names the private one.
  const StatusReplyMsg status = A().Status();
  EXPECT_EQ(status.directory, DirectoryState::Connected);
  ASSERT_EQ(status.regions[0].sessions.size(), 1u);
  // The private session is still counted here, but with its name blanked, and it is left out of
  // `rooms`.
  EXPECT_EQ(status.regions[0].sessions[0].name, "");
  EXPECT_TRUE(status.regions[0].rooms.empty());
}

TEST_F(Fleet, ARunnerFollowsTheRedirectWithoutTheGameNoticing) {
  // Both servers are empty, and a tie keeps a join where it arrived, so B makes the room.
  ASSERT_TRUE(std::holds_alternative<JoinAcceptedMsg>(Ask("B", RawClient::Join(JoinMode::Room, "Cup"))));
  Step(2);
  World& peer = AddPeer("A");
  const StartGameResult result = Start(peer, NetHarness::Shared("Cup"));
  ASSERT_TRUE(result.ok) << result.errorMessage;
  EXPECT_EQ(NetworkRunner::Find(peer)->SessionInfo().Name(), "Cup");
  // The two are the client kept by Ask and this runner.
  EXPECT_EQ(NetworkRunner::Find(peer)->ActivePlayers().size(), 2u) << "joined B's room, not a room of its own on A";
  EXPECT_EQ(A().SessionCount(), 0u);
  EXPECT_EQ(A().Stats().redirects, 1u);
  // B lists the room for the others, with its players.
  const StatusReplyMsg status = A().Status();
  ASSERT_EQ(status.regions[0].rooms.size(), 1u);
  EXPECT_EQ(status.regions[0].rooms[0].address, "B");
}

TEST_F(Fleet, WithoutItsDirectoryAServerKeepsItsRoomsButMakesNoNewOnes) {
  JoinRequestMsg room = RawClient::Join(JoinMode::Room, "Kept");
  room.isVisible = false;  // so no quick match finds it
  room.redirected = true;
  ASSERT_TRUE(std::holds_alternative<JoinAcceptedMsg>(Ask("A", room)));
  // Cut only after the room is made, since making one needs a claim that the directory answers.
  fleet_.reachable = false;
  Step(2);
  EXPECT_EQ(A().Status().directory, DirectoryState::Lost);
  // The only room is hidden, so this quick match would need a new session, and that cannot be
  // claimed now.
  const Message fresh = Ask("A", RawClient::Join(JoinMode::QuickMatch, "7000"));
  ASSERT_TRUE(std::holds_alternative<JoinRefusedMsg>(fresh)) << "answered with message " << fresh.index();
  EXPECT_EQ(std::get<JoinRefusedMsg>(fresh).reason, JoinRefusal::DirectoryUnavailable);
  EXPECT_TRUE(std::holds_alternative<JoinAcceptedMsg>(Ask("A", room))) << "its own room still takes players";
  fleet_.reachable = true;
  Step(2);
  EXPECT_EQ(A().Status().directory, DirectoryState::Connected);
  // A now has a session and B none, so a redirect to B is as good an answer as being accepted;
  // only a refusal is ruled out.
  EXPECT_FALSE(std::holds_alternative<JoinRefusedMsg>(Ask("A", RawClient::Join(JoinMode::QuickMatch, "7000"))));
}

}  // namespace
}  // namespace soccer::nettest
