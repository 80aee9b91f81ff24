/*
 * Runs one peer's side of a session, either alone or through a SessionClient. A start moves phase_
 * from Idle towards Running, a failure or teardown moves it to Shutdown, and no path here leads
 * back to Idle. NetworkStep receives messages, applies the authorities' state, runs the due ticks
 * and sends what they queued; RenderStep then fires change callbacks and lets behaviours draw.
 * objects_ (in order of attachment) and byId_ hold the same objects and must change together.
 * Object lists are copied before game code is called, because that code may spawn or despawn.
 */
#include "net/NetworkRunner.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/scene/TemplateRegistry.h"
#include "net/NetworkBehaviour.h"
#include "net/NetworkConfig.h"
#include "net/NetworkObject.h"
#include "net/NetworkedProperty.h"
#include "net/SessionClient.h"
#include "net/protocol/Limits.h"
#include "net/protocol/MessageCodec.h"
#include "engine/core/Utf8.h"

namespace soccer {

namespace {
constexpr double kInfinity = std::numeric_limits<double>::infinity();
// How many ids a peer may know without being able to build them.
constexpr size_t kMaxAbsent = 4096;
}  // namespace

NetworkRunner::NetworkRunner() = default;
NetworkRunner::~NetworkRunner() = default;

NetworkRunner* NetworkRunner::Find(World& world) {
  NetworkConfig* config = world.FindService<NetworkConfig>();
  return config ? config->runner : nullptr;
}

// The entry in the World's config is what Find returns, so the latest runner to awake is the one
// found.
void NetworkRunner::Awake() {
  NetworkConfig& config = world().Service<NetworkConfig>();
  if (config.runner && config.runner != this)
    world().log().Warning("NetworkRunner: a second runner in this World replaces the first");
  config.runner = this;
  world().AddSystem(*this, 200);
  registeredSystem_ = true;
  sessionInfo_.runner_ = this;
}

// A session still starting or running is ended first, while the World is still at hand for the
// despawns and callbacks. The config entry is cleared only if it names this runner, so a runner
// that replaced it stays findable.
void NetworkRunner::OnDestroy() {
  if (phase_ == Phase::Running || phase_ == Phase::Starting) TearDown(ShutdownReason::Ok);
  if (registeredSystem_) world().RemoveSystem(*this);
  registeredSystem_ = false;
  if (NetworkConfig* config = world().FindService<NetworkConfig>(); config && config->runner == this)
    config->runner = nullptr;
}

// ---------------------------------------------------------------- start, stop

AsyncResult<StartGameResult> NetworkRunner::StartGame(StartGameArgs args) {
  // The refusal gets a result of its own, so startTask_, on which the first caller may still be
  // waiting, is left alone.
  if (phase_ != Phase::Idle) {
    AsyncResult<StartGameResult> refused;
    refused.Resolve({false, ShutdownReason::AlreadyRunning, "the runner has already been started"});
    return refused;
  }
  startTask_ = AsyncResult<StartGameResult>();
  gameMode_ = args.gameMode;
  // A negative scene skips this check. A refusal here goes through FinishStart and leaves the
  // runner in Shutdown, so another attempt needs a new runner.
  if (args.scene >= 0 && args.scene != world().ActiveScene()) {
    phase_ = Phase::Starting;
    FinishStart(false, ShutdownReason::InvalidArguments, "the session's scene must be the active scene");
    return startTask_;
  }
  if (args.gameMode == soccer::GameMode::Single)
    StartSinglePlayer(args);
  else
    StartShared(args);
  return startTask_;
}

// Collects the scene objects that are not yet spawned, ordered by scene id, and leaves out with a
// logged error those that cannot be networked. It also prepares them, which sets their words to
// zero, so a later call discards words loaded after an earlier one.
std::vector<NetworkObject*> NetworkRunner::SceneObjects() const {
  std::vector<NetworkObject*> found;
  for (NetworkObject* o : const_cast<World&>(world()).FindObjectsOfType<NetworkObject>(true))
    if (o->IsSceneObject() && !o->IsValid()) found.push_back(o);
  // By scene id, so that every peer lists them alike.
  std::stable_sort(found.begin(), found.end(),
                   [](const NetworkObject* a, const NetworkObject* b) { return a->sceneId < b->sceneId; });
  std::vector<NetworkObject*> usable;
  for (NetworkObject* o : found) {
    std::string error;
    if (o->sceneId > kMaxSceneId) {
      world().log().Error("NetworkRunner: scene object " + o->gameObject().Name() + " has scene id " +
                          std::to_string(o->sceneId) + ", above " + std::to_string(kMaxSceneId));
      continue;
    }
    // Sorting puts equal ids side by side, so looking at the last accepted object is enough: of 3,
    // 7, 7 and 9 the second 7 is dropped. If the first 7 had failed Prepare, the second would be
    // taken.
    if (!usable.empty() && usable.back()->sceneId == o->sceneId) {
      world().log().Error("NetworkRunner: scene id " + std::to_string(o->sceneId) + " is used twice (" +
                          o->gameObject().Name() + ")");
      continue;
    }
    if (!o->Prepare(NetworkObject::RunnerKey{}, error)) {
      world().log().Error("NetworkRunner: scene object " + o->gameObject().Name() + " " + error);
      continue;
    }
    usable.push_back(o);
  }
  // The list is sorted, so it is the objects with the highest scene ids that fall away.
  if (usable.size() > netlimits::kMaxSceneObjects) usable.resize(netlimits::kMaxSceneObjects);
  return usable;
}

// Plays a session without a client: the local player is player 1, master client and state
// authority of the scene objects. The phase is Running before any game code is called, so Spawned
// and the join callbacks may already spawn objects. The start resolves before StartGame returns.
void NetworkRunner::StartSinglePlayer(const StartGameArgs& args) {
  const NetworkAppSettings& settings =
      args.customAppSettings ? *args.customAppSettings : world().Service<NetworkConfig>().appSettings;
  phase_ = Phase::Running;
  localPlayer_ = PlayerRef(1);
  masterClient_ = localPlayer_;
  activePlayers_ = {localPlayer_};
  tick_ = 0;
  accumulator_ = 0.0;
  sessionInfo_.valid_ = true;
  sessionInfo_.name_ = args.sessionName;
  sessionInfo_.region_ = settings.fixedRegion;
  sessionInfo_.isVisible_ = args.isVisible;
  sessionInfo_.isOpen_ = args.isOpen;
  sessionInfo_.playerCount_ = 1;
  sessionInfo_.maxPlayers_ = std::max(1, args.playerCount);

  const std::vector<NetworkObject*> scene = SceneObjects();
  // The whole scene is attached before the first Spawned runs, so that a Spawned can find any
  // other scene object and read its words.
  for (NetworkObject* o : scene) AttachObject(*o, o->sceneId, localPlayer_, PlayerRef::None());
  for (NetworkObject* o : scene) CallSpawned(*o);
  NotifyJoined(localPlayer_);
  FinishStart(true, ShutdownReason::Ok, {});
}

// Checks the arguments, makes a transport and sends the join request. On success the start is
// still open when this returns: NetworkStep completes it when the server's acceptance arrives or
// the connection closes.
void NetworkRunner::StartShared(const StartGameArgs& args) {
  phase_ = Phase::Starting;
  NetworkConfig& config = world().Service<NetworkConfig>();
  const NetworkAppSettings& settings = args.customAppSettings ? *args.customAppSettings : config.appSettings;
  const std::string address = settings.AddressForRegion();
  if (address.empty()) {
    FinishStart(false, ShutdownReason::InvalidRegion, "no server address for region \"" + settings.fixedRegion + "\"");
    return;
  }
  if (settings.fixedRegion.empty() || settings.fixedRegion.size() > netlimits::kMaxRegionChars ||
      settings.appVersion.size() > netlimits::kMaxAppVersionChars) {
    FinishStart(false, ShutdownReason::InvalidArguments, "region code or application version too long");
    return;
  }
  if (!Utf8::IsValid(args.sessionName) || Utf8::Length(args.sessionName) > netlimits::kMaxSessionNameChars) {
    FinishStart(false, ShutdownReason::InvalidArguments,
                "a session name is UTF-8 text of at most " + std::to_string(netlimits::kMaxSessionNameChars) +
                    " characters");
    return;
  }
  // The factory is called only after the arguments have passed, so a refused start opens no
  // transport. A missing factory and one that returns null end the same way.
  std::unique_ptr<Transport> transport = config.transportFactory ? config.transportFactory() : nullptr;
  if (!transport) {
    FinishStart(false, ShutdownReason::Error, "no transport");
    return;
  }

  JoinRequestMsg join;
  join.magic = netlimits::kProtocolMagic;
  join.protocolVersion = netlimits::kProtocolVersion;
  join.region = settings.fixedRegion;
  join.appVersion = settings.appVersion;
  join.scene = world().ActiveScene();
  // An empty session name asks for a quick match, and the generator is consulted only then. A
  // generated name that is too long is cut, whereas a name given by the caller has already been
  // refused above.
  join.mode = args.sessionName.empty() ? JoinMode::QuickMatch : JoinMode::Room;
  if (join.mode == JoinMode::Room) {
    join.sessionName = args.sessionName;
  } else if (args.sessionNameGenerator) {
    join.sessionName = std::string(Utf8::Truncate(args.sessionNameGenerator(), netlimits::kMaxSessionNameBytes));
  }
  join.isVisible = args.isVisible;
  join.isOpen = args.isOpen;
  // Clamping comes before the narrowing to one byte: 300 players become 255, where a bare cast
  // would give 44, and 0 becomes 1.
  join.maxPlayers = static_cast<uint8_t>(std::clamp(args.playerCount, 1, 255));
  // The layouts and flags describe this peer's scene to the server. The list is built afresh in
  // HandleJoinAccepted, since the scene may change while the answer is on its way.
  for (NetworkObject* o : SceneObjects()) join.sceneObjects.push_back({o->sceneId, o->Flags(), o->Layout()});

  sessionInfo_.region_ = settings.fixedRegion;
  client_ = std::make_unique<SessionClient>(std::move(transport), world().log());
  client_->Start(address, std::move(join), args.connectTimeout);
  // The client can already be closed when Start returns; reporting it here spares the caller a
  // wait until the next step.
  if (client_->GetPhase() == SessionClient::Phase::Closed)
    FinishStart(false, client_->Failure(), "cannot connect to " + address);
}

// Ends a start either way. On failure the client is gone and the phase is Shutdown before the
// result resolves and the callbacks run, so code reached from them sees a runner that has ended.
// An empty message keeps the log quiet, which TearDown uses for a cancelled start.
void NetworkRunner::FinishStart(bool ok, ShutdownReason reason, const std::string& message) {
  if (ok) {
    startTask_.Resolve({true, ShutdownReason::Ok, {}});
    return;
  }
  if (!message.empty()) world().log().Warning("NetworkRunner: start failed (" + std::string(ToString(reason)) + "): " + message);
  client_.reset();
  phase_ = Phase::Shutdown;
  startTask_.Resolve({false, reason, message});
  for (NetworkRunnerCallbacks* c : std::vector<NetworkRunnerCallbacks*>(callbacks_)) c->OnShutdown(*this, reason);
}

AsyncResult<ShutdownReason> NetworkRunner::Shutdown(bool destroyGameObject, ShutdownReason reason,
                                                    bool /*forceShutdownProcedure*/) {
  // The returned result is already resolved. On a runner that was not started this only sets the
  // phase, after which StartGame refuses. If the game object is destroyed too, OnDestroy finds the
  // phase at Shutdown and does not tear down twice.
  AsyncResult<ShutdownReason> done;
  if (phase_ == Phase::Running || phase_ == Phase::Starting) TearDown(reason);
  phase_ = Phase::Shutdown;
  if (destroyGameObject && !gameObject().IsDestroyed()) world().Destroy(gameObject());
  done.Resolve(reason);
  return done;
}

void NetworkRunner::TearDown(ShutdownReason reason) {
  // A cancelled start reports OperationCanceled whatever reason was passed in. No object is
  // attached in this phase, so there is nothing to despawn.
  if (phase_ == Phase::Starting) {
    FinishStart(false, ShutdownReason::OperationCanceled, {});
    return;
  }
  // What is already queued, such as a last RPC or a despawn, must go out before the client leaves.
  // The client itself lives on until the objects are gone, because DespawnLocal still uses its
  // link.
  if (client_) {
    FlushOutgoing();
    client_->Leave();
  }
  // Newest first, so a footballer goes before the scene it stands in.
  const std::vector<NetworkObject*> all(objects_.rbegin(), objects_.rend());
  for (NetworkObject* o : all)
    if (o->IsValid()) DespawnLocal(*o, o->HasStateAuthority());
  client_.reset();
  // Messages that Despawned callbacks queued during the loop above are dropped here, since the
  // session has already been left.
  outgoing_.clear();
  activePlayers_.clear();
  playerObjects_.clear();
  playerRtts_.clear();
  absent_.clear();
  pendingScene_.clear();
  pendingAuthority_.clear();
  // The callbacks come last, after the session's records are cleared and the phase is set. The
  // list is copied because a callback may remove itself, as TraceRecorder does.
  lastShutdownReason_ = reason;
  localPlayer_ = masterClient_ = PlayerRef::None();
  sessionInfo_.valid_ = false;
  sessionInfo_.playerCount_ = 0;
  phase_ = Phase::Shutdown;
  for (NetworkRunnerCallbacks* c : std::vector<NetworkRunnerCallbacks*>(callbacks_)) c->OnShutdown(*this, reason);
}

// ---------------------------------------------------------------- objects

void NetworkRunner::AttachObject(NetworkObject& object, NetworkId id, PlayerRef stateAuthority,
                                 PlayerRef inputAuthority) {
  // Enters an object in the session without calling its behaviours. It must have passed Prepare,
  // since Attach hands out spans into the buffers sized there; CallSpawned follows as a separate
  // step.
  object.Attach(NetworkObject::RunnerKey{}, *this, id, stateAuthority, inputAuthority, tick_);
  objects_.push_back(&object);
  byId_[id] = &object;
}

void NetworkRunner::CallSpawned(NetworkObject& object) {
  for (NetworkBehaviour* b : std::vector<NetworkBehaviour*>(object.Behaviours())) {
    if (!object.IsValid()) return;  // despawned inside a Spawned
    b->Spawned();
  }
  // The baseline for change callbacks is taken after the Spawned calls, so neither the words an
  // object arrives with nor those written in Spawned count as a change in the next RenderStep.
  for (NetworkBehaviour* b : object.Behaviours()) b->renderedWords_.assign(b->words_.begin(), b->words_.end());
}

// Combines the local player's number with a running serial. After 65535 the serial goes on at 1,
// and the loop tries at most 65535 of them. Ids in absent_ are skipped as well: they belong to
// objects that exist in the session although this peer has not built them.
NetworkId NetworkRunner::NextSpawnId() {
  for (uint32_t tries = 0; tries < 0xFFFF; ++tries) {
    const uint32_t serial = nextSerial_;
    nextSerial_ = nextSerial_ >= 0xFFFF ? 1 : nextSerial_ + 1;
    const NetworkId id = MakeSpawnedId(localPlayer_.id, serial);
    if (!byId_.count(id) && !absent_.count(id)) return id;
  }
  return kNoNetworkId;
}

// Builds the object locally at once and announces it to the others with the next flush. The result
// is null for a refused spawn, and also when a Spawned call despawned the object again, so the
// caller must check it.
NetworkObject* NetworkRunner::Spawn(std::string_view templateName, const Vector3& position,
                                    const Quaternion& rotation, PlayerRef inputAuthority,
                                    const OnBeforeSpawned& onBeforeSpawned) {
  const std::string name(templateName);
  if (!IsRunning()) {
    world().log().Error("Spawn(\"" + name + "\"): the runner is not running");
    return nullptr;
  }
  // Objects are counted by the spawner coded in their id, not by who holds them now, so one whose
  // state authority has moved to another peer still counts against this one.
  if (!IsSinglePlayer()) {
    size_t mine = 0;
    for (const NetworkObject* o : objects_)
      if (!o->IsSceneObject() && SpawnerOfId(o->Id()) == localPlayer_.id) ++mine;
    if (mine >= netlimits::kMaxSpawnedPerPlayer) {
      world().log().Error("Spawn(\"" + name + "\"): this peer already has " + std::to_string(mine) +
                          " spawned objects, the most a session allows");
      return nullptr;
    }
  }
  if (name.empty() || name.size() > netlimits::kMaxTemplateNameChars) {
    world().log().Error("Spawn: a template name has 1 to " + std::to_string(netlimits::kMaxTemplateNameChars) + " bytes");
    return nullptr;
  }
  const NetworkId id = NextSpawnId();
  if (id == kNoNetworkId) {
    world().log().Error("Spawn(\"" + name + "\"): no free object id");
    return nullptr;
  }
  GameObject* go = world().templates().Instantiate(world(), name, position, rotation);
  if (!go) return nullptr;
  NetworkObject* object = go->GetComponent<NetworkObject>();
  // The preset text serves the case where Prepare is not reached; a failing Prepare replaces it
  // with its own reason.
  std::string error = "has no NetworkObject";
  if (!object || !object->Prepare(NetworkObject::RunnerKey{}, error)) {
    world().log().Error("Spawn(\"" + name + "\"): the template " + error);
    world().Destroy(*go);
    return nullptr;
  }
  object->SetTemplateName(NetworkObject::RunnerKey{}, name);
  object->sceneId = 0;
  // Attaching comes before onBeforeSpawned because networked properties throw until the object is
  // spawned; this way the callback can set starting values that Spawned then reads.
  AttachObject(*object, id, localPlayer_, inputAuthority);
  if (onBeforeSpawned) onBeforeSpawned(*this, *object);
  // Only the id is queued, and FlushOutgoing builds the message from the object as it is by then,
  // including words written in Spawned. Queuing it before CallSpawned keeps the spawn ahead of
  // RPCs sent from there, which would otherwise reach peers that do not know the object.
  if (!IsSinglePlayer()) outgoing_.push_back(SpawnRef{id});
  CallSpawned(*object);
  return object->IsValid() ? object : nullptr;
}

void NetworkRunner::Despawn(NetworkObject& object) {
  if (!object.IsValid() || object.Runner() != this) return;
  if (object.IsSceneObject()) {
    world().log().Warning("Despawn: " + object.gameObject().Name() + " is a scene object; it stays");
    return;
  }
  if (!object.HasStateAuthority()) {
    world().log().Warning("Despawn: only the state authority may despawn " + object.gameObject().Name());
    return;
  }
  // The message is queued first, because DespawnLocal detaches the object and its id is gone
  // afterwards.
  Queue(DespawnMsg{object.Id()});
  DespawnLocal(object, true);
}

// Removes an object on this peer only, without telling the others. Despawned runs first, while the
// words, the id and the runner can still be read; after that the object leaves the registries and
// is detached.
void NetworkRunner::DespawnLocal(NetworkObject& object, bool hasState) {
  for (NetworkBehaviour* b : std::vector<NetworkBehaviour*>(object.Behaviours())) b->Despawned(*this, hasState);
  const NetworkId id = object.Id();
  objects_.erase(std::remove(objects_.begin(), objects_.end(), &object), objects_.end());
  byId_.erase(id);
  pendingAuthority_.erase(id);
  // The whole map is searched because the entries are keyed by player, and more than one player
  // may name the same object.
  for (auto it = playerObjects_.begin(); it != playerObjects_.end();)
    it = it->second == id ? playerObjects_.erase(it) : std::next(it);
  if (client_) client_->Link().ForgetObject(id);
  // A scene object is detached but stays in the scene. A spawned one is destroyed only after
  // Detach, so its OnDestroy finds no runner and does not come back here.
  const bool destroy = !object.IsSceneObject();
  object.Detach(NetworkObject::RunnerKey{});
  if (destroy) world().Destroy(object.gameObject());
}

void NetworkRunner::OnObjectDestroyed(NetworkObject& object) {
  // Destroyed by other means than Despawn: it still leaves the session.
  if (object.IsValid() && object.HasStateAuthority() && !object.IsSceneObject()) Queue(DespawnMsg{object.Id()});
  // The id is copied before Detach resets it. The registries hold bare pointers, so the object
  // must be out of both before its memory goes.
  const NetworkId id = object.Id();
  objects_.erase(std::remove(objects_.begin(), objects_.end(), &object), objects_.end());
  byId_.erase(id);
  if (client_) client_->Link().ForgetObject(id);
  object.Detach(NetworkObject::RunnerKey{});
}

NetworkObject* NetworkRunner::FindObject(NetworkId id) const {
  auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : it->second;
}

// Does nothing when this peer already holds the object. In a shared session the object is only
// marked as pending, and the authority moves when AuthorityChangedMsg arrives.
void NetworkRunner::RequestStateAuthority(NetworkObject& object) {
  if (!IsRunning() || !object.IsValid() || object.HasStateAuthority()) return;
  if (IsSinglePlayer()) {
    SetAuthority(object, localPlayer_);
    return;
  }
  // An entry that is already there keeps its retry count, so repeated requests do not extend the
  // limit in RetryStateAuthorityRequest.
  pendingAuthority_.try_emplace(object.Id(), 0);
  Queue(RequestAuthorityMsg{object.Id()});
}

bool NetworkRunner::IsStateAuthorityRequestPending(const NetworkObject& object) const {
  return object.IsValid() && pendingAuthority_.count(object.Id()) != 0;
}

// Sends a pending request again and returns true, up to kMaxAuthorityRetries times; the call after
// that removes the entry, warns and returns false. False therefore means there is no longer
// anything to wait for, whether the request was answered, given up or not made at all.
bool NetworkRunner::RetryStateAuthorityRequest(NetworkObject& object) {
  if (!IsRunning() || !object.IsValid() || object.HasStateAuthority()) return false;
  auto it = pendingAuthority_.find(object.Id());
  if (it == pendingAuthority_.end()) return false;  // answered (another peer got it) or never sent
  if (it->second < kMaxAuthorityRetries) {
    ++it->second;
    ++authorityRetries_;
    Queue(RequestAuthorityMsg{object.Id()});
    return true;
  }
  pendingAuthority_.erase(it);
  ++authorityGivenUp_;
  WarnLimited("NetworkRunner: no answer to the state authority request for " + object.gameObject().Name() +
              " after " + std::to_string(kMaxAuthorityRetries) + " retries; given up");
  return false;
}

double NetworkRunner::SecondsSinceServerHeard() const { return client_ ? client_->SecondsSinceHeard() : 0.0; }

// Naming the present holder again is ignored, so behaviours hear only of real moves. They are told
// after the move, when HasStateAuthority already gives the new answer.
void NetworkRunner::SetAuthority(NetworkObject& object, PlayerRef stateAuthority) {
  if (object.StateAuthority() == stateAuthority) return;
  const NetworkObject::AuthorityMove move = object.MoveStateAuthority(NetworkObject::RunnerKey{}, stateAuthority);
  // When this peer gains or loses the object its blocks start to travel the other way, so the
  // link's record of it is dropped. A move between two other peers leaves the record alone.
  if (move.wasLocal != move.isLocal && client_) client_->Link().ForgetObject(object.Id());
  for (NetworkBehaviour* b : std::vector<NetworkBehaviour*>(object.Behaviours())) {
    if (!object.IsValid()) return;
    b->StateAuthorityChanged();
  }
}

// ---------------------------------------------------------------- players

void NetworkRunner::SetPlayerObject(PlayerRef player, NetworkObject* object) {
  // Registers the object that stands for a player, or clears the entry when given null. The
  // message carries the object's id but no player, so in a shared session a peer can speak only
  // for itself.
  if (!IsRunning()) return;
  if (!IsSinglePlayer() && player != localPlayer_) {
    world().log().Warning("SetPlayerObject: a peer registers only its own player's object");
    return;
  }
  if (object && (!object->IsValid() || object->Runner() != this)) {
    world().log().Warning("SetPlayerObject: the object is not spawned");
    return;
  }
  if (object)
    playerObjects_[player] = object->Id();
  else
    playerObjects_.erase(player);
  Queue(SetPlayerObjectMsg{object ? object->Id() : kNoNetworkId});
}

bool NetworkRunner::TryGetPlayerObject(PlayerRef player, NetworkObject*& object) const {
  object = GetPlayerObject(player);
  return object != nullptr;
}

// The map stores an id and not a pointer, so an object that has gone, or whose spawn has not
// arrived yet, gives null here.
NetworkObject* NetworkRunner::GetPlayerObject(PlayerRef player) const {
  auto it = playerObjects_.find(player);
  return it == playerObjects_.end() ? nullptr : FindObject(it->second);
}

// Gives seconds, with infinity for a player whose round trip is not known, so a search for the
// smallest value passes over that player.
double NetworkRunner::GetPlayerRtt(PlayerRef player) const {
  if (!IsRunning() || !player.IsRealPlayer()) return kInfinity;
  if (IsSinglePlayer()) return player == localPlayer_ ? 0.0 : kInfinity;
  if (player == localPlayer_) return client_ ? client_->Rtt() : kInfinity;
  auto it = playerRtts_.find(player);
  return it == playerRtts_.end() ? kInfinity : it->second;
}

// Bit 1 of change selects visibility and bit 2 openness: a change of 2 sets only isOpen. In a
// shared session sessionInfo_ keeps its old values until the server's SessionFlagsMsg arrives.
void NetworkRunner::RequestSessionFlags(uint8_t change, bool visible, bool open) {
  if (!IsRunning()) return;
  if (IsSinglePlayer()) {
    if (change & 1) sessionInfo_.isVisible_ = visible;
    if (change & 2) sessionInfo_.isOpen_ = open;
    return;
  }
  SetSessionFlagsMsg m;
  m.change = change;
  m.isVisible = visible;
  m.isOpen = open;
  Queue(m);
}

// Behaviours hear of the player before the runner's callbacks do. Validity is tested for each
// object because an earlier PlayerJoined may have despawned a later one.
void NetworkRunner::NotifyJoined(PlayerRef player) {
  for (NetworkObject* o : std::vector<NetworkObject*>(objects_))
    if (o->IsValid())
      for (NetworkBehaviour* b : std::vector<NetworkBehaviour*>(o->Behaviours())) b->PlayerJoined(player);
  for (NetworkRunnerCallbacks* c : std::vector<NetworkRunnerCallbacks*>(callbacks_)) c->OnPlayerJoined(*this, player);
}

// A player who is not listed is ignored, so a repeated message causes no second notice. The
// records are cleared first, so the callbacks see the session without that player.
void NetworkRunner::HandlePlayerLeft(PlayerRef player) {
  auto it = std::find(activePlayers_.begin(), activePlayers_.end(), player);
  if (it == activePlayers_.end()) return;
  activePlayers_.erase(it);
  playerObjects_.erase(player);
  playerRtts_.erase(player);
  sessionInfo_.playerCount_ = static_cast<int>(activePlayers_.size());
  for (NetworkObject* o : std::vector<NetworkObject*>(objects_))
    if (o->IsValid())
      for (NetworkBehaviour* b : std::vector<NetworkBehaviour*>(o->Behaviours())) b->PlayerLeft(player);
  for (NetworkRunnerCallbacks* c : std::vector<NetworkRunnerCallbacks*>(callbacks_)) c->OnPlayerLeft(*this, player);
}

// A listener is kept once however often it is added, so it hears each event once and a single
// removal is enough.
void NetworkRunner::AddCallbacks(NetworkRunnerCallbacks& callbacks) {
  if (std::find(callbacks_.begin(), callbacks_.end(), &callbacks) == callbacks_.end()) callbacks_.push_back(&callbacks);
}

void NetworkRunner::RemoveCallbacks(NetworkRunnerCallbacks& callbacks) {
  callbacks_.erase(std::remove(callbacks_.begin(), callbacks_.end(), &callbacks), callbacks_.end());
}

// ---------------------------------------------------------------- RPCs

void NetworkRunner::DispatchRpc(NetworkBehaviour& behaviour, const RpcMethod& method,
                                const std::vector<uint8_t>& args) {
  // The behaviour must be on a spawned object, which NetworkBehaviour::DispatchRpc has checked
  // before it calls this.
  NetworkObject& object = *behaviour.Object();
  const std::string_view name = method.name;
  if (method.sources == RpcSources::StateAuthority && !object.HasStateAuthority()) {
    world().log().Warning(std::string(name) + ": only the state authority of " + object.gameObject().Name() +
                          " may send it; dropped");
    return;
  }
  if (args.size() > netlimits::kMaxRpcArgBytes) {
    world().log().Error(std::string(name) + ": its arguments take " + std::to_string(args.size()) +
                        " bytes, more than " + std::to_string(netlimits::kMaxRpcArgBytes) + "; dropped");
    return;
  }
  // For a StateAuthority target the call runs here if this peer is the authority, is sent if
  // another player is, and is silently dropped if there is none. InputAuthority works alike, and
  // All does both. In single-player mode only the local part takes place.
  bool runHere = false;
  bool send = false;
  switch (method.targets) {
    case RpcTargets::All:
      runHere = true;
      send = true;
      break;
    case RpcTargets::StateAuthority:
      runHere = object.HasStateAuthority();
      send = !runHere && object.StateAuthority().IsRealPlayer();
      break;
    case RpcTargets::InputAuthority:
      runHere = object.HasInputAuthority();
      send = !runHere && object.InputAuthority().IsRealPlayer();
      break;
  }
  if (send && !IsSinglePlayer()) {
    RpcMsg m;
    m.object = object.Id();
    m.behaviour = static_cast<uint8_t>(behaviour.BehaviourIndex());
    // The index on the wire is the method's position in its table, so the method must be an
    // element of the array that Rpcs() returns and not a copy. Peers agree on it only if their
    // tables have the same order.
    const auto* table = behaviour.Rpcs().data();
    m.rpc = static_cast<uint8_t>(&method - table);
    m.flags = static_cast<uint8_t>(method.targets);
    if (method.sources == RpcSources::StateAuthority) m.flags |= rpcflags::kSourceStateAuthority;
    m.args = args;
    Queue(std::move(m));  // queued first: the call's own RPCs follow it on the wire
  }
  if (runHere) behaviour.DeliverRpc(method, args, localPlayer_, true);
}

// Runs an RPC that came from the server. The object, behaviour and method numbers come off the
// wire, so each is checked against this peer's own lists before it is used.
void NetworkRunner::HandleRpc(const RpcMsg& m) {
  NetworkObject* object = FindObject(m.object);
  if (!object || !object->IsValid() || m.behaviour >= object->Behaviours().size()) return;
  NetworkBehaviour& behaviour = *object->Behaviours()[m.behaviour];
  const std::span<const RpcMethod> table = behaviour.Rpcs();
  if (m.rpc >= table.size()) return;
  const RpcMethod& method = table[m.rpc];
  const PlayerRef source(m.source);
  // The same checks the server makes, against this peer's own table: the
  // flags on the wire are the sender's word only.
  if ((m.flags & rpcflags::kTargetMask) != static_cast<uint8_t>(method.targets)) return;
  if (method.sources == RpcSources::StateAuthority && source != object->StateAuthority()) {
    // Only the authority may send it: a peer without it is lying or late.
    ++refusedRpcs_;
    WarnLimited(std::string(method.name) + ": sent by " + source.ToString() + " without the state authority; dropped");
    return;
  }
  // The authority may have moved while the call was travelling; a peer that is no longer the
  // target drops it and does not pass it on.
  if (method.targets == RpcTargets::StateAuthority && !object->HasStateAuthority()) return;
  if (method.targets == RpcTargets::InputAuthority && !object->HasInputAuthority()) return;
  try {
    if (!behaviour.DeliverRpc(method, m.args, source, false))
      WarnLimited(std::string(method.name) + ": malformed arguments from " + source.ToString() + "; dropped");
  } catch (const std::exception& e) {
    // A peer's call must not take this peer down with it.
    world().log().Error(std::string(method.name) + " failed: " + e.what());
  }
}

// ---------------------------------------------------------------- traffic

void NetworkRunner::Queue(Message message) {
  // Without a server there is nobody to tell, so callers may queue in any mode. Messages wait here
  // until FlushOutgoing and leave in the order they were queued.
  if (IsSinglePlayer() || !client_) return;
  outgoing_.push_back(std::move(message));
}

void NetworkRunner::Receive() {
  incoming_.clear();
  client_->Poll(incoming_);
  for (Message& m : incoming_) {
    if (!client_) break;  // a message tore the session down
    Handle(m);
  }
}

// Sorts messages by phase: scene object states and the acceptance count only while starting, the
// rest only while running. Anything that arrives outside its phase is dropped.
void NetworkRunner::Handle(Message& message) {
  if (auto* m = std::get_if<SceneObjectMsg>(&message)) {
    // Scene states are collected until HandleJoinAccepted uses them. At the limit a known id can
    // still be updated, but no new one is added.
    if (phase_ == Phase::Starting && (pendingScene_.count(m->object) || pendingScene_.size() < netlimits::kMaxSceneObjects))
      pendingScene_[m->object] = {PlayerRef(m->stateAuthority), m->words, m->tick};
    return;
  }
  if (auto* m = std::get_if<JoinAcceptedMsg>(&message)) {
    if (phase_ == Phase::Starting) HandleJoinAccepted(*m);
    return;
  }
  if (phase_ != Phase::Running) return;
  std::visit(
      [&](auto& m) {
        using T = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<T, PlayerJoinedMsg>) {
          const PlayerRef p(m.player);
          // A player already in the list is not announced twice; the local player is put there by
          // HandleJoinAccepted.
          if (!p.IsRealPlayer() || std::count(activePlayers_.begin(), activePlayers_.end(), p)) return;
          if (activePlayers_.size() >= netlimits::kMaxPlayersPerSession) return;
          activePlayers_.push_back(p);
          sessionInfo_.playerCount_ = static_cast<int>(activePlayers_.size());
          NotifyJoined(p);
        } else if constexpr (std::is_same_v<T, PlayerLeftMsg>) {
          HandlePlayerLeft(PlayerRef(m.player));
        } else if constexpr (std::is_same_v<T, MasterClientChangedMsg>) {
          masterClient_ = PlayerRef(m.player);
        } else if constexpr (std::is_same_v<T, PlayerObjectMsg>) {
          const PlayerRef p(m.player);
          if (!std::count(activePlayers_.begin(), activePlayers_.end(), p)) return;
          if (m.object == kNoNetworkId)
            playerObjects_.erase(p);
          else
            playerObjects_[p] = m.object;
        } else if constexpr (std::is_same_v<T, SpawnMsg>) {
          HandleSpawn(m);
        } else if constexpr (std::is_same_v<T, DespawnMsg>) {
          // The id leaves absent_ too, so that a later spawn under it is not mistaken for one that
          // cannot be built.
          absent_.erase(m.object);
          NetworkObject* o = FindObject(m.object);
          if (o && o->IsValid() && !o->IsSceneObject()) DespawnLocal(*o, false);
        } else if constexpr (std::is_same_v<T, AuthorityChangedMsg>) {
          // Any answer ends the pending request, even one that names another peer; this is how
          // RetryStateAuthorityRequest learns to stop.
          pendingAuthority_.erase(m.object);
          if (NetworkObject* o = FindObject(m.object); o && o->IsValid()) SetAuthority(*o, PlayerRef(m.stateAuthority));
        } else if constexpr (std::is_same_v<T, SessionFlagsMsg>) {
          sessionInfo_.isVisible_ = m.isVisible;
          sessionInfo_.isOpen_ = m.isOpen;
        } else if constexpr (std::is_same_v<T, RpcMsg>) {
          HandleRpc(m);
        } else if constexpr (std::is_same_v<T, StateMsg>) {
          HandleState(m);
        } else if constexpr (std::is_same_v<T, PlayerRttsMsg>) {
          for (const PlayerRtt& r : m.players) {
            const PlayerRef p(r.player);
            if (!std::count(activePlayers_.begin(), activePlayers_.end(), p)) continue;
            // The value 0xFFFF removes the entry, after which GetPlayerRtt gives infinity. Other
            // values become seconds, 250 turning into 0.25.
            if (r.rttMs == 0xFFFF)
              playerRtts_.erase(p);
            else
              playerRtts_[p] = r.rttMs / 1000.0;
          }
        }
        // Anything else is not for a client: ignored.
      },
      message);
}

