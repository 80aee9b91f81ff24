#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "net/protocol/Messages.h"

namespace soccer {

// The key of one block of replicated words: one behaviour of one object.
struct BlockKey {
  NetworkId object = 0;
  uint8_t block = 0;
  bool operator==(const BlockKey&) const = default;
};
struct BlockKeyHash {
  size_t operator()(const BlockKey& k) const noexcept { return (static_cast<size_t>(k.object) << 4) ^ k.block; }
};

// A block as its sender has it now. `version` grows whenever the words change.
struct BlockSnapshot {
  BlockKey key;
  uint32_t version = 0;
  uint32_t tick = 0;  // tick of the state authority the words are from
  std::span<const uint32_t> words;
};

// One peer's view of the state traffic with one other peer (a client with
// the server, or the server with one client), in both directions.
//
// Sending: state packets are unreliable, but the receiver must end up with
// the newest words of every block. A block goes in every packet from the
// one after it changed until the peer acknowledges a packet that carried
// its newest version, so each packet that arrives brings the sender's state
// as of its tick for every block, and a receiver never takes one object's
// newer state without the others' that changed before it (the ball leaving
// a footballer's feet arrives no later than the footballer's next steps).
// A block that stops changing stops costing bandwidth once acknowledged.
// Blocks are whole behaviours, so a receiver never mixes words of two
// versions.
//
// Receiving: packets carry a sequence number; acks travel back in the
// header of every packet (the newest sequence seen, and a bit field whose
// bit i says that packet ack − i arrived and was taken). Blocks are applied
// only when their packet is newer than the last packet that brought the
// same block, so a late or duplicated packet never rolls a block back.
class StateLink {
 public:
  // --- receiving ---
  // Call for every state packet that arrives, before applying its blocks.
  // Takes in its acks of what we sent; false for a packet that is a
  // duplicate or too old to judge, whose blocks must be ignored.
  bool OnReceived(const StateMsg& packet);
  // Leaves the packet last accepted unacknowledged, so its sender sends its
  // blocks again: for a packet that names an object the receiver cannot
  // place yet (its spawn is still on the reliable channel).
  void WithholdAck();
  // Whether a block of the packet last accepted by OnReceived is newer
  // than what was applied of it before; records it when so.
  bool ShouldApply(const BlockKey& key);

  // --- sending ---
  // Builds the next packet from the blocks the peer should have, choosing
  // those that changed or are due for a resend, oldest need first, up to
  // budget bytes. Blocks of one object must be adjacent in `blocks`.
  StateMsg BuildPacket(std::span<const BlockSnapshot> blocks, uint32_t tick, size_t budgetBytes);
  // The same into `out`, whose vectors are reused: a sender that keeps one
  // packet between calls allocates nothing once its packets have their size.
  void BuildPacket(std::span<const BlockSnapshot> blocks, uint32_t tick, size_t budgetBytes, StateMsg& out);
  // The peer no longer has the object (despawned, authority moved): forget
  // what was sent of it, so it starts from scratch if it comes back.
  void ForgetObject(NetworkId object);
  // Forgets everything that was sent and received (a new session).
  void Reset();

  // True when every block last offered to BuildPacket has reached the peer.
  bool AllAcked() const;
  uint64_t PacketsBuilt() const { return nextSeq_; }
  uint64_t BlocksSent() const { return blocksSent_; }

 private:
  static constexpr size_t kHistory = 256;

  // Sequence numbers are counted in 64 bits here and cut to 16 on the wire,
  // so a block untouched for minutes is never mistaken for an old one.
  struct SentBlock {
    uint32_t version = 0;
    uint64_t seq = 0;
    bool acked = false;
  };
  // Entries of sent_ are held by pointer here and in the hints below:
  // nodes of an unordered_map stay put as others are added, and only
  // ForgetObject and Reset remove any (they clear what points at them).
  struct SentRecord {
    BlockKey key;
    uint32_t version = 0;
    SentBlock* sent = nullptr;
  };
  struct SentPacket {
    uint64_t seq = 0;
    bool valid = false;
    std::vector<SentRecord> blocks;
  };

  void OnAcked(uint16_t seq);

  // Working space of BuildPacket, kept between calls so building a packet
  // allocates only the packet.
  struct Need {
    size_t index;
    int urgency;  // packets since last send; changed blocks rank above all
    SentBlock* sent;  // what was sent of it before; null for a block never sent
  };
  std::vector<Need> needs_;
  std::vector<Need> chosen_;
  std::vector<NetworkId> objectsSeen_;
  // By index in the blocks of the last BuildPacket: the entry of sent_ for
  // that key. Senders offer the same blocks in the same order packet after
  // packet, so most lookups are a compare.
  std::vector<BlockKey> hintKeys_;
  std::vector<SentBlock*> hints_;

  // Sending side.
  uint64_t nextSeq_ = 0;
  std::unordered_map<BlockKey, SentBlock, BlockKeyHash> sent_;
  std::array<SentPacket, kHistory> history_{};
  uint64_t blocksSent_ = 0;
  bool allAcked_ = true;

  // Receiving side.
  bool receivedAny_ = false;
  uint64_t newestReceived_ = 0;  // extended to 64 bits
  uint32_t receivedBits_ = 0;    // bit i: newestReceived_ - i arrived and was taken
  uint64_t current_ = 0;         // the packet last accepted
  // The acks of our packets already taken in: the newest ack header heard
  // and its bits, merged with those of earlier headers.
  bool acksHeard_ = false;
  uint16_t ackHeard_ = 0;
  uint32_t ackBitsHeard_ = 0;
  std::unordered_map<BlockKey, uint64_t, BlockKeyHash> applied_;
};

// Sequence numbers wrap at 65536; a is newer than b when it is ahead by less
// than half the range.
constexpr bool SequenceNewer(uint16_t a, uint16_t b) {
  return a != b && static_cast<uint16_t>(a - b) < 0x8000;
}

}  // namespace soccer
