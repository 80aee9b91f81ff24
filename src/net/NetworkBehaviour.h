#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "net/PlayerRef.h"
#include "net/RpcMethod.h"

namespace soccer {

class NetworkObject;
class NetworkRunner;
class NetworkedProperty;

// A component with replicated state and RPCs, on (or under) a GameObject
// that carries a NetworkObject. Each class declares, in three small
// overrides, how many 32-bit words of replicated state it has, its RPC
// table, and whether its tick runs on every peer; its networked properties
// (members made from its NetworkedLayout) name runs of those words.
//
// Lifecycle on top of Component's: Spawned (when its object is spawned on
// this peer), FixedUpdateNetwork (each simulation tick: on the peer holding
// the object's state authority, or on every peer when TicksOnAllPeers),
// Render (each frame, after the ticks and the change callbacks), Despawned.
class NetworkBehaviour : public Component {
 public:
  // --- declarations ---
  virtual int NetworkedWordCount() const { return 0; }
  virtual std::span<const RpcMethod> Rpcs() const { return {}; }
  // The match controller, the goal boxes and the ball's authority handler
  // must act on peers without authority too; most behaviours need not.
  virtual bool TicksOnAllPeers() const { return false; }

  // --- where it lives ---
  NetworkObject* Object() const { return object_; }
  NetworkRunner* Runner() const;
  bool HasStateAuthority() const;
  bool HasInputAuthority() const;
  // The words are there: Spawned has been called and Despawned has not finished.
  bool IsSpawned() const;
  int BehaviourIndex() const { return index_; }

  // The behaviour's words. Throws InvalidOperationError before spawn, naming
  // the property ("Error when accessing GameManager.ScoreRed. ...").
  std::span<uint32_t> NetworkedWords(const char* property);
  const std::vector<NetworkedProperty*>& Properties() const { return properties_; }

  // --- lifecycle ---
  virtual void Spawned() {}
  virtual void Despawned(NetworkRunner& /*runner*/, bool /*hasState*/) {}
  virtual void FixedUpdateNetwork() {}
  virtual void Render() {}
  // The object's state authority moved (to or from this peer, or between others).
  virtual void StateAuthorityChanged() {}
  virtual void PlayerJoined(PlayerRef /*player*/) {}
  virtual void PlayerLeft(PlayerRef /*player*/) {}

 protected:
  // First statement of every RPC method:
  //
  //   void GameManager::RPC_SelectTeam(bool wantsBlue, RpcInfo info) {
  //     if (SendRpc<&GameManager::RPC_SelectTeam>(info, wantsBlue)) return;
  //     ... the body, which runs where the RPC is due ...
  //   }
  //
  // A call from game code is sent to the RPC's targets and SendRpc returns
  // true; when this peer is a target the method runs once more, inside the
  // send and after the message is queued, with info.IsInvokeLocal set. The
  // runner's delivering call makes SendRpc return false, so the body runs.
  template <auto M, class... Args>
  bool SendRpc(const RpcInfo& info, const Args&... args) {
    if (info.delivering_) return false;
    // One of the behaviour's own buffers, a level for each send under way
    // (an RPC body sending another); past them, one of this call's own.
    std::vector<uint8_t> deeper;
    std::vector<uint8_t>& bytes = rpcDepth_ < rpcArgs_.size() ? rpcArgs_[rpcDepth_] : deeper;
    bytes.clear();
    struct Level {
      size_t& depth;
      ~Level() { --depth; }
    } level{++rpcDepth_};
    ByteWriter w(bytes);
    rpcdetail::WriteArgs<M>(w, std::index_sequence_for<Args...>(), args...);
    DispatchRpc(FindRpc(&rpcdetail::Identity<M>::tag), bytes);
    return true;
  }

  // --- for synchronisers (RigidbodySync, CharacterControllerSync) ---
  // On the state authority, after every behaviour's FixedUpdateNetwork of a tick.
  virtual void AfterTick() {}
  // On other peers, when new words for this behaviour arrived, captured at
  // `tick` of the state authority; `localTime` is this peer's tick clock.
  virtual void StateReceived(uint32_t /*tick*/, double /*localTime*/) {}
  // On every peer, before any Render of the frame; `localTime` as above.
  virtual void BeforeRender(double /*localTime*/) {}

 private:
  friend class NetworkObject;
  friend class NetworkRunner;
  friend class NetworkedProperty;

  void RegisterProperty(NetworkedProperty& property) { properties_.push_back(&property); }
  const RpcMethod* FindRpc(const void* id) const;
  // Sends to the targets and runs locally when this peer is one.
  void DispatchRpc(const RpcMethod* method, const std::vector<uint8_t>& args);
  // Runs an RPC that arrived (or is run locally): decodes and calls it.
  bool DeliverRpc(const RpcMethod& method, std::span<const uint8_t> args, PlayerRef source, bool local);
  [[noreturn]] void ThrowNotSpawned(const char* property) const;

  NetworkObject* object_ = nullptr;
  std::span<uint32_t> words_;  // the object's words for this behaviour; empty when not spawned
  std::vector<uint32_t> renderedWords_;  // as of the last Render, for change callbacks
  std::vector<NetworkedProperty*> properties_;
  int index_ = 0;
  // SendRpc's argument bytes, kept so that a send allocates nothing.
  std::array<std::vector<uint8_t>, 3> rpcArgs_;
  size_t rpcDepth_ = 0;
};

}  // namespace soccer