// Completes a shared start. The phase, players, session data and tick are set before any object is
// attached, because Spawned and the callbacks read them. The tick is taken over from the server.
void NetworkRunner::HandleJoinAccepted(const JoinAcceptedMsg& m) {
  phase_ = Phase::Running;
  localPlayer_ = PlayerRef(m.localPlayer);
  masterClient_ = PlayerRef(m.masterClient);
  activePlayers_.clear();
  for (int32_t p : m.players) {
    const PlayerRef ref(p);
    if (ref.IsRealPlayer() && !std::count(activePlayers_.begin(), activePlayers_.end(), ref))
      activePlayers_.push_back(ref);
  }
  // The local player is added if the server's list lacks it, so the player count and the join
  // notices below include this peer.
  if (!std::count(activePlayers_.begin(), activePlayers_.end(), localPlayer_)) activePlayers_.push_back(localPlayer_);
  sessionInfo_.valid_ = true;
  sessionInfo_.name_ = m.sessionName;
  sessionInfo_.region_ = m.region;
  sessionInfo_.isVisible_ = m.isVisible;
  sessionInfo_.isOpen_ = m.isOpen;
  sessionInfo_.playerCount_ = static_cast<int>(activePlayers_.size());
  sessionInfo_.maxPlayers_ = m.maxPlayers;
  tick_ = m.tick;
  accumulator_ = 0.0;

  const std::vector<NetworkObject*> scene = SceneObjects();
  std::vector<std::pair<NetworkObject*, uint32_t>> arrived;  // words from the server, and their tick
  for (NetworkObject* o : scene) {
    // A scene object the server sent nothing about keeps this default reference as its authority
    // and the zero words from Prepare.
    PlayerRef authority;
    auto it = pendingScene_.find(o->sceneId);
    if (it != pendingScene_.end()) {
      authority = it->second.stateAuthority;
      // Loading comes before Attach, which copies the words into the received and captured
      // buffers. Only objects whose words fitted are noted for FirstState.
      if (o->LoadWords(NetworkObject::RunnerKey{}, it->second.words)) {
        arrived.emplace_back(o, it->second.tick);
      } else {
        world().log().Warning("NetworkRunner: scene object " + o->gameObject().Name() +
                              " has another layout on the server; its words start at zero");
      }
      pendingScene_.erase(it);
    }
    AttachObject(*o, o->sceneId, authority, PlayerRef::None());
  }
  // Scene objects the server knows and this scene lacks.
  for (const auto& [id, pending] : pendingScene_)
    if (absent_.size() < kMaxAbsent) absent_.insert(id);
  pendingScene_.clear();
  for (NetworkObject* o : scene)
    if (o->IsValid()) CallSpawned(*o);
  // The first state is handed over only after every Spawned has run, so a synchroniser is set up
  // before it gets a sample.
  for (auto& [o, tick] : arrived) FirstState(*o, tick);
  // The local player is among those announced, so game code hears of its own joining by the same
  // callback. The start resolves last, when the scene is spawned and the players are known.
  for (PlayerRef p : std::vector<PlayerRef>(activePlayers_)) NotifyJoined(p);
  FinishStart(true, ShutdownReason::Ok, {});
}

