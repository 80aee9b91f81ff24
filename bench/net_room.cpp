// One match room of six peers at 60 ticks a second, as the game loads it:
// every peer moves its footballer each tick (the 8 words of a character
// controller's state) and keeps a 33-word footballer block that changes now
// and then; the ball (11 words of body state) moves every tick and changes
// hands every few seconds; footballers send a few RPCs a second (animation
// syncs) and the match controller's words change on goals.
//
// Figures, per room-second:
//   down_B/s, up_B/s  bytes a client receives / sends, counted on the wire of
//                     the transport (headers and acknowledgements included,
//                     UDP/IP headers not)
//   server_us         CPU time of the room server (thread CPU clock around
//                     its Update) per second of play
//   rooms_per_core    1e6 / server_us
//   play_speed        (over UDP) seconds played per wall second: below 1
//                     when the clients, all in this process, fall behind
// BM_RoomInMemory runs on the simulated network (30 ms each way), so its
// server time is our code alone. BM_RoomOverUdp runs the same room over
// ENet on loopback in real time, with the server in a process of its own,
// so its server time includes ENet and the socket calls and excludes the
// clients'. SOCCER_BENCH_SERVER_CPU=N pins that process to core N; run the
// clients elsewhere with `taskset -c` (RoomServerChild.h).

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <sstream>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "engine/core/World.h"
#include "engine/scene/SceneRegistry.h"
#include "engine/scene/TemplateRegistry.h"
#include "net/NetworkBehaviour.h"
#include "net/NetworkConfig.h"
#include "net/NetworkObject.h"
#include "net/NetworkRunner.h"
#include "net/NetworkedLayout.h"
#include "net/transport/EnetTransport.h"
#include "net/transport/MemoryNetwork.h"
#include "net/transport/MemoryTransport.h"
#include "RoomServerChild.h"
#include "server/RoomServer.h"

