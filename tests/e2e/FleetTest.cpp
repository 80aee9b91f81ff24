#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "HeadlessProcess.h"
#include "RedisProcess.h"

namespace soccer::gamee2e {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

bool WaitUntil(const std::function<bool()>& done, double seconds) {
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

// Three room servers on loopback, registered in one Redis.
class Fleet : public ::testing::Test {
 protected:
  void SetUp() override {
    if (e2e::RedisBinary().empty()) GTEST_SKIP() << "redis-server is not installed (scripts/setup.sh installs it)";
    dir_ = TempDir(std::string("fleet-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    redis_ = std::make_unique<e2e::RedisProcess>(dir_);
    ASSERT_EQ(redis_->Command({"PING"}).value_or(""), "PONG") << ReadFile(dir_ / "redis.out");
    for (int i = 0; i < 3; ++i) StartServer(i);
    ASSERT_TRUE(WaitUntil([&] { return Entries().size() == 3; }, 10.0)) << "the servers never registered";
  }

  void StartServer(int i) {
    ports_.push_back(FreeUdpPort());
    servers_.push_back(std::make_unique<Process>(
        std::vector<std::string>{Binary("soccer-server"), "--port", std::to_string(ports_[i]), "--directory",
                                 redis_->Url()},
        ServerOut(i)));
    ASSERT_TRUE(WaitForText(ServerOut(i), "serving", 10.0)) << ReadFile(ServerOut(i));
  }
  std::filesystem::path ServerOut(int i) const { return dir_ / ("server" + std::to_string(i) + ".out"); }
  std::string Address(int i) const { return "127.0.0.1:" + std::to_string(ports_[i]); }

  // The servers' entries in the directory, by address.
  std::map<std::string, json> Entries() const {
    std::map<std::string, json> out;
    for (const std::string& key : redis_->Array({"KEYS", "soccer:server:*"}).value_or(std::vector<std::string>{})) {
      const json j = json::parse(redis_->Command({"GET", key}).value_or(""), nullptr, false);
      if (j.is_object()) out[j["address"].get<std::string>()] = j;
    }
    return out;
  }
  json Status(int i) const {
    const auto [code, out] = e2e::RunCommand(e2e::ServerBinary() + " status --timeout 2 --address " + Address(i));
    const json j = json::parse(out, nullptr, false);
    return code == 0 && j.is_object() ? j : json();
  }
  // The open public rooms server i lists for a region: name -> (players, address).
  std::map<std::string, std::pair<int, std::string>> Rooms(int i, const std::string& region) const {
    std::map<std::string, std::pair<int, std::string>> out;
    const json status = Status(i);
    if (!status.is_object()) return out;
    for (const json& r : status["regions"])
      if (r["code"] == region)
        for (const json& room : r["rooms"]) out[room["name"]] = {room["players"].get<int>(), room["address"]};
    return out;
  }

  std::unique_ptr<Process> Client(const std::string& tag, int server, std::vector<std::string> args) {
    std::vector<std::string> all = {Binary("soccer"), "--headless", "--server", Address(server), "--name",
                                    "F" + tag, "--trace", Trace(tag).string(), "--data-dir",
                                    (dir_ / ("data" + tag)).string()};
    all.insert(all.end(), args.begin(), args.end());
    auto p = std::make_unique<Process>(all, dir_ / (tag + ".out"));
    EXPECT_TRUE(p->Started());
    return p;
  }
  std::filesystem::path Trace(const std::string& tag) const { return dir_ / (tag + ".jsonl"); }
  std::optional<json> SessionOf(const std::string& tag) const {
    const auto found = EventsOf(ReadTrace(Trace(tag)), "session");
    if (found.empty()) return std::nullopt;
    return found[0];
  }
  bool WaitForSession(const std::string& tag, double seconds = 30.0) {
    return WaitUntil([&] { return SessionOf(tag).has_value(); }, seconds);
  }

  std::filesystem::path dir_;
  std::unique_ptr<e2e::RedisProcess> redis_;
  std::vector<uint16_t> ports_;
  std::vector<std::unique_ptr<Process>> servers_;
};

// Eight players ask three servers for quick matches, four in "eu" and four
// in "us", each through the next server in turn. Whatever server each asks,
// the four of a region meet in one match; the two matches are on two
// servers; every match starts, every player leaves at its end, and the
// directory lists no session afterwards.
TEST_F(Fleet, QuickMatchesAskedOfAnyServerMeetAndSpreadOverTheFleet) {
  std::vector<std::unique_ptr<Process>> players;
  std::map<std::string, int> joined;  // region -> players in
  for (int i = 0; i < 8; ++i) {
    const std::string region = i % 2 == 0 ? "eu" : "us";
    const std::string tag = "q" + std::to_string(i);
    // Long enough to outlast the others' starts; SIGTERM ends them all below.
    players.push_back(Client(tag, i % 3, {"--mode", "quick", "--region", region, "--seconds", "300"}));
    ASSERT_TRUE(WaitForSession(tag)) << ReadFile(dir_ / (tag + ".out"));
    ++joined[region];
    // Every server's view of the fleet has the room as it is now before the next player asks.
    ASSERT_TRUE(WaitUntil(
        [&] {
          for (int s = 0; s < 3; ++s) {
            const auto rooms = Rooms(s, region);
            if (rooms.size() != 1 || rooms.begin()->second.first != joined[region]) return false;
          }
          return true;
        },
        10.0))
        << "the directory never showed " << joined[region] << " players in " << region;
  }
  std::map<std::string, std::set<std::string>> sessions;  // region -> session names
  std::map<std::string, std::string> hostOf;              // region -> address of the hosting server
  for (const std::string region : {"eu", "us"}) {
    for (int s = 0; s < 3; ++s)
      for (const auto& [name, room] : Rooms(s, region))
        if (room.second.empty()) hostOf[region] = Address(s);
  }
  EXPECT_EQ(hostOf.size(), 2u);
  EXPECT_NE(hostOf["eu"], hostOf["us"]) << "the second region's match went to a server already hosting one";
  // Four players start a match.
  for (int i = 0; i < 8; ++i) {
    const std::string tag = "q" + std::to_string(i);
    EXPECT_TRUE(WaitUntil([&] { return !EventsOf(ReadTrace(Trace(tag)), "started").empty(); }, 20.0))
        << tag << "'s match never started";
  }
  for (auto& p : players) p->Signal(SIGTERM);
  int redirected = 0;
  for (int i = 0; i < 8; ++i) {
    const std::string tag = "q" + std::to_string(i);
    ASSERT_EQ(players[i]->Wait(30.0), 0) << ReadFile(dir_ / (tag + ".out"));
    const auto trace = ReadTrace(Trace(tag));
    const auto session = EventsOf(trace, "session");
    ASSERT_EQ(session.size(), 1u) << tag;
    sessions[session[0]["region"]].insert(session[0]["session"].get<std::string>());
    const auto left = EventsOf(trace, "left");
    ASSERT_FALSE(left.empty()) << tag;
    EXPECT_EQ(left.back()["reason"], "Ok") << tag;
  }
  EXPECT_EQ(sessions["eu"].size(), 1u);
  EXPECT_EQ(sessions["us"].size(), 1u);
  for (int s = 0; s < 3; ++s) {
    const std::string log = ReadFile(ServerOut(s));
    for (size_t at = log.find("join sent on to"); at != std::string::npos; at = log.find("join sent on to", at + 1))
      ++redirected;
  }
  // Two players of each region asked a server other than their room's.
  EXPECT_GE(redirected, 4) << "players asking a server without the room were not sent on";
  EXPECT_TRUE(WaitUntil(
      [&] {
        for (const auto& [address, entry] : Entries())
          if (entry["sessions"] != 0 || !entry["listed"].empty()) return false;
        return true;
      },
      5.0))
      << "ended matches are still listed";
}

// A private room made through one server is found by its code through
// another, and no server's status names the code.
TEST_F(Fleet, APrivateRoomMadeThroughOneServerIsJoinedThroughAnother) {
  const std::string code = "K7Q2X";
  auto maker = Client("maker", 0, {"--mode", "private", "--room", code, "--region", "eu", "--seconds", "12"});
  ASSERT_TRUE(WaitForSession("maker")) << ReadFile(dir_ / "maker.out");
  auto guest = Client("guest", 2, {"--mode", "private", "--room", code, "--region", "eu", "--seconds", "6"});
  ASSERT_TRUE(WaitForSession("guest")) << ReadFile(dir_ / "guest.out");
  const json made = *SessionOf("maker");
  const json joined = *SessionOf("guest");
  EXPECT_EQ(joined["session"], code);
  EXPECT_EQ(joined["player"], 2) << "the guest made a room of its own";
  EXPECT_FALSE(joined["master"].get<bool>());
  EXPECT_TRUE(made["master"].get<bool>());
  for (int s = 0; s < 3; ++s) {
    const json status = Status(s);
    ASSERT_TRUE(status.is_object()) << "server " << s;
    EXPECT_EQ(status["directory"], "connected");
    EXPECT_EQ(status.dump().find(code), std::string::npos) << "server " << s << " names the private room";
  }
  EXPECT_EQ(guest->Wait(60.0), 0) << ReadFile(dir_ / "guest.out");
  EXPECT_EQ(maker->Wait(60.0), 0) << ReadFile(dir_ / "maker.out");
}

// kill -9: the server's entry expires within five seconds, and the quick
// matches asked afterwards go to the two that are left, although the dead
// one was the least loaded when it died.
TEST_F(Fleet, AKilledServerLeavesTheDirectoryAndNewMatchesGoToTheOthers) {
  // A room on server 0 and one on server 2 (made there: the join arrives redirected from nowhere else).
  auto a = Client("a", 0, {"--mode", "private", "--room", "HoldA", "--region", "eu", "--seconds", "40"});
  ASSERT_TRUE(WaitForSession("a")) << ReadFile(dir_ / "a.out");
  ASSERT_TRUE(WaitUntil([&] { return Entries()[Address(0)]["sessions"] == 1; }, 5.0));
  auto b = Client("b", 2, {"--mode", "private", "--room", "HoldB", "--region", "eu", "--seconds", "40"});
  ASSERT_TRUE(WaitForSession("b")) << ReadFile(dir_ / "b.out");
  ASSERT_TRUE(WaitUntil([&] { return Entries()[Address(2)]["sessions"] == 1; }, 5.0))
      << "the second room did not go to server 2";

  servers_[1]->Kill();
  const auto killed = Clock::now();
  ASSERT_TRUE(WaitUntil([&] { return Entries().count(Address(1)) == 0; }, 8.0));
  const double gone = std::chrono::duration<double>(Clock::now() - killed).count();
  EXPECT_LT(gone, 5.0) << "the dead server stayed listed for " << gone << " s";

  for (const std::string region : {"us", "asia"}) {
    const std::string tag = "n" + region;
    auto p = Client(tag, region == "us" ? 0 : 2, {"--mode", "quick", "--region", region, "--seconds", "3"});
    EXPECT_EQ(p->Wait(60.0), 0) << ReadFile(dir_ / (tag + ".out"));
    EXPECT_TRUE(SessionOf(tag).has_value()) << "no match for " << region << ": " << ReadFile(dir_ / (tag + ".out"));
  }
  a->Signal(SIGTERM);
  b->Signal(SIGTERM);
  EXPECT_EQ(a->Wait(30.0), 0);
  EXPECT_EQ(b->Wait(30.0), 0);
}

// Redis stops while a match runs: the match plays on, the servers say the
// directory is lost and take no new sessions; Redis comes back empty and
// every server registers again, its running room with it.
TEST_F(Fleet, AMatchRunsOnWhileRedisIsAwayAndTheServersRegisterAgain) {
  std::vector<std::unique_ptr<Process>> room;
  for (int i = 0; i < 2; ++i) {
    const std::string tag = "d" + std::to_string(i);
    room.push_back(Client(tag, i, {"--mode", "public", "--room", "Derby", "--region", "eu", "--seconds", "35"}));
    ASSERT_TRUE(WaitForSession(tag)) << ReadFile(dir_ / (tag + ".out"));
  }
  ASSERT_EQ(SessionOf("d1")->at("player"), 2);
  std::string host;
  for (const auto& [address, entry] : Entries())
    if (!entry["listed"].empty()) host = address;
  ASSERT_FALSE(host.empty());

  redis_->Stop();
  ASSERT_TRUE(WaitUntil(
      [&] {
        for (int s = 0; s < 3; ++s)
          if (Status(s).value("directory", "") != "lost") return false;
        return true;
      },
      10.0))
      << "the servers never noticed";
  for (int s = 0; s < 3; ++s)
    EXPECT_NE(ReadFile(ServerOut(s)).find("directory: lost"), std::string::npos) << "server " << s;
  auto refused = Client("refused", 2, {"--mode", "quick", "--region", "us", "--seconds", "3"});
  refused->Wait(60.0);
  EXPECT_FALSE(SessionOf("refused").has_value()) << "a new session was made without the directory";

  ASSERT_TRUE(redis_->Start()) << ReadFile(dir_ / "redis.out");
  ASSERT_TRUE(WaitUntil([&] { return Entries().size() == 3; }, 10.0)) << "the servers did not register again";
  ASSERT_TRUE(WaitUntil([&] { return !Entries()[host]["listed"].empty(); }, 5.0));
  EXPECT_EQ(Entries()[host]["listed"][0]["name"], "Derby");
  EXPECT_EQ(Entries()[host]["listed"][0]["players"], 2);
  EXPECT_EQ(redis_->Command({"GET", "soccer:room:eu:o:Derby"}).has_value(), true) << "the room's name is held again";
  for (int s = 0; s < 3; ++s) EXPECT_EQ(Status(s).value("directory", ""), "connected") << "server " << s;

  for (int i = 0; i < 2; ++i) {
    const std::string tag = "d" + std::to_string(i);
    ASSERT_EQ(room[i]->Wait(90.0), 0) << ReadFile(dir_ / (tag + ".out"));
    const auto left = EventsOf(ReadTrace(Trace(tag)), "left");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]["reason"], "Ok") << tag << " lost its match";
    EXPECT_GE(left[0]["t"].get<double>(), 35.0) << tag << " left early";
  }
}

// A server told to drain (SIGTERM) while it hosts a match: the fleet stops
// placing sessions on it, a quick match asked of it is played on another
// server, its own match plays to its end, and then it leaves the directory
// and exits.
TEST_F(Fleet, ADrainedServerSendsNewMatchesOnFinishesItsOwnAndLeaves) {
  auto a = Client("a", 0, {"--mode", "private", "--room", "Draining", "--region", "eu", "--seconds", "25"});
  ASSERT_TRUE(WaitForSession("a")) << ReadFile(dir_ / "a.out");
  ASSERT_TRUE(WaitUntil([&] { return Entries()[Address(0)]["sessions"] == 1; }, 5.0));

  servers_[0]->Signal(SIGTERM);
  ASSERT_TRUE(WaitUntil([&] { return Entries()[Address(0)]["capacity"] == 1; }, 5.0))
      << "the draining server still offers room: " << Entries()[Address(0)].dump();

  auto q = Client("q", 0, {"--mode", "quick", "--region", "us", "--seconds", "3"});
  EXPECT_EQ(q->Wait(60.0), 0) << ReadFile(dir_ / "q.out");
  EXPECT_TRUE(SessionOf("q").has_value()) << "no match for the player who asked the draining server: "
                                          << ReadFile(dir_ / "q.out");
  EXPECT_NE(ReadFile(ServerOut(0)).find("join sent on to"), std::string::npos) << ReadFile(ServerOut(0));
  EXPECT_TRUE(servers_[0]->Running()) << "the server left before its match ended";

  EXPECT_EQ(a->Wait(60.0), 0) << ReadFile(dir_ / "a.out");
  EXPECT_EQ(servers_[0]->Wait(30.0), 0) << ReadFile(ServerOut(0));
  EXPECT_NE(ReadFile(ServerOut(0)).find("drained and stopped"), std::string::npos) << ReadFile(ServerOut(0));
  EXPECT_TRUE(WaitUntil([&] { return Entries().count(Address(0)) == 0; }, 5.0)) << "the drained server is still listed";
  EXPECT_EQ(Entries().size(), 2u);
}

}  // namespace
}  // namespace soccer::gamee2e