void NetworkRunner::HandleSpawn(const SpawnMsg& m) {
  // A spawn that is repeated, or was found impossible to build before, is ignored.
  if (byId_.count(m.object) || absent_.count(m.object)) return;
  if (objects_.size() >= netlimits::kMaxObjectsPerSession) {
    WarnLimited("NetworkRunner: more objects than a session may hold; a spawn was ignored");
    return;
  }
  // An id left unrecorded would look to HandleState like a spawn still on its way, and each packet
  // that names it would go unacknowledged.
  const auto markAbsent = [&] {
    if (absent_.size() < kMaxAbsent) absent_.insert(m.object);
  };
  GameObject* go = world().templates().Instantiate(world(), m.templateName, m.position, m.rotation.Normalized());
  if (!go) {
    markAbsent();
    return;
  }
  NetworkObject* object = go->GetComponent<NetworkObject>();
  std::string error = "has no NetworkObject";
  bool ok = object && object->Prepare(NetworkObject::RunnerKey{}, error);
  // Words are laid out by block, so with another layout they would land in the wrong properties;
  // such an object is destroyed instead of being spawned half right.
  if (ok && (!(object->Layout() == m.layout) || !object->LoadWords(NetworkObject::RunnerKey{}, m.words))) {
    error = "has another word layout here than on its spawner";
    ok = false;
  }
  if (!ok) {
    world().log().Error("Spawn of \"" + m.templateName + "\" from the network: the template " + error);
    world().Destroy(*go);
    markAbsent();
    return;
  }
  object->SetTemplateName(NetworkObject::RunnerKey{}, m.templateName);
  object->sceneId = 0;
  // The flags come from the spawner's object, not from the template here, since they may have been
  // changed before the spawn was sent.
  object->allowStateAuthorityOverride = (m.flags & objectflags::kAllowStateAuthorityOverride) != 0;
  object->isMasterClientObject = (m.flags & objectflags::kMasterClientObject) != 0;
  AttachObject(*object, m.object, PlayerRef(m.stateAuthority), PlayerRef(m.inputAuthority));
  CallSpawned(*object);
  FirstState(*object, m.tick);
}

