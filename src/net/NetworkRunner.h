#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "engine/core/AsyncResult.h"
#include "engine/core/Component.h"
#include "engine/core/WorldSystem.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "net/NetworkRunnerCallbacks.h"
#include "net/PlayerRef.h"
#include "net/SessionInfo.h"
#include "net/StartGameArgs.h"
#include "net/protocol/Messages.h"

namespace soccer {

class NetworkBehaviour;
class NetworkObject;
class NetworkedProperty;
class SessionClient;
struct RpcMethod;

// One peer's session: the players, the network objects and their
// authorities, the simulation tick and the traffic with the room server.
// It is a component (so a runner template can be instantiated and its
// object destroyed on shutdown) and a World system at order 200:
//
//   NetworkStep: receive → state update → the ticks that are due at the
//                tick rate (FixedUpdateNetwork) → send
//   RenderStep:  synchronisers interpolate → change callbacks → Render
//
// In single-player mode there is no server: everything is local and this
// peer is the master client and every object's state authority.
class NetworkRunner : public Component, public WorldSystem {
 public:
  using OnBeforeSpawned = std::function<void(NetworkRunner&, NetworkObject&)>;

  NetworkRunner();
  ~NetworkRunner() override;

  // The runner of this World, if there is one.
  static NetworkRunner* Find(World& world);

  // --- session ---
  AsyncResult<StartGameResult> StartGame(StartGameArgs args);
  // Leaves the session: every object is despawned on this peer, the server
  // is told, and (by default) the runner's object is destroyed. The task
  // completes when the runner is down.
  AsyncResult<ShutdownReason> Shutdown(bool destroyGameObject = true, ShutdownReason reason = ShutdownReason::Ok,
                                       bool forceShutdownProcedure = false);
  bool IsRunning() const { return phase_ == Phase::Running; }
  bool IsStarting() const { return phase_ == Phase::Starting; }
  bool IsShutdown() const { return phase_ == Phase::Shutdown; }
  soccer::GameMode GameMode() const { return gameMode_; }
  bool IsSinglePlayer() const { return gameMode_ == soccer::GameMode::Single; }
  bool IsSharedModeMasterClient() const { return IsRunning() && masterClient_ == localPlayer_; }
  PlayerRef LocalPlayer() const { return localPlayer_; }
  PlayerRef MasterClient() const { return masterClient_; }
  // Players present, in join order (this peer's own included).
  const std::vector<PlayerRef>& ActivePlayers() const { return activePlayers_; }
  soccer::SessionInfo& SessionInfo() { return sessionInfo_; }
  const soccer::SessionInfo& SessionInfo() const { return sessionInfo_; }

  // --- players ---
  // Registers object as player's player object (this peer's own player
  // only, in shared mode). Null clears it.
  void SetPlayerObject(PlayerRef player, NetworkObject* object);
  bool TryGetPlayerObject(PlayerRef player, NetworkObject*& object) const;
  NetworkObject* GetPlayerObject(PlayerRef player) const;
  // Round-trip time to the server in seconds; infinity while unknown.
  double GetPlayerRtt(PlayerRef player) const;

  // --- objects ---
  // Builds the template at the pose, with this peer as its state authority,
  // and spawns it on every peer. onBeforeSpawned runs before any Spawned.
  NetworkObject* Spawn(std::string_view templateName, const Vector3& position = Vector3::Zero(),
                       const Quaternion& rotation = Quaternion::Identity(),
                       PlayerRef inputAuthority = PlayerRef::None(), const OnBeforeSpawned& onBeforeSpawned = {});
  // Only the state authority may despawn, and only spawned objects.
  void Despawn(NetworkObject& object);
  NetworkObject* FindObject(NetworkId id) const;
  void RequestStateAuthority(NetworkObject& object);
  // Whether this peer's request for the object's state authority is still
  // unanswered: the server announces every grant, so an answer is any
  // AuthorityChanged for the object after the request went out.
  bool IsStateAuthorityRequestPending(const NetworkObject& object) const;
  // For a caller whose wait for a grant ran out: sends the request again
  // while it is unanswered and has retries left (a slow link is no refusal),
  // and says so. False when it was answered (another peer took the object
  // first) or never sent; a request whose retries ran out is given up,
  // counted and logged.
  bool RetryStateAuthorityRequest(NetworkObject& object);
  static constexpr int kMaxAuthorityRetries = 3;
  uint64_t AuthorityRequestsRetried() const { return authorityRetries_; }
  uint64_t AuthorityRequestsGivenUp() const { return authorityGivenUp_; }
  const std::vector<NetworkObject*>& Objects() const { return objects_; }

  // --- time ---
  int Tick() const { return static_cast<int>(tick_); }
  int TickRate() const { return tickRate_; }
  // State goes out every this many ticks (RPCs and spawns every frame).
  int StateSendInterval() const { return stateSendInterval_; }
  void SetStateSendInterval(int ticks) { stateSendInterval_ = ticks < 1 ? 1 : ticks; }
  float DeltaTime() const { return 1.0f / static_cast<float>(tickRate_); }
  float SimulationTime() const { return static_cast<float>(static_cast<double>(tick_) / tickRate_); }
  // The tick clock with the part of the next tick that has elapsed, for interpolation.
  double LocalTime() const;

  // --- notices ---
  void AddCallbacks(NetworkRunnerCallbacks& callbacks);
  void RemoveCallbacks(NetworkRunnerCallbacks& callbacks);

