/*
 * Runs a room server and any number of peers in a single thread on simulated time, so that a test
 * decides when anything moves. AddPeer builds a World with the arena scene and a runner, Start
 * joins it to a room, and Step or StepUntil carries everyone forward. The behaviours defined here
 * record what happens to them in journals and counters for tests to compare across peers.
 * RawClient connects to the same server without a World or a runner and sends whatever messages or
 * bytes it is given.
 */
#pragma once

// Several peers in one process: a memory network, the room server on it,
// and one World with a runner per peer, stepped together frame by frame.

#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/scene/SceneRegistry.h"
#include "engine/scene/TemplateRegistry.h"
#include "net/NetworkBehaviour.h"
#include "net/NetworkConfig.h"
#include "net/NetworkObject.h"
#include "net/NetworkRunner.h"
#include "net/NetworkedLayout.h"
#include "net/protocol/Limits.h"
#include "net/protocol/MessageCodec.h"
#include "net/transport/MemoryNetwork.h"
#include "net/transport/MemoryTransport.h"
#include "server/RoomServer.h"

namespace soccer::nettest {

// The match controller's shape: seven words, as the game declares them.
class GameManager : public NetworkBehaviour {
 public:
  // Taken from the layout itself, so adding a field changes the count with it.
  int NetworkedWordCount() const override { return NetworkedState::kWords; }
  bool TicksOnAllPeers() const override { return true; }
  std::span<const RpcMethod> Rpcs() const override;

  using NetworkedState = NetworkedLayout<
      NetworkedField<"GKBLUENO", NetworkObject*>,
      NetworkedField<"GKREDNO", NetworkObject*>,
      NetworkedField<"ScoreBlue", int32_t>,
      NetworkedField<"ScoreRed", int32_t>,
      NetworkedField<"GameStarted", bool>,
      NetworkedField<"GoalScored", bool>,
      NetworkedField<"GameEnded", bool>>;
  // The name given here has to match a field of the layout above; each property works on the
  // behaviour passed to it.
  NetworkedState::Property<"GKBLUENO"> GKBLUENO{this};
  NetworkedState::Property<"GKREDNO"> GKREDNO{this};
  NetworkedState::Property<"ScoreBlue"> ScoreBlue{this};
  NetworkedState::Property<"ScoreRed"> ScoreRed{this};
  NetworkedState::Property<"GameStarted"> GameStarted{this};
  NetworkedState::Property<"GoalScored"> GoalScored{this};
  NetworkedState::Property<"GameEnded"> GameEnded{this};

  // All peers, only from the match authority.
  void RPC_GoalScored(bool blueScored, RpcInfo info = {});
  // To the match authority, from anyone.
  void RPC_SelectTeam(bool wantsBlue, RpcInfo info = {});

  std::vector<std::string> journal;  // what ran here, in order
  int ticks = 0;
  int spawnedCalls = 0;
  // No score is negative at the start, so -1 still standing here means Spawned has not run.
  int scoreAtSpawn = -1;  // what a late joiner sees in Spawned
  void FixedUpdateNetwork() override { ++ticks; }
  void Spawned() override {
    ++spawnedCalls;
    // Copied at once, because the score may change later and the test wants the value that was
    // there on arrival.
    scoreAtSpawn = ScoreBlue;
  }
};

// A footballer-shaped spawned object.
class Footballer : public NetworkBehaviour {
 public:
  int NetworkedWordCount() const override { return NetworkedState::kWords; }
  std::span<const RpcMethod> Rpcs() const override;

  using NetworkedState = NetworkedLayout<
      NetworkedField<"TeamID", int32_t>,
      NetworkedField<"Nickname", NetworkString<16>>,
      NetworkedField<"score", int32_t>,
      NetworkedField<"hairGradient", float>>;
  // The second argument is a callback that counts changes of the team, so a test can tell how
  // often one was noticed and not just the final value.
  NetworkedState::Property<"TeamID"> TeamID{this, [this] { ++teamChanges; }};
  NetworkedState::Property<"Nickname"> Nickname{this};
  NetworkedState::Property<"score"> score{this};
  NetworkedState::Property<"hairGradient"> hairGradient{this};

  // To the footballer's state authority.
  void RPC_Teleport(Vector3 pos, Vector3 lookat, RpcInfo info = {});
  // To its input authority.
  void RPC_Notify(std::string text, RpcInfo info = {});
  // From its owner to all: a chat line.
  void RPC_Comm(std::string text, RpcInfo info = {});

