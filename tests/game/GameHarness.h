#pragma once

// The game in one process: the room server on a memory network and one
// World per peer with the real arena scenes and templates, stepped together
// frame by frame. A single-player peer needs no server but steps the same.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClipBank.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/InputService.h"
#include "engine/platform/Application.h"
#include "engine/scene/TemplateRegistry.h"
#include "engine/ui/InputField.h"
#include "engine/ui/UiSystem.h"
#include "game/arena/ArenaData.h"
#include "game/arena/ArenaScenes.h"
#include "game/arena/FootballerTemplate.h"
#include "game/ball/AuthorityHandler.h"
#include "game/ball/Ball.h"
#include "game/bots/SpawnBots.h"
#include "engine/ui/Dropdown.h"
#include "game/input/PlayerInput.h"
#include "game/match/GameManager.h"
#include "game/menus/UIGameMenu.h"
#include "game/player/Player.h"
#include "game/trace/Trace.h"
#include "game/trace/TraceRecorder.h"
#include "net/NetworkConfig.h"
#include "net/NetworkObject.h"
#include "net/NetworkRunner.h"
#include "net/transport/MemoryNetwork.h"
#include "net/transport/MemoryTransport.h"
#include "server/RoomServer.h"

namespace soccer::gametest {

// The arena data, read once for all tests.
inline std::shared_ptr<const ArenaData> Arena() {
  static const std::shared_ptr<const ArenaData> arena = [] {
    World w;
    return std::make_shared<const ArenaData>(ArenaData::Load(w));
  }();
  return arena;
}

// A footballer whose action entry points say when they are called.
class RecordingPlayer : public Player {
 public:
  int dribbles = 0, shots = 0, passes = 0, tackles = 0;
  void Dribble(const GameplayInput&) override { ++dribbles; }
  void ShootBallLeftClick(const GameplayInput&) override { ++shots; }
  void ShootBallPass(const GameplayInput&) override { ++passes; }
  void Tackle(const GameplayInput&) override { ++tackles; }
};

// Registers "TestBot" on this World, once: a bot footballer of the recording
// kind, for tests that spawn footballers of their own.
inline void RegisterTestBot(World& w) {
  if (w.templates().Has("TestBot")) return;
  w.templates().Register("TestBot", [](World& world) -> GameObject& {
    return FootballerTemplate::Build(world, *Arena(), [](GameObject& go) -> Player& {
      Player& p = go.AddComponent<RecordingPlayer>();
      p.isBot = true;
      return p;
    });
  });
}

struct Peer {
  std::vector<std::string> trace;  // before the World: its teardown still writes here
  std::unique_ptr<World> world;
};

class GameHarness {
 public:
  static constexpr float kFrame = 1.0f / 60.0f;

  explicit GameHarness(uint64_t seed = 7) : network_(seed) {
    serverTransport_ = network_.CreateServer("server");
    server_ = std::make_unique<RoomServer>(*serverTransport_);
    server_->log().SetEcho(false);
  }

  bool drawn = true;  // peers added from now on are drawn (false: as in a headless run)
  std::filesystem::path assets;  // peers added from now on read their data here (empty: the shipped data)

  // A peer with the arena scene loaded, its menu idle, nothing started.
  World& AddPeer(int scene = ArenaScenes::kOnlineArena, bool recordingPlayers = true) {
    WorldSettings ws;
    ws.name = "peer " + std::to_string(peers_.size() + 1);
    ws.seed = peers_.size() + 11;
    ws.drawn = drawn;
    auto peer = std::make_unique<Peer>();
    peer->world = std::make_unique<World>(ws);
    World& w = *peer->world;
    w.log().SetEcho(false);
    if (!assets.empty()) w.Service<Application>().SetAssetsDirectory(assets);
    w.Service<AudioClipBank>().SetSynthesizeSamples(false);  // nothing is heard; lengths are enough
    NetworkConfig& config = w.Service<NetworkConfig>();
    config.transportFactory = [this]() -> std::unique_ptr<Transport> { return network_.CreateClient(); };
    for (auto& [region, address] : config.appSettings.regionAddresses) address = "server";
    ArenaScenes::Options options;
    if (recordingPlayers)
      options.addPlayer = [](GameObject& go) -> Player& { return go.AddComponent<RecordingPlayer>(); };
    ArenaScenes::Register(w, Arena(), options);
    Peer* raw = peer.get();
    Trace::Of(w).SetSink([raw](const std::string& line) { raw->trace.push_back(line); });
    GameObject& recorder = w.CreateObject("TraceRecorder");
    recorder.AddComponent<TraceRecorder>();
    w.DontDestroyOnLoad(recorder);
    w.LoadScene(scene);
    peers_.push_back(std::move(peer));
    Step();  // the menu's first frame
    return w;
  }