  // --- the link ---
  // Why the last session ended: Ok while running or never started;
  // DisconnectedByServer when the server closed the connection,
  // ConnectionTimeout when it fell silent (the game shows both as
  // "disconnected").
  ShutdownReason LastShutdownReason() const { return lastShutdownReason_; }
  bool ConnectionLost() const {
    return lastShutdownReason_ == ShutdownReason::DisconnectedByServer ||
           lastShutdownReason_ == ShutdownReason::ConnectionTimeout;
  }
  // Seconds since the server was last heard from; 0 when not online.
  double SecondsSinceServerHeard() const;

  // --- traffic (benchmarks, diagnostics) ---
  uint64_t BytesSent() const;
  uint64_t BytesReceived() const;
  // RPCs from other peers dropped here because their sender lacked the authority they need.
  uint64_t RefusedRpcs() const { return refusedRpcs_; }

  // WorldSystem
  void NetworkStep(float frameDeltaTime) override;
  void RenderStep(float frameDeltaTime) override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  friend class NetworkBehaviour;
  friend class NetworkObject;
  friend class SessionInfo;

  enum class Phase { Idle, Starting, Running, Shutdown };

  // A message waiting for the next send. A spawn is encoded only then, so it
  // carries whatever its Spawned() and the rest of the frame wrote.
  struct SpawnRef {
    NetworkId object;
  };
  using Outgoing = std::variant<Message, SpawnRef>;

  struct PendingScene {
    PlayerRef stateAuthority;
    std::vector<uint32_t> words;
    uint32_t tick = 0;
  };

  // start, stop
  void StartSinglePlayer(const StartGameArgs& args);
  void StartShared(const StartGameArgs& args);
  void FinishStart(bool ok, ShutdownReason reason, const std::string& message);
  void TearDown(ShutdownReason reason);
  std::vector<NetworkObject*> SceneObjects() const;

  // objects
  void AttachObject(NetworkObject& object, NetworkId id, PlayerRef stateAuthority, PlayerRef inputAuthority);
  void CallSpawned(NetworkObject& object);
  void DespawnLocal(NetworkObject& object, bool hasState);
  void OnObjectDestroyed(NetworkObject& object);
  void SetAuthority(NetworkObject& object, PlayerRef stateAuthority);
  NetworkId NextSpawnId();

  // RPCs
  void DispatchRpc(NetworkBehaviour& behaviour, const RpcMethod& method, const std::vector<uint8_t>& args);

  // traffic
  void Receive();
  void Handle(Message& message);
  void HandleJoinAccepted(const JoinAcceptedMsg& m);
  void HandleSpawn(const SpawnMsg& m);
  void FirstState(NetworkObject& object, uint32_t tick);
  void HandleRpc(const RpcMsg& m);
  void HandleState(const StateMsg& m);
  void HandlePlayerLeft(PlayerRef player);
  void ApplyReceivedState();
  void SendState();
  void FlushOutgoing();
  void Queue(Message message);

  // session flags from SessionInfo
  void RequestSessionFlags(uint8_t change, bool visible, bool open);
  void NotifyJoined(PlayerRef player);
  void WarnLimited(const std::string& text);

  Phase phase_ = Phase::Idle;
  soccer::GameMode gameMode_ = soccer::GameMode::Single;
  std::unique_ptr<SessionClient> client_;
  AsyncResult<StartGameResult> startTask_;
  bool registeredSystem_ = false;

  PlayerRef localPlayer_;
  PlayerRef masterClient_;
  std::vector<PlayerRef> activePlayers_;
  std::unordered_map<PlayerRef, NetworkId> playerObjects_;
  std::unordered_map<PlayerRef, double> playerRtts_;
  soccer::SessionInfo sessionInfo_;

  std::vector<NetworkObject*> objects_;  // in the order they were spawned here
  // The steps walk copies of the object and behaviour lists (a hook may
  // spawn or despawn); kept between frames so a step allocates none.
  std::vector<NetworkObject*> stepObjects_;
  std::vector<NetworkBehaviour*> stepBehaviours_;
  std::vector<const NetworkedProperty*> changedProperties_;
  std::unordered_map<NetworkId, NetworkObject*> byId_;
  // Ids this peer knows of but could not build (a template it lacks); kept
  // so that their state is acknowledged and their RPCs ignored quietly.
  std::unordered_set<NetworkId> absent_;
  std::unordered_map<NetworkId, PendingScene> pendingScene_;
  std::unordered_map<NetworkId, int> pendingAuthority_;  // unanswered requests: retries made
  uint64_t authorityRetries_ = 0;
  uint64_t authorityGivenUp_ = 0;
  ShutdownReason lastShutdownReason_ = ShutdownReason::Ok;
  uint32_t nextSerial_ = 1;

  int tickRate_ = 60;
  int stateSendInterval_ = 2;  // 30 state packets a second
  uint32_t tick_ = 0;
  double accumulator_ = 0.0;
  bool tickedThisStep_ = false;
  static constexpr int kMaxTicksPerStep = 8;

  std::vector<Outgoing> outgoing_;
  std::vector<Message> incoming_;
  std::vector<NetworkRunnerCallbacks*> callbacks_;
  double lastWarning_ = -1e9;
  uint64_t refusedRpcs_ = 0;
};

}  // namespace soccer