  std::vector<std::string> journal;
  // Who sent each entry of the journal, at the same index.
  std::vector<PlayerRef> sources;
  Vector3 posTemp;
  int teamChanges = 0;
  // Despawned objects may be freed at once, so tests count through this.
  std::function<void()> onDespawned;
  void Despawned(NetworkRunner&, bool) override {
    // The hook is optional; an empty one would throw if called.
    if (onDespawned) onDespawned();
  }
};

// A behaviour that owns nothing networked but the ball's reference.
class BallState : public NetworkBehaviour {
 public:
  int NetworkedWordCount() const override { return NetworkedState::kWords; }
  using NetworkedState = NetworkedLayout<
      NetworkedField<"CurPossessorNO", NetworkObject*>>;
  NetworkedState::Property<"CurPossessorNO"> CurPossessorNO{this};
  // One entry for each change, holding the authority as it stands when the callback runs, so tests
  // can check both the order and the number of handovers.
  std::vector<std::string> authorityJournal;
  void StateAuthorityChanged() override {
    authorityJournal.push_back(Object()->StateAuthority().ToString());
  }
};

// The RPC bodies and tables (header-only, so the end-to-end tests share them).

inline void GameManager::RPC_GoalScored(bool blueScored, RpcInfo info) {
  // The same method is both the call and its handler. When SendRpc returns true the call is dealt
  // with and nothing below runs; when it returns false this is the place to execute it. The
  // arguments must be passed on in the order of the signature.
  if (SendRpc<&GameManager::RPC_GoalScored>(info, blueScored)) return;
  journal.push_back(std::string("GoalScored ") + (blueScored ? "blue" : "red") + " from " + info.Source.ToString() +
                    (info.IsInvokeLocal ? " local" : ""));
}

inline void GameManager::RPC_SelectTeam(bool wantsBlue, RpcInfo info) {
  if (SendRpc<&GameManager::RPC_SelectTeam>(info, wantsBlue)) return;
  journal.push_back(std::string("SelectTeam ") + (wantsBlue ? "blue" : "red") + " from " + info.Source.ToString());
}

inline std::span<const RpcMethod> GameManager::Rpcs() const {
  static constexpr RpcMethod kTable[] = {
      MakeRpc<&GameManager::RPC_GoalScored>("RPC_GoalScored", RpcSources::StateAuthority, RpcTargets::All),
      MakeRpc<&GameManager::RPC_SelectTeam>("RPC_SelectTeam", RpcSources::All, RpcTargets::StateAuthority),
  };
  // A span does not own what it points to, so the table has to be static.
  return kTable;
}

inline void Footballer::RPC_Teleport(Vector3 pos, Vector3 lookat, RpcInfo info) {
  if (SendRpc<&Footballer::RPC_Teleport>(info, pos, lookat)) return;
  // The position is kept for tests to read; the look-at point is taken just to give the RPC two
  // vector arguments.
  posTemp = pos;
  (void)lookat;
  journal.push_back("Teleport");
  sources.push_back(info.Source);
}

inline void Footballer::RPC_Notify(std::string text, RpcInfo info) {
  if (SendRpc<&Footballer::RPC_Notify>(info, text)) return;
  journal.push_back("Notify " + text);
  sources.push_back(info.Source);
}

inline void Footballer::RPC_Comm(std::string text, RpcInfo info) {
  if (SendRpc<&Footballer::RPC_Comm>(info, text)) return;
  journal.push_back("Comm " + text);
  sources.push_back(info.Source);
  // Every peer whose body runs for "chain" gets here, and the new call passes through SendRpc like
  // any other. "link" does not match, so there is no further call.
  if (text == "chain") RPC_Comm("link");  // an RPC sent from inside an RPC
}

inline std::span<const RpcMethod> Footballer::Rpcs() const {
  static constexpr RpcMethod kTable[] = {
      MakeRpc<&Footballer::RPC_Teleport>("RPC_Teleport", RpcSources::All, RpcTargets::StateAuthority),
      MakeRpc<&Footballer::RPC_Notify>("RPC_Notify", RpcSources::All, RpcTargets::InputAuthority),
      MakeRpc<&Footballer::RPC_Comm>("RPC_Comm", RpcSources::StateAuthority, RpcTargets::All),
  };
  return kTable;
}


// The peers' scene registration, their LoadScene call and RawClient::Join all use this number, so
// a hand-made join names the same scene as a real peer.
inline constexpr int kSceneIndex = 3;

// Scene: the match controller (id 1, follows the master client) and the
// ball (id 2). Template: "Footballer".
inline void BuildArena(World& world) {
  // Each peer builds this scene for itself, so the ids set below are what identifies the same
  // object on all of them. They must be distinct within the scene and equal on every peer.
  GameObject& gm = world.CreateObject("GameManager");
  auto& gmObject = gm.AddComponent<NetworkObject>();
  gmObject.sceneId = 1;
  gmObject.isMasterClientObject = true;
  gm.AddComponent<GameManager>();
  GameObject& ball = world.CreateObject("Ball");
  // Unlike the match controller, the ball is not marked as a master client object.
  ball.AddComponent<NetworkObject>().sceneId = 2;
  ball.AddComponent<BallState>();
}

inline void RegisterTemplates(World& world) {
  // The lambda captures nothing and builds in the World it is handed, so it depends on no
  // particular peer.
  world.templates().Register("Footballer", [](World& w) -> GameObject& {
    GameObject& go = w.CreateObject("Footballer");
    go.AddComponent<NetworkObject>();
    go.AddComponent<Footballer>();
    return go;
  });
}

// A client that speaks the protocol by hand, to send what a runner never would.
class RawClient {
 public:
  explicit RawClient(MemoryNetwork& network) : transport_(network.CreateClient()) {
    // Connecting is just begun here; the connected flag turns true in a later Receive that finds
    // the event.
    connection_ = transport_->Connect("server");
  }
  void Send(const Message& m, std::optional<Channel> channel = std::nullopt) {
    // Without an explicit channel the message goes the way its type prescribes. Naming one lets a
    // test send a message on the wrong channel.
    SendBytes(MessageCodec::Encode(m), channel.value_or(MessageCodec::IsUnreliable(MessageCodec::TypeOf(m))
                                                              ? Channel::Unreliable
                                                              : Channel::Reliable));
  }
  // Bypasses the codec, so a test can send cut or corrupted bytes as they are.
  void SendBytes(const std::vector<uint8_t>& bytes, Channel channel = Channel::Reliable) {
    transport_->Send(connection_, channel, bytes);
  }
  // Everything decoded since the last call (undecodable packets are counted).
  std::vector<Message> Receive() {
    std::vector<TransportEvent> events;
    transport_->Poll(events);
    std::vector<Message> out;
    for (auto& e : events) {
      // Both flags stay set once raised, and they change nowhere but here, so a test has to call
      // Receive before it looks at them.
      if (e.type == TransportEvent::Type::Disconnected) disconnected = true;
      if (e.type == TransportEvent::Type::Connected) connected = true;
      if (e.type != TransportEvent::Type::Received) continue;
      // A packet the decoder refuses adds nothing to the result.
      if (auto m = MessageCodec::Decode(e.data)) out.push_back(std::move(*m));
    }
    return out;
  }
  // A join with valid header fields, meant to be altered by the test before sending. It lists no
  // scene objects.
  static JoinRequestMsg Join(JoinMode mode, std::string name) {
    JoinRequestMsg j;
    j.magic = netlimits::kProtocolMagic;
    j.protocolVersion = netlimits::kProtocolVersion;
    j.region = "asia";
    j.appVersion = "1";
    j.scene = kSceneIndex;
    j.mode = mode;
    j.sessionName = std::move(name);
    j.maxPlayers = 8;
    return j;
  }
  bool connected = false;
  bool disconnected = false;