namespace soccer {
namespace {

double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The footballer's 33 words.
class BenchPlayer : public NetworkBehaviour {
 public:
  int NetworkedWordCount() const override { return NetworkedState::kWords; }
  std::span<const RpcMethod> Rpcs() const override {
    static constexpr RpcMethod kTable[] = {
        MakeRpc<&BenchPlayer::RPC_SyncAnim>("RPC_SyncAnim", RpcSources::StateAuthority, RpcTargets::All)};
    return kTable;
  }
  using NetworkedState = NetworkedLayout<
      NetworkedField<"TeamID", int32_t>,
      NetworkedField<"Nickname", NetworkString<16>>,
      NetworkedField<"score", int32_t>,
      NetworkedField<"glassesIndex", int32_t>,
      NetworkedField<"hairGradient", float>,
      NetworkedField<"hairIndex", int32_t>,
      NetworkedField<"hairColor", Color>,
      NetworkedField<"hairColor2", Color>,
      NetworkedField<"skinColor", int32_t>,
      NetworkedField<"playerPing", int32_t>,
      NetworkedField<"ovr", int32_t>>;
  NetworkedState::Property<"TeamID"> TeamID{this};
  NetworkedState::Property<"Nickname"> Nickname{this};
  NetworkedState::Property<"score"> score{this};
  NetworkedState::Property<"glassesIndex"> glassesIndex{this};
  NetworkedState::Property<"hairGradient"> hairGradient{this};
  NetworkedState::Property<"hairIndex"> hairIndex{this};
  NetworkedState::Property<"hairColor"> hairColor{this};
  NetworkedState::Property<"hairColor2"> hairColor2{this};
  NetworkedState::Property<"skinColor"> skinColor{this};
  NetworkedState::Property<"playerPing"> playerPing{this};
  NetworkedState::Property<"ovr"> ovr{this};
  void RPC_SyncAnim(uint8_t index, RpcInfo info = {}) {
    if (SendRpc<&BenchPlayer::RPC_SyncAnim>(info, index)) return;
    ++received;
  }
  int received = 0;
};

// Stand-in for the character controller's synchroniser: position, look and
// real velocity, written each tick by the owner.
class BenchMover : public NetworkBehaviour {
 public:
  int NetworkedWordCount() const override { return NetworkedState::kWords; }
  using NetworkedState = NetworkedLayout<
      NetworkedField<"position", Vector3>,
      NetworkedField<"pitch", float>,
      NetworkedField<"yaw", float>,
      NetworkedField<"velocity", Vector3>>;
  NetworkedState::Property<"position"> position{this};
  NetworkedState::Property<"pitch"> pitch{this};
  NetworkedState::Property<"yaw"> yaw{this};
  NetworkedState::Property<"velocity"> velocity{this};
  void FixedUpdateNetwork() override {
    const float t = Runner()->SimulationTime() + phase;
    position = Vector3(std::sin(t) * 20.0f, 0.0f, std::cos(t * 0.7f) * 12.0f);
    yaw = t * 30.0f;
    velocity = Vector3(std::cos(t) * 20.0f, 0.0f, -std::sin(t * 0.7f) * 8.4f);
  }
  float phase = 0.0f;
};

// Stand-in for the ball's body synchroniser (11 words) and its possession word.
class BenchBall : public NetworkBehaviour {
 public:
  int NetworkedWordCount() const override { return NetworkedState::kWords; }
  using NetworkedState = NetworkedLayout<
      NetworkedField<"position", Vector3>,
      NetworkedField<"rotation", Quaternion>,
      NetworkedField<"velocity", Vector3>,
      NetworkedField<"kinematic", bool>,
      NetworkedField<"CurPossessorNO", NetworkObject*>>;
  NetworkedState::Property<"position"> position{this};
  NetworkedState::Property<"rotation"> rotation{this};
  NetworkedState::Property<"velocity"> velocity{this};
  NetworkedState::Property<"kinematic"> kinematic{this};
  NetworkedState::Property<"CurPossessorNO"> CurPossessorNO{this};
  void FixedUpdateNetwork() override {
    const float t = Runner()->SimulationTime();
    position = Vector3(std::sin(t * 1.3f) * 30.0f, std::fabs(std::sin(t * 3.0f)), std::cos(t) * 15.0f);
    rotation = Quaternion::Euler(t * 200.0f, t * 90.0f, 0.0f);
    velocity = Vector3(std::cos(t * 1.3f) * 39.0f, 0.0f, -std::sin(t) * 15.0f);
  }
};

class BenchMatch : public NetworkBehaviour {
 public:
  int NetworkedWordCount() const override { return NetworkedState::kWords; }
  using NetworkedState = NetworkedLayout<
      NetworkedField<"GKBLUENO", NetworkObject*>,
      NetworkedField<"GKREDNO", NetworkObject*>,
      NetworkedField<"ScoreBlue", int32_t>,
      NetworkedField<"ScoreRed", int32_t>,
      NetworkedField<"GameStarted", bool>,
      NetworkedField<"GoalScored", bool>,
      NetworkedField<"GameEnded", bool>>;
  NetworkedState::Property<"GKBLUENO"> GKBLUENO{this};
  NetworkedState::Property<"GKREDNO"> GKREDNO{this};
  NetworkedState::Property<"ScoreBlue"> ScoreBlue{this};
  NetworkedState::Property<"ScoreRed"> ScoreRed{this};
  NetworkedState::Property<"GameStarted"> GameStarted{this};
  NetworkedState::Property<"GoalScored"> GoalScored{this};
  NetworkedState::Property<"GameEnded"> GameEnded{this};
};

void BuildScene(World& world) {
  GameObject& gm = world.CreateObject("GameManager");
  auto& o = gm.AddComponent<NetworkObject>();
  o.sceneId = 1;
  o.isMasterClientObject = true;
  gm.AddComponent<BenchMatch>();
  GameObject& ball = world.CreateObject("Ball");
  ball.AddComponent<NetworkObject>().sceneId = 2;
  ball.AddComponent<BenchBall>();
  for (uint32_t id : {3u, 4u}) {  // the goal boxes: no words of their own
    GameObject& box = world.CreateObject("GKBox");
    box.AddComponent<NetworkObject>().sceneId = id;
  }
}

void RegisterTemplates(World& world) {
  world.templates().Register("Player", [](World& w) -> GameObject& {
    GameObject& go = w.CreateObject("Player");
    go.AddComponent<NetworkObject>();
    go.AddComponent<BenchPlayer>();
    go.AddComponent<BenchMover>();
    return go;
  });
}

constexpr int kPeers = 6;
constexpr float kFrame = 1.0f / 60.0f;

// Six peers joined in one room, each with its footballer.
struct Room {
  std::vector<std::unique_ptr<World>> worlds;
  std::vector<BenchPlayer*> players;
  int frame = 0;

