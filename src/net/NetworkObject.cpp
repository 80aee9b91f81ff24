/*
 * Keeps an object's networked words in parallel buffers with one layout: words_ for game code,
 * received_ for the authority's newest words and captured_ for what was last versioned for
 * sending. Prepare sizes them, LoadWords may fill them, and Attach hands each behaviour a span
 * into words_, so that buffer must not be resized until Detach. ReceiveBlock and ApplyReceived
 * serve peers without the state authority; CaptureBlock serves the peer that has it.
 */
#include "net/NetworkObject.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "net/NetworkBehaviour.h"
#include "net/NetworkRunner.h"
#include "net/NetworkedProperty.h"
#include "net/protocol/Limits.h"

namespace soccer {

// The IsRealPlayer test keeps an object without an authority from matching a runner whose local
// player is not set either.
bool NetworkObject::HasStateAuthority() const {
  return runner_ && spawned_ && stateAuthority_.IsRealPlayer() && stateAuthority_ == runner_->LocalPlayer();
}

bool NetworkObject::HasInputAuthority() const {
  return runner_ && spawned_ && inputAuthority_.IsRealPlayer() && inputAuthority_ == runner_->LocalPlayer();
}

void NetworkObject::RequestStateAuthority() {
  if (runner_) runner_->RequestStateAuthority(*this);
}

uint8_t NetworkObject::Flags() const {
  uint8_t f = 0;
  if (allowStateAuthorityOverride) f |= objectflags::kAllowStateAuthorityOverride;
  if (isMasterClientObject) f |= objectflags::kMasterClientObject;
  return f;
}

// Detach clears runner_, so an object that was despawned first does not report its destruction
// again.
void NetworkObject::OnDestroy() {
  if (runner_) runner_->OnObjectDestroyed(*this);
}

bool NetworkObject::Prepare(RunnerKey, std::string& error) {
  behaviours_.clear();
  for (NetworkBehaviour* b : gameObject().GetComponentsInChildren<NetworkBehaviour>(true)) {
    // A behaviour under a nested network object belongs to that one.
    if (b->gameObject().GetComponentInParent<NetworkObject>() != this) continue;
    behaviours_.push_back(b);
  }
  if (behaviours_.size() > netlimits::kMaxBlocksPerObject) {
    error = "has " + std::to_string(behaviours_.size()) + " network behaviours; at most " +
            std::to_string(netlimits::kMaxBlocksPerObject) + " are allowed";
    return false;
  }
  blockOffsets_.clear();
  blockSizes_.clear();
  size_t total = 0;
  // Blocks are laid end to end: counts of 3, 0 and 5 give offsets 0, 3 and 3 and a total of 8. A
  // behaviour without words still gets a block, so block index and behaviour index stay equal.
  for (NetworkBehaviour* b : behaviours_) {
    const int count = b->NetworkedWordCount();
    if (count < 0 || static_cast<size_t>(count) > netlimits::kMaxWordsPerBlock) {
      error = b->TypeName() + " declares " + std::to_string(count) + " networked words; at most " +
              std::to_string(netlimits::kMaxWordsPerBlock) + " are allowed";
      return false;
    }
    if (!CheckNetworkedLayout(b->TypeName(), count, b->Properties(), error)) return false;
    if (b->Rpcs().size() > static_cast<size_t>(netlimits::kMaxRpcsPerBehaviour)) {
      error = b->TypeName() + " has more than " + std::to_string(netlimits::kMaxRpcsPerBehaviour) + " RPCs";
      return false;
    }
    blockOffsets_.push_back(total);
    blockSizes_.push_back(static_cast<size_t>(count));
    total += static_cast<size_t>(count);
  }
  if (total > netlimits::kMaxWordsPerObject) {
    error = "has " + std::to_string(total) + " networked words; at most " +
            std::to_string(netlimits::kMaxWordsPerObject) + " are allowed";
    return false;
  }
  words_.assign(total, 0);
  received_.assign(total, 0);
  captured_.assign(total, 0);
  blockVersions_.assign(behaviours_.size(), 0);
  blockTicks_.assign(behaviours_.size(), 0);
  return true;
}

ObjectLayout NetworkObject::Layout() const {
  ObjectLayout layout;
  for (size_t n : blockSizes_) layout.blockWords.push_back(static_cast<uint8_t>(n));
  return layout;
}

// A count that differs copies nothing, so the words are never left half loaded.
bool NetworkObject::LoadWords(RunnerKey, std::span<const uint32_t> words) {
  if (words.size() != words_.size()) return false;
  std::copy(words.begin(), words.end(), words_.begin());
  return true;
}

void NetworkObject::Attach(RunnerKey, NetworkRunner& runner, NetworkId id, PlayerRef stateAuthority,
                           PlayerRef inputAuthority, uint32_t tick) {
  runner_ = &runner;
  id_ = id;
  for (size_t i = 0; i < behaviours_.size(); ++i) {
    NetworkBehaviour* b = behaviours_[i];
    b->object_ = this;
    b->index_ = static_cast<int>(i);
    b->words_ = BlockWords(i);
  }
  stateAuthority_ = stateAuthority;
  inputAuthority_ = inputAuthority;
  spawned_ = true;
  // Without this copy the first ApplyReceived would overwrite the starting words with the zeros
  // left by Prepare.
  received_ = words_;
  captured_ = words_;
  std::fill(blockVersions_.begin(), blockVersions_.end(), 0);
  std::fill(blockTicks_.begin(), blockTicks_.end(), tick);
}

// The id and both authorities are lost here, so a caller that still needs them must read them
// first, as DespawnLocal does with the id.
void NetworkObject::Detach(RunnerKey) {
  for (NetworkBehaviour* b : behaviours_) {
    b->words_ = {};
    b->renderedWords_.clear();
  }
  spawned_ = false;
  runner_ = nullptr;
  id_ = kNoNetworkId;
  stateAuthority_ = PlayerRef::None();
  inputAuthority_ = PlayerRef::None();
}

NetworkObject::AuthorityMove NetworkObject::MoveStateAuthority(RunnerKey, PlayerRef to) {
  AuthorityMove move;
  move.wasLocal = HasStateAuthority();
  stateAuthority_ = to;
  move.isLocal = HasStateAuthority();
  // Until the new authority's words arrive, the state update keeps ours.
  if (move.wasLocal && !move.isLocal) received_ = words_;
  // On gaining the authority the present words become the sending baseline, so only later changes
  // raise a block's version.
  if (move.isLocal) captured_ = words_;
  return move;
}

// Both copies are written: words_ so that game code reads the news at once, received_ so that the
// next ApplyReceived does not bring the old words back.
bool NetworkObject::ReceiveBlock(RunnerKey, size_t block, std::span<const uint32_t> words) {
  if (block >= blockSizes_.size() || words.size() != blockSizes_[block]) return false;
  const auto off = static_cast<std::ptrdiff_t>(blockOffsets_[block]);
  std::copy(words.begin(), words.end(), received_.begin() + off);
  std::copy(words.begin(), words.end(), words_.begin() + off);
  return true;
}

void NetworkObject::ApplyReceived(RunnerKey) { std::copy(received_.begin(), received_.end(), words_.begin()); }

// If a word changes before the capture at tick 120, version 3 becomes 4 with tick 120; a capture
// at tick 123 with the same words gives version 4 and tick 120 again. The returned span points
// into captured_, so it must be used before this block is captured again.
BlockSnapshot NetworkObject::CaptureBlock(RunnerKey, size_t block, uint32_t tick) {
  const size_t size = blockSizes_[block];
  const auto off = static_cast<std::ptrdiff_t>(blockOffsets_[block]);
  const auto first = words_.begin() + off;
  if (!std::equal(first, first + static_cast<std::ptrdiff_t>(size), captured_.begin() + off)) {
    std::copy(first, first + static_cast<std::ptrdiff_t>(size), captured_.begin() + off);
    ++blockVersions_[block];
    blockTicks_[block] = tick;
  }
  return {{id_, static_cast<uint8_t>(block)},
          blockVersions_[block],
          blockTicks_[block],
          std::span<const uint32_t>(captured_).subspan(blockOffsets_[block], size)};
}

std::span<uint32_t> NetworkObject::BlockWords(size_t block) {
  return std::span<uint32_t>(words_).subspan(blockOffsets_[block], blockSizes_[block]);
}

}  // namespace soccer
