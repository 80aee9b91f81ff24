#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "HeadlessProcess.h"

namespace soccer::gamee2e {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// Who goes, how, and when: one row of the leave matrix.
// The scorer is a row of the end scene only, where the master client holds
// the ball and both goal boxes, and the footballer whose goals made the
// result is one the end scene still names.
enum class Role { Master, BallAuthority, BoxAuthority, PlainPeer, BotOwner, Scorer };
enum class How { Clean, Kill };
enum class When { KickOff, Possession, ShotInFlight, GoalPause, EndScene };

const char* NameOf(Role r) {
  switch (r) {
    case Role::Master: return "master";
    case Role::BallAuthority: return "ball-authority";
    case Role::BoxAuthority: return "box-authority";
    case Role::PlainPeer: return "plain-peer";
    case Role::BotOwner: return "bot-owner";
    case Role::Scorer: return "scorer";
  }
  return "?";
}
const char* NameOf(How h) { return h == How::Clean ? "clean" : "kill9"; }
const char* NameOf(When w) {
  switch (w) {
    case When::KickOff: return "kick-off";
    case When::Possession: return "possession";
    case When::ShotInFlight: return "shot";
    case When::GoalPause: return "goal-pause";
    case When::EndScene: return "end-scene";
  }
  return "?";
}

struct Row {
  Role role;
  How how;
  When when;
  std::string Name() const { return std::string(NameOf(role)) + "/" + NameOf(how) + "/" + NameOf(when); }
};

// One client of a room: how it plays.
struct Seat {
  std::string team;          // "blue", "red"
  std::string script;        // a committed input script, or none
  bool autopilot = false;
};

// Two rooms, five players each; peer 0 joins first and is the master client.
//   Scripted: peer 1 scores for Blue from a script (and holds the ball's
//   authority from its take to its shot); peer 2 walks into Blue's goal with
//   the return button and judges it as Blue's keeper; peers 3 and 4 stand.
//   Autopilot: peers 1 and 3, Blue, are driven by the bot controller against
//   idle players. Peer 1 is the one that leaves; peer 3 drives too because a
//   pass to a teammate that never moves would hold the ball there for the
//   rest of the room, and the goal-pause moment would never come.
std::vector<Seat> Scripted() {
  const std::string dir = std::string(SOCCER_SOURCE_DIR) + "/tests/e2e/";
  return {{"red", {}, false}, {"blue", dir + "score_online.jsonl", false}, {"blue", dir + "keeper_blue.jsonl", false},
          {"red", {}, false}, {"red", {}, false}};
}
//   Whole match: peer 1 is Blue's only footballer and walks the ball into its
//   own goal after every kick-off until Red has won 5-0; the others stand.
std::vector<Seat> WholeMatch() {
  const std::string script = std::string(SOCCER_SOURCE_DIR) + "/tests/e2e/own_goals_online.jsonl";
  return {{"red", {}, false}, {"blue", script, false}, {"red", {}, false}, {"red", {}, false}, {"red", {}, false}};
}
std::vector<Seat> Autopilot() {
  return {{"red", {}, false}, {"blue", {}, true}, {"red", {}, false}, {"blue", {}, true}, {"red", {}, false}};
}

// What one room did, for the checks on the main thread.
struct Outcome {
  std::string error;  // the room could not be run as the row asks
  int leaver = -1;
  std::vector<int> exitCodes;
  std::vector<std::vector<json>> traces;
  std::vector<double> starts;  // wall seconds of each client's start, from the room's start
  double leftAt = -1.0;        // wall seconds of the leave, from the room's start
  std::set<int> heldByLeaver;  // scene objects whose state authority the leaver held when it went
  std::map<int, int> playerOf;  // session player number → seat
};

// A killed peer is noticed from the silence of its link within this; a clean
// leave says goodbye, and the objects it held change hands within
// kHandOffSeconds of the notice.
constexpr double kKillNoticeSeconds = 2.0;
constexpr double kCleanNoticeSeconds = 1.0;
constexpr double kHandOffSeconds = 1.0;

double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// The id of the seat's own footballer, as its trace saw it spawn.
std::optional<int> OwnFootballer(const std::vector<json>& trace) {
  const auto session = EventsOf(trace, "session");
  if (session.empty()) return std::nullopt;
  for (const json& s : EventsOf(trace, "spawn"))
    if (s["kind"] == "Player" && s["stateAuthority"] == session[0]["player"]) return s["obj"].get<int>();
  return std::nullopt;
}

// The latest state authority of each object the match hands over (the match
// controller, the ball, the goal boxes), as a trace saw it.
std::map<int, int> Authorities(const std::vector<json>& trace) {
  std::set<int> shared;
  for (const json& s : EventsOf(trace, "spawn"))
    if (s["kind"] == "GameManager" || s["kind"] == "Ball" || s["kind"] == "GKBox") shared.insert(s["obj"].get<int>());
  std::map<int, int> out;
  for (const json& j : trace) {
    const std::string ev = j.value("ev", "");
    if ((ev == "spawn" || ev == "authority") && shared.count(j["obj"].get<int>()))
      out[j["obj"].get<int>()] = j["stateAuthority"].get<int>();
  }
  return out;
}

std::optional<int> SceneObject(const std::vector<json>& trace, const std::string& kind, const std::string& name = {}) {
  for (const json& s : EventsOf(trace, "spawn"))
    if (s["kind"] == kind && (name.empty() || s["name"] == name)) return s["obj"].get<int>();
  return std::nullopt;
}

Outcome RunRoom(const Row& row, int port, const std::filesystem::path& dir) {
  Outcome out;
  const bool wholeMatch = row.when == When::EndScene;
  const std::vector<Seat> seats = row.role == Role::BotOwner ? Autopilot() : wholeMatch ? WholeMatch() : Scripted();
  const int n = static_cast<int>(seats.size());
  const auto t0 = Clock::now();
  // A port found free when the matrix began can be taken by another room's
  // client before this room's server binds it: such a server says so and
  // ends, and the room tries a port found free now.
  std::unique_ptr<Process> server;
  for (int attempt = 0; attempt < 3 && !server; ++attempt) {
    if (attempt > 0) port = FreeUdpPort();
    const auto log = dir / ("server" + std::to_string(attempt) + ".out");
    auto started = std::make_unique<Process>(std::vector<std::string>{Binary("soccer-server"), "--port",
                                                                      std::to_string(port)},
                                             log);
    if (WaitForText(log, "serving", 15.0)) server = std::move(started);
  }
  if (!server) {
    out.error = "the server did not start";
    return out;
  }
  const std::string address = "127.0.0.1:" + std::to_string(port);
  auto tracePath = [&](int i) { return dir / ("p" + std::to_string(i) + ".jsonl"); };
  auto outPath = [&](int i) { return dir / ("p" + std::to_string(i) + ".out"); };
  std::vector<std::unique_ptr<Process>> clients;
  // Everybody stays long enough for the goal, the pause and the kick-off
  // after it; in a whole match, past the match's own end, which sends them home.
  const double seconds = wholeMatch ? 130.0 : row.role == Role::BotOwner ? 75.0 : 32.0;
  for (int i = 0; i < n; ++i) {
    const std::string seat = std::to_string(i);
    std::vector<std::string> args{Binary("soccer"), "--headless", "--mode", "public", "--room", "leave", "--region",
                                  "eu", "--server", address, "--name", "L" + seat, "--seconds",
                                  std::to_string(seconds), "--trace", tracePath(i).string(), "--data-dir",
                                  (dir / ("data" + seat)).string(), "--team", seats[i].team};
    if (!seats[i].script.empty()) {
      args.emplace_back("--input-script");
      args.push_back(seats[i].script);
    }
    if (seats[i].autopilot) args.emplace_back("--autopilot");
    out.starts.push_back(Since(t0));
    clients.push_back(std::make_unique<Process>(args, outPath(i)));
    // In the room before the next starts: the join order decides the master client.
    if (!WaitForText(tracePath(i), "\"ev\":\"session\"", 30.0)) {
      out.error = "client " + std::to_string(i) + " did not join";
      return out;
    }
  }

  // Wait for the moment, reading the traces as they grow.
  const int actor = 1;  // the scorer, or the autopilot
  const int observer = 4;  // never leaves
  const auto deadline = Clock::now() + std::chrono::seconds(wholeMatch ? 110 : row.role == Role::BotOwner ? 60 : 30);
  bool due = false;
  std::optional<Clock::time_point> goalSeen;
  while (!due && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::vector<json> own = ReadTrace(tracePath(actor));
    const std::optional<int> mine = OwnFootballer(own);
    switch (row.when) {
      case When::KickOff:
        due = !EventsOf(ReadTrace(tracePath(0)), "kickoff").empty();
        break;
      case When::Possession:
        for (const json& p : EventsOf(own, "possession")) due = due || (mine && p["obj"] == *mine);
        break;
      case When::ShotInFlight:
        for (const json& s : EventsOf(own, "shot")) due = due || (mine && s["obj"] == *mine && s["pass"] == false);
        break;
      case When::GoalPause:
        if (!goalSeen && !EventsOf(ReadTrace(tracePath(observer)), "goal").empty()) goalSeen = Clock::now();
        due = goalSeen && Clock::now() - *goalSeen > std::chrono::milliseconds(1000);
        break;
      case When::EndScene:
        // Well into the ten seconds of the end scene, which every peer has reached by then.
        if (!goalSeen && !EventsOf(ReadTrace(tracePath(observer)), "end").empty()) goalSeen = Clock::now();
        due = goalSeen && Clock::now() - *goalSeen > std::chrono::milliseconds(2500);
        break;
    }
  }
  if (!due) {
    out.error = std::string("the moment (") + NameOf(row.when) + ") never came";
    return out;
  }

  // Who has the role now. A peer learns first that it holds an object, so
  // each seat's own trace speaks for what that seat holds.
  const std::vector<json> seen = ReadTrace(tracePath(observer));
  std::map<int, std::set<int>> holds;  // seat → objects
  for (int i = 0; i < n; ++i) {
    const std::vector<json> t = ReadTrace(tracePath(i));
    const auto session = EventsOf(t, "session");
    if (session.empty()) continue;
    const int player = session[0]["player"].get<int>();
    out.playerOf[player] = i;
    for (const auto& [object, authority] : Authorities(t))
      if (authority == player) holds[i].insert(object);
  }
  auto seatHolding = [&](std::optional<int> object) {
    for (const auto& [seat, objects] : holds)
      if (object && objects.count(*object)) return seat;
    return -1;
  };
  switch (row.role) {
    case Role::Master: out.leaver = 0; break;
    case Role::PlainPeer: out.leaver = 3; break;
    case Role::BotOwner:
    case Role::Scorer: out.leaver = actor; break;
    case Role::BallAuthority: out.leaver = seatHolding(SceneObject(seen, "Ball")); break;
    case Role::BoxAuthority: out.leaver = seatHolding(SceneObject(seen, "GKBox", "GKBoxBlue")); break;
  }
  if (out.leaver < 0 || out.leaver == observer) {
    out.error = "no seat holds the role";
    return out;
  }
  out.heldByLeaver = holds[out.leaver];
  out.leftAt = Since(t0);
  clients[out.leaver]->Signal(row.how == How::Kill ? SIGKILL : SIGTERM);

  for (int i = 0; i < n; ++i) out.exitCodes.push_back(clients[i]->Wait(seconds + 40.0));
  for (int i = 0; i < n; ++i) out.traces.push_back(ReadTrace(tracePath(i)));
  server->Stop();
  return out;
}

std::vector<Row> Matrix() {
  std::vector<Row> rows;
  // The whole matches and the autopilot rooms run longest: they go first,
  // beside the others. An autopilot match scores too rarely to reach its end
  // scene in a test's time, so the bot's owner is not a row of that moment.
  for (Role role : {Role::Master, Role::BallAuthority, Role::BoxAuthority, Role::PlainPeer, Role::Scorer})
    for (How how : {How::Clean, How::Kill}) rows.push_back({role, how, When::EndScene});
  for (Role role : {Role::BotOwner, Role::Master, Role::BallAuthority, Role::BoxAuthority, Role::PlainPeer})
    for (How how : {How::Clean, How::Kill})
      for (When when : {When::KickOff, When::Possession, When::ShotInFlight, When::GoalPause})
        rows.push_back({role, how, when});
  return rows;
}

// Every row is a room of its own with its own server; rooms run side by side
// a few at a time, each next row starting as a room finishes, so the matrix
// takes minutes, not the sum of its rooms.
TEST(LeaveMatrix, WhoeverLeavesHowAndWheneverTheOthersPlayOnWithEveryGoalCountedOnce) {
  const std::vector<Row> rows = Matrix();
  const auto root = TempDir("leave");
  std::vector<Outcome> outcomes(rows.size());
  std::set<int> ports;
  std::vector<int> portOf;
  while (portOf.size() < rows.size()) {
    const int p = FreeUdpPort();
    if (ports.insert(p).second) portOf.push_back(p);
  }
  constexpr size_t kTogether = 14;
  const auto began = Clock::now();
  std::atomic<size_t> next{0};
  std::vector<std::thread> rooms;
  for (size_t k = 0; k < kTogether; ++k) {
    rooms.emplace_back([&] {
      for (size_t r = next++; r < rows.size(); r = next++) {
        const auto dir = root / ("room" + std::to_string(r));
        std::filesystem::create_directories(dir);
        outcomes[r] = RunRoom(rows[r], portOf[r], dir);
      }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // spread the start-up load
  }
  for (std::thread& t : rooms) t.join();
  std::cout << "the leave matrix (" << rows.size() << " rooms) ran in " << Since(began) << " s of wall time\n";

  std::vector<double> cleanNotices, killNotices, handOffs;
  // One row's checks; a failed one stops that row only.
  auto check = [&](size_t r) {
    const Row& row = rows[r];
    const Outcome& o = outcomes[r];
    SCOPED_TRACE(row.Name() + " in " + (root / ("room" + std::to_string(r))).string());
    ASSERT_TRUE(o.error.empty()) << o.error;
    const int n = static_cast<int>(o.traces.size());
    int leaverPlayer = 0;
    for (const auto& [player, seat] : o.playerOf)
      if (seat == o.leaver) leaverPlayer = player;

    // The leaver went as asked.
    if (row.how == How::Clean) {
      EXPECT_EQ(o.exitCodes[o.leaver], 0);
      const auto left = EventsOf(o.traces[o.leaver], "left");
      ASSERT_EQ(left.size(), 1u);
      EXPECT_EQ(left[0]["reason"], "Ok");
    }

    const std::optional<int> scorer = OwnFootballer(o.traces[1]);
    std::optional<std::pair<int, int>> finalScore;
    std::optional<json> credit;  // the scripted goal's scorer as the first seat saw it
    for (int i = 0; i < n; ++i) {
      if (i == o.leaver) continue;
      SCOPED_TRACE("seat " + std::to_string(i));
      const std::vector<json>& t = o.traces[i];
      // It played on to its own time limit and left as its run does.
      EXPECT_EQ(o.exitCodes[i], 0);
      const auto left = EventsOf(t, "left");
      ASSERT_EQ(left.size(), 1u);
      EXPECT_EQ(left[0]["reason"], "Ok");
      EXPECT_EQ(t.back()["ev"], "left");
      if (row.when == When::EndScene) {
        // It saw the match end as the others did and left when the end scene let it go.
        const auto end = EventsOf(t, "end");
        ASSERT_EQ(end.size(), 1u);
        EXPECT_EQ(end[0]["winner"], "Red");
        const double stayed = left[0]["t"].get<double>() - end[0]["t"].get<double>();
        EXPECT_GE(stayed, 9.5) << "left before the end scene was over";
        EXPECT_LE(stayed, 11.0) << "the match's own exit did not send it home";
      }
      // It was told of the leave.
      std::optional<double> noticed;
      for (const json& j : EventsOf(t, "peerLeft"))
        if (j["player"] == leaverPlayer) noticed = j["t"].get<double>();
      ASSERT_TRUE(noticed.has_value()) << "never told that seat " << o.leaver << " left";
      const double noticeAfter = o.starts[i] + *noticed - o.leftAt;
      (row.how == How::Kill ? killNotices : cleanNotices).push_back(noticeAfter);
      EXPECT_LE(noticeAfter, row.how == How::Kill ? kKillNoticeSeconds : kCleanNoticeSeconds)
          << "the leave was noticed late";
      // What the leaver judged or moved is somebody else's within a second.
      for (int object : o.heldByLeaver) {
        // Its holder as this seat saw it at the notice, then the first change to somebody present.
        int holder = 0;
        std::optional<double> moved;
        for (const json& j : t) {
          const std::string ev = j.value("ev", "");
          if ((ev != "spawn" && ev != "authority") || j["obj"] != object) continue;
          const double at = j["t"].get<double>();
          holder = j["stateAuthority"].get<int>();
          const bool present = holder != 0 && holder != leaverPlayer;
          if (at <= *noticed) {
            moved = present ? std::optional<double>(*noticed) : std::nullopt;
          } else if (!moved && present) {
            moved = at;
          }
        }
        ASSERT_TRUE(moved.has_value()) << "object " << object << " kept no authority";
        EXPECT_LE(*moved - *noticed, kHandOffSeconds) << "object " << object;
        handOffs.push_back(*moved - *noticed);
      }
      // Each goal once: as many goal notices as goals on the board, and the
      // same board everywhere.
      const auto goals = EventsOf(t, "goal");
      const auto scores = EventsOf(t, "score");
      const std::pair<int, int> board =
          scores.empty() ? std::pair{0, 0}
                         : std::pair{scores.back()["scoreBlue"].get<int>(), scores.back()["scoreRed"].get<int>()};
      EXPECT_EQ(static_cast<int>(goals.size()), board.first + board.second);
      // The scripted goal is the scorer's, whoever else went with the ball in flight;
      // a scorer that has itself gone is nobody. He carries the ball into the net
      // before he shoots: killed then, he is noticed only after his silence, and the
      // judge may give the goal while he still holds the ball there, as his. Either
      // way every seat credits the same.
      if (row.when == When::EndScene) {
        for (const json& g : goals) EXPECT_EQ(g["blueScored"], false) << g.dump();
      } else if (row.role != Role::BotOwner) {
        ASSERT_TRUE(scorer.has_value());
        const bool scorerGone = o.leaver == 1 && row.when == When::ShotInFlight;
        for (const json& g : goals) {
          if (scorerGone && row.how == How::Kill) {
            EXPECT_TRUE(g["scorer"].is_null() || g["scorer"] == *scorer) << g.dump();
            if (!credit) credit = g["scorer"];
            EXPECT_EQ(g["scorer"], *credit) << g.dump();
          } else {
            EXPECT_EQ(g["scorer"], scorerGone ? json() : json(*scorer)) << g.dump();
          }
        }
      }
      if (finalScore) {
        EXPECT_EQ(board, *finalScore);
      }
      finalScore = board;
    }
    // No goal lost: the scripted shot goes in unless its shooter went before it.
    if (row.when == When::EndScene) {
      ASSERT_TRUE(finalScore.has_value());
      EXPECT_EQ(*finalScore, (std::pair{0, 5}));
    } else if (row.role != Role::BotOwner) {
      const bool shooterWentFirst = o.leaver == 1 && (row.when == When::KickOff || row.when == When::Possession);
      ASSERT_TRUE(finalScore.has_value());
      EXPECT_EQ(finalScore->first, shooterWentFirst ? 0 : 1);
      EXPECT_EQ(finalScore->second, 0);
    }
    std::cout << row.Name() << ": seat " << o.leaver << " left; the others' score "
              << (finalScore ? std::to_string(finalScore->first) + " - " + std::to_string(finalScore->second) : "?")
              << "\n";
  };
  for (size_t r = 0; r < rows.size(); ++r) check(r);
  auto report = [](const char* what, std::vector<double> v) {
    if (v.empty()) return;
    std::sort(v.begin(), v.end());
    std::cout << what << ": median " << v[v.size() / 2] << " s, max " << v.back() << " s over " << v.size() << "\n";
  };
  report("clean leave to the others' notice", cleanNotices);
  report("kill -9 to the others' notice", killNotices);
  report("notice to the authority moved", handOffs);
  if (!HasFailure()) std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace soccer::gamee2e