void NetworkRunner::FirstState(NetworkObject& object, uint32_t tick) {
  // The words an object arrives with are its first state update.
  if (!object.IsValid() || object.HasStateAuthority()) return;
  // Hands the starting words to the synchronisers as a sample stamped with the tick they were
  // captured at. Each step tests validity again, because a StateReceived may despawn the object.
  const double now = LocalTime();
  for (NetworkBehaviour* b : std::vector<NetworkBehaviour*>(object.Behaviours()))
    if (object.IsValid() && !b->words_.empty()) b->StateReceived(tick, now);
}

void NetworkRunner::HandleState(const StateMsg& m) {
  StateLink& link = client_->Link();
  // When the link declines a packet, none of its blocks is looked at.
  if (!link.OnReceived(m)) return;
  const double now = LocalTime();
  bool unplaced = false;
  bool held = false;
  for (const ObjectState& o : m.objects) {
    NetworkObject* object = FindObject(o.object);
    if (!object) {
      if (!absent_.count(o.object)) unplaced = true;  // its spawn is still on the way
      continue;
    }
    if (!object->IsValid()) continue;
    if (object->HasStateAuthority()) {
      // The server sends an object's blocks only to peers that do not hold
      // it: the notice that this peer's authority has gone is still on the
      // reliable channel. Acknowledged now, these words would never come
      // again, and a block that changes no more (the ball's possessor) would
      // stay as this peer last wrote it.
      held = true;
      continue;
    }
    for (const StateBlock& b : o.blocks) {
      // A block that does not exist here or has another size is skipped before Behaviours() is
      // indexed with its number.
      if (b.block >= object->BlockCount() || b.words.size() != object->BlockSize(b.block)) continue;
      if (!link.ShouldApply({o.object, b.block})) continue;
      // At once into the words this peer reads too: the state update would
      // do the same before the next tick.
      object->ReceiveBlock(NetworkObject::RunnerKey{}, b.block, b.words);
      object->Behaviours()[b.block]->StateReceived(o.tick, now);
    }
  }
  // The other blocks of the packet have been applied by now. Withholding the acknowledgement makes
  // the missing ones come again, by which time the spawn or the authority notice should have been
  // handled.
  if (unplaced || held) link.WithholdAck();
}