  World& world(size_t i) { return *peers_[i]->world; }
  std::vector<std::string>& trace(size_t i) { return peers_[i]->trace; }
  GameManager& gm(size_t i) { return *world(i).GetInstance<GameManager>(); }
  UIGameMenu& menu(size_t i) { return *world(i).FindObjectOfType<UIGameMenu>(true); }
  NetworkRunner* runner(size_t i) { return NetworkRunner::Find(world(i)); }
  Ball& ball(size_t i) { return *gm(i).currentBall; }
  Player& local(size_t i) { return *gm(i).localPlayer; }
  RecordingPlayer& recording(size_t i) { return dynamic_cast<RecordingPlayer&>(local(i)); }
  RoomServer& server() { return *server_; }
  MemoryNetwork& network() { return network_; }
  size_t peers() const { return peers_.size(); }

  // The single-player menu's team sizes that Join chooses: no bots unless a test asks.
  int botAllies = 0, botEnemies = 0;

  // Presses a join button of peer i's menu and steps until the session runs.
  bool Join(size_t i, int startCondition, const std::string& room = {}, int maxFrames = 600) {
    UIGameMenu& m = menu(i);
    if (startCondition == UIGameMenu::kSinglePlayer) ChooseBots(i, botAllies, botEnemies);
    if (startCondition == UIGameMenu::kPublicRoom) m.RoomTextPublic->SetText(room);
    if (startCondition == UIGameMenu::kPrivateRoom) m.RoomTextPrivate->SetText(room);
    m.StartGame(startCondition);
    const bool in = StepUntil([&] { return runner(i) && runner(i)->IsRunning() && m.Status().empty(); }, maxFrames);
    Step();  // a frame in the session (a single-player start is done inside the press)
    return in;
  }

  // Picks the options "allies" and "enemies" on peer i's two team-size drop-downs.
  void ChooseBots(size_t i, int allies, int enemies) {
    SpawnBots* spawner = world(i).FindObjectOfType<SpawnBots>(true);
    ASSERT_NE(spawner, nullptr);
    for (auto [dropdown, n] : {std::pair{spawner->allyNumberDropDown, allies}, {spawner->enemyNumberDropDown, enemies}}) {
      ASSERT_NE(dropdown, nullptr);
      for (size_t o = 0; o < dropdown->Options().size(); ++o)
        if (dropdown->Options()[o].text == std::to_string(n)) dropdown->SetValue(static_cast<int>(o));
    }
  }

  // One frame everywhere: the network moves, the server runs, every World steps.
  void Step(int frames = 1) {
    for (int f = 0; f < frames; ++f) {
      network_.Advance(kFrame);
      server_->Update();
      for (auto& p : peers_) {
        InputService& in = p->world->Service<InputService>();
        in.BeginFrame();
        p->world->Service<UiSystem>().ProcessInput(in);
        p->world->Step(kFrame);
      }
    }
  }
  void StepSeconds(double seconds) { Step(static_cast<int>(seconds / kFrame + 0.5)); }

  bool StepUntil(const std::function<bool()>& done, int maxFrames = 600) {
    for (int f = 0; f < maxFrames; ++f) {
      if (done()) return true;
      Step();
    }
    return done();
  }

  // Lines of peer i's trace whose event is `ev`.
  std::vector<std::string> Events(size_t i, const std::string& ev) {
    std::vector<std::string> out;
    for (const std::string& line : trace(i))
      if (line.find("\"ev\":\"" + ev + "\"") != std::string::npos) out.push_back(line);
    return out;
  }

  // Peer i's copy of the footballer owned by peer `owner`.
  Player* FootballerOf(size_t owner, size_t i) {
    NetworkObject* o = nullptr;
    if (!runner(i) || !runner(owner) || !runner(i)->TryGetPlayerObject(runner(owner)->LocalPlayer(), o) || !o)
      return nullptr;
    return o->GetComponent<Player>();
  }

 private:
  MemoryNetwork network_;
  std::unique_ptr<MemoryTransport> serverTransport_;
  std::unique_ptr<RoomServer> server_;
  std::vector<std::unique_ptr<Peer>> peers_;
};

// The "t" of a trace line.
inline double TimeOf(const std::string& line) {
  const size_t at = line.find("\"t\":");
  return at == std::string::npos ? -1.0 : std::stod(line.substr(at + 4));
}

}  // namespace soccer::gametest
