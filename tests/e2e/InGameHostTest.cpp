// Playing a friend without a room server of one's own, and finding a room
// from the online page's list: the real `soccer` and `soccer-server`.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "HeadlessProcess.h"

namespace soccer::gamee2e {
namespace {

using nlohmann::json;

// The way from the main menu to the online page on a fresh profile (the
// first visit's coins notice is closed on the way).
std::vector<std::string> ToOnlinePage(std::initializer_list<const char*> then) {
  std::vector<std::string> args = {"--click", "OnlineButton", "--click", "EarnedPrompt/OK", "--click",
                                   "StartMenu/OnlineButton"};
  for (const char* c : then) {
    args.emplace_back("--click");
    args.emplace_back(c);
  }
  return args;
}

std::vector<std::string> Headless(const std::filesystem::path& dir, const std::string& who, double seconds,
                                  std::vector<std::string> more) {
  std::vector<std::string> args = {Binary("soccer"),  "--headless", "--seconds", std::to_string(seconds),
                                   "--trace",         (dir / (who + ".jsonl")).string(),
                                   "--data-dir",      (dir / ("data-" + who)).string()};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// The address after "hosting on " in a program's output, once it is there.
std::string HostedAddress(const std::filesystem::path& out, double seconds) {
  if (!WaitForText(out, "hosting on ", seconds)) return {};
  const std::string text = ReadFile(out);
  const size_t at = text.find("hosting on ") + std::string("hosting on ").size();
  return text.substr(at, text.find('\n', at) - at);
}

// The host and the friend who joined it were in one session, and each saw
// both footballers.
void ExpectOneMatchOfTwo(const std::filesystem::path& dir) {
  std::set<std::string> sessions;
  for (const char* who : {"host", "friend"}) {
    SCOPED_TRACE(who);
    const std::vector<json> trace = ReadTrace(dir / (std::string(who) + ".jsonl"));
    const auto session = EventsOf(trace, "session");
    ASSERT_EQ(session.size(), 1u);
    EXPECT_EQ(session[0]["mode"], "shared");
    sessions.insert(session[0]["session"].get<std::string>());
    std::set<int> footballers;
    for (const json& s : EventsOf(trace, "spawn"))
      if (s["kind"] == "Player") footballers.insert(s["obj"].get<int>());
    EXPECT_EQ(footballers.size(), 2u);
  }
  EXPECT_EQ(sessions.size(), 1u) << "the friend played in another session than the host";
}

TEST(InGameHost, WithNoServerTheMenuSaysSoAndHostingLetsAFriendOnTheNetworkJoin) {
  const auto dir = TempDir("ingamehost-menu");
  // Nobody serves this port: the online page finds no server.
  const std::string nobody = "127.0.0.1:" + std::to_string(FreeUdpPort());
  Process host(Headless(dir, "host", 25, [&] {
                 auto a = ToOnlinePage({"HostButton"});
                 a.insert(a.begin(), {"--server", nobody});
                 return a;
               }()),
               dir / "host.out");
  const std::string address = HostedAddress(dir / "host.out", 30.0);
  ASSERT_FALSE(address.empty()) << ReadFile(dir / "host.out");
  // What friends are told is this machine's network address, never loopback
  // unless it has nothing else.
  EXPECT_NE(address.find(':'), std::string::npos);

  Process friendly(Headless(dir, "friend", 8, {"--mode", "quick", "--server", address}), dir / "friend.out");
  EXPECT_EQ(friendly.Wait(40.0), 0) << ReadFile(dir / "friend.out");
  EXPECT_EQ(host.Wait(40.0), 0) << ReadFile(dir / "host.out");

  const std::vector<json> trace = ReadTrace(dir / "host.jsonl");
  const auto missing = EventsOf(trace, "noServer");
  ASSERT_EQ(missing.size(), 1u) << "the menu should say once that no server answered";
  EXPECT_EQ(missing[0]["address"], nobody);
  const auto hosting = EventsOf(trace, "hosting");
  ASSERT_EQ(hosting.size(), 1u);
  EXPECT_EQ(hosting[0]["address"], address);
  EXPECT_LT(missing[0]["t"].get<double>(), hosting[0]["t"].get<double>());
  ExpectOneMatchOfTwo(dir);
}

TEST(InGameHost, HostFlagHostsAndPlaysWithoutTheMenu) {
  const auto dir = TempDir("ingamehost-flag");
  Process host(Headless(dir, "host", 16, {"--host"}), dir / "host.out");
  const std::string address = HostedAddress(dir / "host.out", 20.0);
  ASSERT_FALSE(address.empty()) << ReadFile(dir / "host.out");
  Process friendly(Headless(dir, "friend", 8, {"--mode", "quick", "--server", address}), dir / "friend.out");
  EXPECT_EQ(friendly.Wait(40.0), 0) << ReadFile(dir / "friend.out");
  EXPECT_EQ(host.Wait(40.0), 0) << ReadFile(dir / "host.out");
  ExpectOneMatchOfTwo(dir);
}

TEST(InGameHost, HostFlagRefusesAServerOfItsOwnOrASinglePlayerRun) {
  const auto dir = TempDir("ingamehost-refused");
  Process withServer(Headless(dir, "a", 2, {"--host", "--server", "127.0.0.1:1"}), dir / "a.out");
  EXPECT_EQ(withServer.Wait(20.0), 2) << ReadFile(dir / "a.out");
  Process single(Headless(dir, "b", 2, {"--host", "--mode", "single"}), dir / "b.out");
  EXPECT_EQ(single.Wait(20.0), 2) << ReadFile(dir / "b.out");
  EXPECT_EQ(ReadFile(dir / "a.out").find("hosting on"), std::string::npos) << "refused runs host nothing";
}

// The players of a room, from `soccer-server status`; -1 when it is not listed.
int PlayersIn(const std::string& address, const std::string& room, const std::filesystem::path& out) {
  Process status({Binary("soccer-server"), "status", "--address", address}, out);
  if (status.Wait(10.0) != 0) return -1;
  const json j = json::parse(ReadFile(out), nullptr, false);
  if (j.is_discarded()) return -1;
  for (const json& r : j["regions"])
    for (const json& s : r["sessions"])
      if (s["name"] == room) return s["players"].get<int>();
  return -1;
}

TEST(RoomList, TheOnlinePageListsOpenPublicRoomsOnlyAndAClickJoinsOne) {
  const auto dir = TempDir("roomlist");
  e2e::ServerProcess server;
  ASSERT_TRUE(server.Ready());
  // The browser starts before there is any room: its list is empty at first,
  // and the press on the first row waits for a row to show.
  Process browser(Headless(dir, "browser", 30, [&] {
                    auto a = ToOnlinePage({"RoomRow0"});
                    a.insert(a.begin(), {"--server", server.Address()});
                    return a;
                  }()),
                  dir / "browser.out");
  ASSERT_TRUE(WaitForText(dir / "browser.jsonl", "\"ev\":\"roomList\"", 30.0)) << ReadFile(dir / "browser.out");
  // A private room and a public one; only the public one may be listed.
  Process hidden(Headless(dir, "hidden", 40, {"--mode", "private", "--room", "secret", "--server", server.Address()}),
                 dir / "hidden.out");
  ASSERT_TRUE(WaitForText(dir / "hidden.jsonl", "\"ev\":\"session\"", 20.0)) << ReadFile(dir / "hidden.out");
  Process maker(Headless(dir, "maker", 40, {"--mode", "public", "--room", "lanroom", "--server", server.Address()}),
                dir / "maker.out");
  ASSERT_TRUE(WaitForText(dir / "maker.jsonl", "\"ev\":\"session\"", 20.0)) << ReadFile(dir / "maker.out");

  ASSERT_TRUE(WaitForText(dir / "browser.jsonl", "\"session\":\"lanroom\"", 30.0)) << ReadFile(dir / "browser.out");
  EXPECT_EQ(PlayersIn(server.Address(), "lanroom", dir / "status.out"), 2) << ReadFile(dir / "status.out");

  const std::vector<json> trace = ReadTrace(dir / "browser.jsonl");
  const auto lists = EventsOf(trace, "roomList");
  ASSERT_GE(lists.size(), 2u);
  EXPECT_EQ(lists.front()["count"], 0) << "no room exists yet when the page first asks";
  const json& shown = lists.back();
  EXPECT_EQ(shown["count"], 1) << shown.dump();
  EXPECT_EQ(shown["rooms"].get<std::string>().rfind("lanroom 1/", 0), 0u) << shown.dump();
  EXPECT_GE(shown["pingMs"].get<int>(), 0);
  const auto session = EventsOf(trace, "session");
  ASSERT_EQ(session.size(), 1u);
  EXPECT_EQ(session[0]["session"], "lanroom");
  EXPECT_EQ(session[0]["master"], false);
  browser.Stop();
  maker.Stop();
  hidden.Stop();
}

}  // namespace
}  // namespace soccer::gamee2e