  void AddPeers(const std::function<std::unique_ptr<Transport>()>& factory, const std::string& address) {
    for (int i = 0; i < kPeers; ++i) {
      auto w = std::make_unique<World>();
      w->log().SetEcho(false);
      NetworkConfig& c = w->Service<NetworkConfig>();
      c.transportFactory = factory;
      c.appSettings.regionAddresses["eu"] = address;
      c.appSettings.fixedRegion = "eu";
      w->scenes().Register(1, "bench", BuildScene);
      RegisterTemplates(*w);
      w->LoadScene(1);
      w->CreateObject("Runner").AddComponent<NetworkRunner>();
      worlds.push_back(std::move(w));
    }
  }
  NetworkRunner& Runner(int i) { return *NetworkRunner::Find(*worlds[i]); }
  bool AllJoined() {
    for (int i = 0; i < kPeers; ++i)
      if (!Runner(i).IsRunning() || Runner(i).ActivePlayers().size() != kPeers) return false;
    return true;
  }
  void SpawnPlayers() {
    for (int i = 0; i < kPeers; ++i) {
      NetworkRunner& r = Runner(i);
      NetworkObject* o = r.Spawn("Player", {}, Quaternion::Identity(), r.LocalPlayer());
      o->GetComponent<BenchMover>()->phase = static_cast<float>(i);
      BenchPlayer* p = o->GetComponent<BenchPlayer>();
      p->Nickname = "Player" + std::to_string(1000 + i);
      p->TeamID = 1 + i % 2;
      r.SetPlayerObject(r.LocalPlayer(), o);
      players.push_back(p);
    }
  }
  // What the game does besides moving: a few RPCs, a ping every 3 s, a goal
  // now and then, and the ball changing hands.
  void Play() {
    ++frame;
    for (int i = 0; i < kPeers; ++i) {
      if ((frame + i * 7) % 20 == 0) players[i]->RPC_SyncAnim(static_cast<uint8_t>(frame % 50));
      if ((frame + i * 31) % 180 == 0) players[i]->playerPing = 40 + frame % 17;
    }
    if (frame % 600 == 0) worlds[0]->FindObjectOfType<BenchMatch>()->ScoreBlue += 1;
    if (frame % 150 == 0) worlds[(frame / 150) % kPeers]->FindObjectOfType<BenchBall>()->Object()->RequestStateAuthority();
  }
  void StepPeers() {
    for (auto& w : worlds) w->Step(kFrame);
  }
  uint64_t Down() {
    uint64_t n = 0;
    for (int i = 0; i < kPeers; ++i) n += Runner(i).BytesReceived();
    return n;
  }
  uint64_t Up() {
    uint64_t n = 0;
    for (int i = 0; i < kPeers; ++i) n += Runner(i).BytesSent();
    return n;
  }
};

void Report(benchmark::State& state, double seconds, double serverCpu, uint64_t down, uint64_t up) {
  const double serverUs = serverCpu / seconds * 1e6;
  state.counters["down_B/s"] = static_cast<double>(down) / seconds / kPeers;
  state.counters["up_B/s"] = static_cast<double>(up) / seconds / kPeers;
  state.counters["server_us"] = serverUs;
  state.counters["rooms_per_core"] = serverUs > 0.0 ? 1e6 / serverUs : 0.0;
}

void BM_RoomInMemory(benchmark::State& state) {
  MemoryNetwork network(5);
  network.SetConditions({0.03, 0.0, 0.0, 0.0});
  auto serverTransport = network.CreateServer("server");
  RoomServer server(*serverTransport);
  server.log().SetEcho(false);
  Room room;
  room.AddPeers([&]() -> std::unique_ptr<Transport> { return network.CreateClient(); }, "server");
  const auto frame = [&] {
    network.Advance(kFrame);
    server.Update();
    room.StepPeers();
  };
  StartGameArgs args;
  args.gameMode = GameMode::Shared;
  args.sessionName = "bench";
  for (int i = 0; i < kPeers; ++i) room.Runner(i).StartGame(args);
  for (int f = 0; f < 600 && !room.AllJoined(); ++f) frame();
  if (!room.AllJoined()) {
    state.SkipWithError("the peers did not join");
    return;
  }
  room.SpawnPlayers();
  for (int f = 0; f < 120; ++f) frame();  // settle: spawns and first states out of the way

  double serverCpu = 0.0, seconds = 0.0;
  const uint64_t down0 = room.Down(), up0 = room.Up();
  for (auto _ : state) {
    for (int f = 0; f < 60; ++f) {  // one second of play
      network.Advance(kFrame);
      const double c0 = ThreadCpuSeconds();
      server.Update();
      serverCpu += ThreadCpuSeconds() - c0;
      room.Play();
      room.StepPeers();
    }
    seconds += 1.0;
  }
  Report(state, seconds, serverCpu, room.Down() - down0, room.Up() - up0);
}
BENCHMARK(BM_RoomInMemory)->Unit(benchmark::kMillisecond)->MinTime(5.0);

// The server runs in a child process with soccer-server's loop (or, with
// tick_loop:1, the loop it had before), so its CPU time is read from the
// kernel's account of that process alone.
void BM_RoomOverUdp(benchmark::State& state) {
  const bool tickLoop = state.range(1) != 0;
  EnetServerLimits limits;  // every bench client comes from 127.0.0.1
  limits.maxPerAddress = limits.maxHalfOpenPerAddress = limits.maxConnections;
  uint16_t port = 0;
  const pid_t child = ForkRoomServer(tickLoop, limits, 27600, port);
  if (child <= 0 || port == 0) {
    StopRoomServer(child);
    state.SkipWithError("the server process did not start");
    return;
  }
  const auto childCpu = [&] { return ProcessCpuSeconds(child); };


  const int roomCount = static_cast<int>(state.range(0));
  std::vector<std::unique_ptr<Room>> rooms;
  for (int r = 0; r < roomCount; ++r) {
    rooms.push_back(std::make_unique<Room>());
    rooms.back()->AddPeers(
        []() -> std::unique_ptr<Transport> {
          std::string e;
          return EnetTransport::Client(e);
        },
        "127.0.0.1:" + std::to_string(port));
  }
  const auto allJoined = [&] {
    for (auto& r : rooms)
      if (!r->AllJoined()) return false;
    return true;
  };
  // Frames paced by the wall clock, as real rooms run.
  const auto frame = [&](bool play) {
    const auto next = std::chrono::steady_clock::now() + std::chrono::microseconds(16667);
    for (auto& r : rooms) {
      if (play) r->Play();
      r->StepPeers();
    }
    std::this_thread::sleep_until(next);
  };
  for (int r = 0; r < roomCount; ++r) {
    StartGameArgs args;
    args.gameMode = GameMode::Shared;
    args.sessionName = "bench-" + std::to_string(r);
    for (int i = 0; i < kPeers; ++i) rooms[r]->Runner(i).StartGame(args);
  }
  for (int f = 0; f < 900 && !allJoined(); ++f) frame(false);
  if (allJoined()) {
    for (auto& r : rooms) r->SpawnPlayers();
    for (int f = 0; f < 120; ++f) frame(false);
    const double cpu0 = childCpu();
    const auto wall0 = std::chrono::steady_clock::now();
    double played = 0.0;
    uint64_t down0 = 0, up0 = 0;
    for (auto& r : rooms) {
      down0 += r->Down();
      up0 += r->Up();
    }
    for (auto _ : state) {
      for (int f = 0; f < 60; ++f) frame(true);
      played += 1.0;
    }
    // The server ticks by the wall clock whatever the clients manage, so its
    // CPU is counted per wall second; clients that fell behind (play_speed
    // below 1) sent less than a room does and flatter the figure.
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    uint64_t down = 0, up = 0;
    for (auto& r : rooms) {
      down += r->Down();
      up += r->Up();
    }
    // Per room: the figures of one room are the totals over the rooms.
    Report(state, wall * roomCount, childCpu() - cpu0, down - down0, up - up0);
    state.counters["play_speed"] = wall > 0.0 ? played / wall : 0.0;
  } else {
    state.SkipWithError("the peers did not join");
  }
  StopRoomServer(child);
}
// tick_loop:1 is the loop the server had before it forwarded as packets arrive.
BENCHMARK(BM_RoomOverUdp)
    ->ArgNames({"rooms", "tick_loop"})
    ->ArgsProduct({{1, 10, 30}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace
}  // namespace soccer

BENCHMARK_MAIN();