 private:
  std::unique_ptr<MemoryTransport> transport_;
  ConnectionId connection_;
};

// Owns the network, the server and all the Worlds. Peers are addressed by the order in which they
// were added, from 0.
class NetHarness {
 public:
  static constexpr float kFrame = 1.0f / 60.0f;

  explicit NetHarness(uint64_t seed = 7) : network_(seed) {
    serverTransport_ = network_.CreateServer("server");
    // The server keeps working on this transport, so the transport is created first and, by the
    // order of the members, destroyed after it.
    server_ = std::make_unique<RoomServer>(*serverTransport_);
    server_->log().SetEcho(false);
  }

  MemoryNetwork& network() { return network_; }
  RoomServer& server() { return *server_; }

  // A new peer with the arena scene (or another) and a runner, not started yet.
  World& AddPeer(const std::function<void(World&)>& scene = BuildArena) {
    WorldSettings ws;
    // Names and seeds count from 1 while indices count from 0, so world(0) is "peer 1" with seed
    // 1. Each World gets a seed of its own, and the same one on every run.
    ws.name = "peer " + std::to_string(worlds_.size() + 1);
    ws.seed = worlds_.size() + 1;
    auto world = std::make_unique<World>(ws);
    world->log().SetEcho(false);
    // The configuration is filled in before the runner is created further down.
    NetworkConfig& config = world->Service<NetworkConfig>();
    // Captures the harness itself, whose network must be there whenever a runner asks for a
    // transport; the harness must therefore not be moved.
    config.transportFactory = [this]() -> std::unique_ptr<Transport> { return network_.CreateClient(); };
    // All regions lead to the one server, so a test can pick any of these four.
    for (const char* region : {"asia", "us", "eu", "sa"}) config.appSettings.regionAddresses[region] = "server";
    // The scene has to be registered before LoadScene can find it by its index.
    world->scenes().Register(kSceneIndex, "arena", scene);
    RegisterTemplates(*world);
    world->LoadScene(kSceneIndex);
    world->CreateObject("Runner").AddComponent<NetworkRunner>();
    worlds_.push_back(std::move(world));
    // The reference stays good when more peers are added: the vector may move its pointers, but
    // the Worlds stay where they are.
    return *worlds_.back();
  }