void NetworkRunner::ApplyReceivedState() {
  // The state update: on objects this peer does not hold, the authority's
  // words replace whatever was written here since.
  for (NetworkObject* o : objects_)
    if (o->IsValid() && !o->HasStateAuthority()) o->ApplyReceived(NetworkObject::RunnerKey{});
}

// Collects the blocks of the objects this peer holds and sends them in one packet of limited size.
// Blocks without words are left out. The snapshots point into the objects' captured words, so the
// packet is built before anything can capture again. It is sent even if this peer holds nothing.
void NetworkRunner::SendState() {
  std::vector<BlockSnapshot> blocks;
  for (NetworkObject* o : objects_) {
    if (!o->IsValid() || !o->HasStateAuthority()) continue;
    for (size_t b = 0; b < o->BlockCount(); ++b)
      if (o->BlockSize(b) != 0) blocks.push_back(o->CaptureBlock(NetworkObject::RunnerKey{}, b, tick_));
  }
  StateMsg packet = client_->Link().BuildPacket(blocks, tick_, netlimits::kMaxStatePacketBytes);
  client_->Send(packet);
}

// Sends the queue in order, turning each SpawnRef into a full message now. For an object spawned
// and despawned within one step the spawn is skipped and only the despawn goes out. Handing over
// to the client is not the end of it: NetworkStep calls the client's Flush afterwards.
void NetworkRunner::FlushOutgoing() {
  if (!client_) return;
  for (Outgoing& out : outgoing_) {
    if (auto* message = std::get_if<Message>(&out)) {
      client_->Send(*message);
      continue;
    }
    const NetworkId id = std::get<SpawnRef>(out).object;
    NetworkObject* o = FindObject(id);
    if (!o || !o->IsValid()) continue;  // gone again before it left; its despawn follows
    SpawnMsg m;
    m.object = id;
    m.templateName = o->TemplateName();
    m.position = o->transform().Position();
    m.rotation = o->transform().Rotation();
    m.stateAuthority = o->StateAuthority().id;
    m.inputAuthority = o->InputAuthority().id;
    m.flags = o->Flags();
    m.layout = o->Layout();
    m.words.assign(o->Words().begin(), o->Words().end());
    m.tick = tick_;
    client_->Send(m);
  }
  outgoing_.clear();
}

