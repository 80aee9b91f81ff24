#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "net/PlayerRef.h"
#include "net/protocol/Messages.h"
#include "net/protocol/NetworkId.h"
#include "net/replication/StateLink.h"

namespace soccer {

class NetworkBehaviour;
class NetworkRunner;

// Marks a GameObject as networked: the same object, under the same id, on
// every peer of a session. It has one state authority (the peer whose
// writes to its networked words count and whose tick simulates it) and one
// input authority (the player it belongs to), and holds the words of every
// network behaviour on it and its children, one block per behaviour.
//
// Scene objects are built by the scene on every peer and carry a stable
// sceneId; spawned objects are made from a template by Runner.Spawn.
class NetworkObject : public Component {
 public:
  // --- set by the scene builder or the template ---
  uint32_t sceneId = 0;  // 1 … 65535 for a scene object; 0 for a template
  // Others may take the state authority with a request (the ball does).
  bool allowStateAuthorityOverride = true;
  // The state authority follows the master client (the match controller).
  bool isMasterClientObject = false;

  NetworkId Id() const { return id_; }
  // Spawned on a running runner (and not yet despawned).
  bool IsValid() const { return runner_ != nullptr && spawned_; }
  bool IsSceneObject() const { return sceneId != 0; }
  NetworkRunner* Runner() const { return runner_; }
  PlayerRef StateAuthority() const { return stateAuthority_; }
  PlayerRef InputAuthority() const { return inputAuthority_; }
  bool HasStateAuthority() const;
  bool HasInputAuthority() const;
  // Asks for this peer to become the state authority; granted in arrival
  // order by the server, seen in StateAuthorityChanged. Immediate in
  // single-player mode.
  void RequestStateAuthority();
  const std::string& TemplateName() const { return templateName_; }
  const std::vector<NetworkBehaviour*>& Behaviours() const { return behaviours_; }
  uint8_t Flags() const;
  // One block of words per behaviour, in Behaviours() order.
  ObjectLayout Layout() const;
  size_t BlockCount() const { return blockSizes_.size(); }
  size_t BlockSize(size_t block) const { return blockSizes_[block]; }
  // What this peer's code reads and writes, every block after the other.
  std::span<const uint32_t> Words() const { return words_; }

  // --- the runner's side: only NetworkRunner can make the key ---
  class RunnerKey {
    friend class NetworkRunner;
    RunnerKey() = default;
  };
  // Finds the behaviours and sizes the words; false (with the reason) when
  // the object cannot be networked.
  bool Prepare(RunnerKey, std::string& error);
  void SetTemplateName(RunnerKey, std::string name) { templateName_ = std::move(name); }
  // The words it arrives with (from the server, before Attach); false,
  // keeping its own, when they are not as many.
  bool LoadWords(RunnerKey, std::span<const uint32_t> words);
  // Spawned under `id`: the behaviours get their blocks, and the words as
  // they are now count as received and as sent, at `tick`.
  void Attach(RunnerKey, NetworkRunner& runner, NetworkId id, PlayerRef stateAuthority, PlayerRef inputAuthority,
              uint32_t tick);
  void Detach(RunnerKey);
  // Whether this peer held the state authority before a move, and holds it after.
  struct AuthorityMove {
    bool wasLocal = false;
    bool isLocal = false;
  };
  AuthorityMove MoveStateAuthority(RunnerKey, PlayerRef to);
  // New words of one block from the state authority: into the received copy
  // and into the words this peer reads. False when no such block takes them.
  bool ReceiveBlock(RunnerKey, size_t block, std::span<const uint32_t> words);
  // The state update: the authority's words replace whatever was written here.
  void ApplyReceived(RunnerKey);
  // One block as it goes out: a new version (stamped `tick`) when its words
  // changed since the last capture, else the last one again.
  BlockSnapshot CaptureBlock(RunnerKey, size_t block, uint32_t tick);

 protected:
  void OnDestroy() override;

 private:
  std::span<uint32_t> BlockWords(size_t block);

  NetworkRunner* runner_ = nullptr;
  NetworkId id_ = kNoNetworkId;
  bool spawned_ = false;
  PlayerRef stateAuthority_;
  PlayerRef inputAuthority_;
  std::string templateName_;
  std::vector<NetworkBehaviour*> behaviours_;
  std::vector<size_t> blockOffsets_;  // first word of each behaviour's block
  std::vector<size_t> blockSizes_;
  std::vector<uint32_t> words_;       // what this peer's code reads and writes
  std::vector<uint32_t> received_;    // newest words from the state authority
  // Sending side (while this peer holds the state authority).
  std::vector<uint32_t> captured_;    // words as of the last version bump
  std::vector<uint32_t> blockVersions_;
  std::vector<uint32_t> blockTicks_;
};

}  // namespace soccer