  World& world(size_t i) { return *worlds_[i]; }
  // Assumes the runner exists. A test in which it may be gone uses findRunner and checks for null.
  NetworkRunner& runner(size_t i) { return *NetworkRunner::Find(*worlds_[i]); }
  NetworkRunner* findRunner(size_t i) { return NetworkRunner::Find(*worlds_[i]); }
  size_t peers() const { return worlds_.size(); }
  // Assumes the peer's scene has a match controller, which a scene other than the arena may lack.
  GameManager& gm(size_t i) { return *worlds_[i]->FindObjectOfType<GameManager>(true); }
  BallState& ball(size_t i) { return *worlds_[i]->FindObjectOfType<BallState>(true); }

  static StartGameArgs Shared(std::string sessionName = {}, bool visible = true, int capacity = 8) {
    StartGameArgs args;
    args.gameMode = GameMode::Shared;
    args.sessionName = std::move(sessionName);
    args.isVisible = visible;
    args.playerCount = capacity;
    return args;
  }

  // Starts peer i and steps until its start task is done.
  StartGameResult Start(size_t i, StartGameArgs args, int maxFrames = 600) {
    AsyncResult<StartGameResult> task = runner(i).StartGame(std::move(args));
    // All peers and the server advance while this one starts. The default of 600 frames is ten
    // simulated seconds.
    for (int f = 0; f < maxFrames && !task.IsDone(); ++f) Step();
    // Running out of frames gives a failed result with its own text, so the caller need not tell a
    // hang from a refusal before reading it.
    return task.IsDone() ? task.Value() : StartGameResult{false, ShutdownReason::Error, "did not finish"};
  }

  // One frame everywhere: the network moves, the server runs, every World steps.
  void Step(int frames = 1) {
    for (int f = 0; f < frames; ++f) {
      // The order is fixed: simulated time first, then the server, then the peers as they were
      // added. Tests that count frames depend on it.
      network_.Advance(kFrame);
      server_->Update();
      for (auto& w : worlds_) w->Step(kFrame);
    }
  }

  bool StepUntil(const std::function<bool()>& done, int maxFrames = 600) {
    for (int f = 0; f < maxFrames; ++f) {
      // Checked before each step, so a condition that already holds costs no frame.
      if (done()) return true;
      Step();
    }
    // The last step may have been the one that fulfilled the condition, so it is checked once
    // more.
    return done();
  }

  // The pointers belong to the World; one may be dangling after further steps if its object was
  // despawned.
  template <class T>
  std::vector<T*> All(size_t i) {
    return worlds_[i]->FindObjectsOfType<T>(true);
  }

 private:
  // Members are destroyed from the bottom up: the Worlds go first, then the server, its transport
  // and last the network they all use.
  MemoryNetwork network_;
  std::unique_ptr<MemoryTransport> serverTransport_;
  std::unique_ptr<RoomServer> server_;
  std::vector<std::unique_ptr<World>> worlds_;
};

}  // namespace soccer::nettest