// The limit is shared by all callers, so a warning may be swallowed because a different one was
// written less than a second before.
void NetworkRunner::WarnLimited(const std::string& text) {
  // What a hostile peer can cause may not flood the log: one line a second.
  const double now = world().time().time;
  if (now - lastWarning_ < 1.0) return;
  lastWarning_ = now;
  world().log().Warning(text);
}

// The clock counts ticks, not seconds, with the part of a tick already accumulated as its
// fraction. At tick 100 with 0.005 s accumulated and 60 ticks a second it reads 100.3.
double NetworkRunner::LocalTime() const { return static_cast<double>(tick_) + accumulator_ * tickRate_; }

uint64_t NetworkRunner::BytesSent() const { return client_ ? client_->Stats().wireBytesSent : 0; }
uint64_t NetworkRunner::BytesReceived() const { return client_ ? client_->Stats().wireBytesReceived : 0; }

// ---------------------------------------------------------------- the step

void NetworkRunner::NetworkStep(float frameDeltaTime) {
  // Receive may accept the join and change the phase to Running; the step then falls through and
  // can tick in this same frame. Otherwise the client is still flushed, so that the join request
  // gets on its way.
  if (phase_ == Phase::Starting) {
    Receive();
    if (client_ && client_->GetPhase() == SessionClient::Phase::Closed && phase_ == Phase::Starting)
      FinishStart(false, client_->Failure(), "the connection to the server ended");
    if (phase_ != Phase::Running) {
      FlushOutgoing();
      if (client_) client_->Flush();
      return;
    }
  } else if (phase_ == Phase::Running && client_) {
    Receive();
    if (client_ && client_->GetPhase() == SessionClient::Phase::Closed) {
      // A timeout keeps its own reason; every other cause of a closed connection is reported as
      // DisconnectedByServer.
      const ShutdownReason why = client_->Failure() == ShutdownReason::ConnectionTimeout
                                     ? ShutdownReason::ConnectionTimeout
                                     : ShutdownReason::DisconnectedByServer;
      world().log().Warning(std::string("NetworkRunner: the connection to the server was lost (") +
                            std::string(ToString(why)) + ")");
      TearDown(why);
      return;
    }
  }
  if (phase_ != Phase::Running) return;

  // This precedes the ticks so that they start from the authority's words and not from what local
  // code wrote to them in the last frame.
  ApplyReceivedState();

  // Time is spent in whole ticks and the rest is carried over: at 50 ticks a second a frame of
  // 0.05 s runs two ticks of 0.02 s and keeps 0.01 s. The small tolerance lets a tick run that
  // rounding has left a hair short.
  const double dt = 1.0 / tickRate_;
  accumulator_ += frameDeltaTime;
  int ticks = 0;
  while (accumulator_ + 1e-7 >= dt && ticks < kMaxTicksPerStep && phase_ == Phase::Running) {
    accumulator_ -= dt;
    ++ticks;
    ++tick_;
    // The list is copied anew for each tick, so an object spawned in one tick is simulated from
    // the next. One despawned on the way is passed over by the validity tests.
    stepObjects_.assign(objects_.begin(), objects_.end());
    for (NetworkObject* o : stepObjects_) {
      if (!o->IsValid()) continue;
      // The authority is read once per object, so if one behaviour gives it up, the object's other
      // behaviours still finish this tick.
      const bool authority = o->HasStateAuthority();
      stepBehaviours_.assign(o->Behaviours().begin(), o->Behaviours().end());
      for (NetworkBehaviour* b : stepBehaviours_) {
        if (!o->IsValid()) break;
        if ((authority || b->TicksOnAllPeers()) && b->IsActiveAndEnabled()) b->FixedUpdateNetwork();
      }
    }
    // AfterTick has a pass of its own so that synchronisers record the results of the whole tick,
    // including what later objects did to earlier ones. The fresh copy also takes in objects
    // spawned during the tick.
    stepObjects_.assign(objects_.begin(), objects_.end());
    for (NetworkObject* o : stepObjects_) {
      if (!o->IsValid() || !o->HasStateAuthority()) continue;
      stepBehaviours_.assign(o->Behaviours().begin(), o->Behaviours().end());
      for (NetworkBehaviour* b : stepBehaviours_)
        if (o->IsValid() && b->IsActiveAndEnabled()) b->AfterTick();
    }
  }
  if (ticks == kMaxTicksPerStep && accumulator_ > dt) accumulator_ = 0.0;  // drop what a stall cannot catch up
  // The tolerance above can leave a tiny negative rest, which would otherwise turn LocalTime back
  // behind the current tick.
  if (accumulator_ < 0.0) accumulator_ = 0.0;

  // There is no client in single-player mode, nor after game code has shut the session down during
  // a tick.
  if (!client_) {
    outgoing_.clear();
    return;
  }
  FlushOutgoing();
  // On the first tick of each send interval, so every peer sends at the same rate.
  bool sendDue = false;
  // Looks at each tick run in this step: after three ticks ending at 10, with an interval of 4, it
  // tests 10, 9 and 8, and 8 makes a send due. Several hits still give one packet, and a step
  // without ticks sends no state.
  for (int i = 0; i < ticks; ++i) sendDue |= (tick_ - static_cast<uint32_t>(i)) % static_cast<uint32_t>(stateSendInterval_) == 0;
  if (sendDue) SendState();
  client_->Flush();
}

void NetworkRunner::RenderStep(float /*frameDeltaTime*/) {
  if (phase_ != Phase::Running) return;
  const double now = LocalTime();
  // BeforeRender runs on all objects before anything else in the frame, so synchronised positions
  // are in place when the change callbacks and Render read them.
  stepObjects_.assign(objects_.begin(), objects_.end());
  for (NetworkObject* o : stepObjects_)
    if (o->IsValid())
      for (NetworkBehaviour* b : o->Behaviours())
        if (b->IsActiveAndEnabled()) b->BeforeRender(now);

  // Change callbacks: a property whose words differ from the last frame's.
  // The properties stay alive to the end of the step: the world destroys
  // objects only after it.
  changedProperties_.clear();
  for (NetworkObject* o : stepObjects_) {
    if (!o->IsValid()) continue;
    for (NetworkBehaviour* b : o->Behaviours()) {
      // A behaviour without a matching baseline takes its present words as one, so this frame
      // reports no change for it.
      if (b->renderedWords_.size() != b->words_.size()) b->renderedWords_.assign(b->words_.begin(), b->words_.end());
      for (NetworkedProperty* p : b->properties_) {
        if (!p->ChangeCallback()) continue;
        const auto first = static_cast<size_t>(p->FirstWord());
        const auto count = static_cast<size_t>(p->WordCount());
        if (!std::equal(b->words_.begin() + first, b->words_.begin() + first + count, b->renderedWords_.begin() + first))
          changedProperties_.push_back(p);
      }
      std::copy(b->words_.begin(), b->words_.end(), b->renderedWords_.begin());
    }
  }
  for (const NetworkedProperty* p : changedProperties_) p->ChangeCallback()();

  // The callbacks may have spawned or despawned objects, so the list is taken again; an object
  // spawned by one is rendered in this same frame.
  stepObjects_.assign(objects_.begin(), objects_.end());
  for (NetworkObject* o : stepObjects_) {
    if (!o->IsValid()) continue;
    stepBehaviours_.assign(o->Behaviours().begin(), o->Behaviours().end());
    for (NetworkBehaviour* b : stepBehaviours_)
      if (o->IsValid() && b->IsActiveAndEnabled()) b->Render();
  }
}

}  // namespace soccer
