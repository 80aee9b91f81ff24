#include "net/replication/StateLink.h"

#include <algorithm>
#include <bit>

#include "net/protocol/Limits.h"
#include "net/protocol/MessageCodec.h"

namespace soccer {

bool StateLink::OnReceived(const StateMsg& packet) {
  // Acks of our packets first: they are valid even in a packet too old to apply.
  // Each packet repeats the 32 acks before it; only those this header is the
  // first to bring are looked up (taking an ack twice changes nothing).
  uint32_t fresh = packet.ackBits;
  if (acksHeard_) {
    const uint16_t ahead = static_cast<uint16_t>(packet.ack - ackHeard_);
    if (ahead == 0) {
      fresh &= ~ackBitsHeard_;
      ackBitsHeard_ |= packet.ackBits;
    } else if (ahead < 0x8000) {
      const uint32_t shifted = ahead >= 32 ? 0u : ackBitsHeard_ << ahead;
      fresh &= ~shifted;
      ackBitsHeard_ = shifted | packet.ackBits;
      ackHeard_ = packet.ack;
    }  // an older header: all of its acks are looked up, and it is not recorded
  } else {
    acksHeard_ = true;
    ackHeard_ = packet.ack;
    ackBitsHeard_ = packet.ackBits;
  }
  for (uint32_t bits = fresh; bits != 0; bits &= bits - 1)
    OnAcked(static_cast<uint16_t>(packet.ack - std::countr_zero(bits)));

  if (!receivedAny_) {
    receivedAny_ = true;
    newestReceived_ = packet.seq;
    receivedBits_ = 1;
    current_ = newestReceived_;
    return true;
  }
  const uint16_t newest16 = static_cast<uint16_t>(newestReceived_);
  if (SequenceNewer(packet.seq, newest16)) {
    const uint32_t shift = static_cast<uint16_t>(packet.seq - newest16);
    receivedBits_ = (shift >= 32 ? 0u : receivedBits_ << shift) | 1u;
    newestReceived_ += shift;
    current_ = newestReceived_;
    return true;
  }
  const uint32_t behind = static_cast<uint16_t>(newest16 - packet.seq);
  if (behind >= 32 || behind > newestReceived_) return false;  // too old to judge
  const uint32_t bit = 1u << behind;
  if (receivedBits_ & bit) return false;  // a duplicate
  receivedBits_ |= bit;
  current_ = newestReceived_ - behind;
  return true;
}

void StateLink::WithholdAck() {
  if (!receivedAny_ || current_ > newestReceived_ || newestReceived_ - current_ >= 32) return;
  receivedBits_ &= ~(1u << (newestReceived_ - current_));
}

bool StateLink::ShouldApply(const BlockKey& key) {
  auto [it, inserted] = applied_.try_emplace(key, current_);
  if (inserted) return true;
  if (current_ <= it->second) return false;
  it->second = current_;
  return true;
}

void StateLink::OnAcked(uint16_t seq16) {
  // Only the last kHistory packets can be acked; anything else is stale or forged.
  const uint64_t back = static_cast<uint16_t>(static_cast<uint16_t>(nextSeq_) - seq16);
  if (back == 0 || back > kHistory || back > nextSeq_) return;
  const uint64_t seq = nextSeq_ - back;
  SentPacket& p = history_[seq % kHistory];
  if (!p.valid || p.seq != seq) return;
  for (const SentRecord& r : p.blocks)
    if (r.sent->version == r.version) r.sent->acked = true;
  p.valid = false;
  p.blocks.clear();
}

StateMsg StateLink::BuildPacket(std::span<const BlockSnapshot> blocks, uint32_t tick, size_t budgetBytes) {
  StateMsg msg;
  BuildPacket(blocks, tick, budgetBytes, msg);
  return msg;
}

void StateLink::BuildPacket(std::span<const BlockSnapshot> blocks, uint32_t tick, size_t budgetBytes, StateMsg& msg) {
  const uint64_t seq = nextSeq_++;
  msg.seq = static_cast<uint16_t>(seq);
  msg.ack = static_cast<uint16_t>(newestReceived_);
  msg.ackBits = receivedAny_ ? receivedBits_ : 0;  // bit 0: msg.ack itself
  msg.tick = tick;

  SentPacket& record = history_[seq % kHistory];
  record.seq = seq;
  record.valid = true;
  record.blocks.clear();

  // Which blocks need sending, and how badly: a changed block first, then
  // the unacknowledged one whose last send is oldest.
  std::vector<Need>& needs = needs_;
  needs.clear();
  allAcked_ = true;
  if (hintKeys_.size() < blocks.size()) {
    hintKeys_.resize(blocks.size());
    hints_.resize(blocks.size(), nullptr);
  }
  for (size_t i = 0; i < blocks.size(); ++i) {
    const BlockSnapshot& b = blocks[i];
    SentBlock* sent = hints_[i] && hintKeys_[i] == b.key ? hints_[i] : nullptr;
    if (!sent) {
      auto it = sent_.find(b.key);
      sent = it == sent_.end() ? nullptr : &it->second;
      hintKeys_[i] = b.key;
      hints_[i] = sent;
    }
    if (!sent || sent->version != b.version) {
      // Changed: above every resend, and the longer unsent the sooner, so
      // a tight budget starves no block.
      const uint64_t waited = !sent ? (1u << 19) : std::min<uint64_t>(seq - sent->seq, 1u << 19);
      needs.push_back({i, static_cast<int>((1u << 20) + waited), sent});
      allAcked_ = false;
      continue;
    }
    if (sent->acked) continue;
    allAcked_ = false;
    needs.push_back({i, static_cast<int>(std::min<uint64_t>(seq - sent->seq, 1 << 19)), sent});
  }
  // Within one urgency, keep the order of `blocks`, so the blocks of one
  // object stay together as often as possible.
  std::sort(needs.begin(), needs.end(), [](const Need& a, const Need& b) {
    return a.urgency != b.urgency ? a.urgency > b.urgency : a.index < b.index;
  });

  // Take blocks in need order while they fit, then lay them out object by object.
  std::vector<Need>& chosen = chosen_;
  chosen.clear();
  size_t bytes = MessageCodec::kStateHeaderBytes;
  std::vector<NetworkId>& objectsSeen = objectsSeen_;
  objectsSeen.clear();
  for (const Need& n : needs) {
    const BlockSnapshot& b = blocks[n.index];
    const bool newObject = std::find(objectsSeen.begin(), objectsSeen.end(), b.key.object) == objectsSeen.end();
    if (newObject && objectsSeen.size() >= netlimits::kMaxObjectsPerStatePacket) continue;
    const size_t cost = 2 + 4 * b.words.size() + (newObject ? MessageCodec::kObjectHeaderMaxBytes : 0);
    if (bytes + cost > budgetBytes) continue;
    bytes += cost;
    if (newObject) objectsSeen.push_back(b.key.object);
    chosen.push_back(n);
  }
  // Back to the caller's order: objects adjacent.
  std::sort(chosen.begin(), chosen.end(), [](const Need& a, const Need& b) { return a.index < b.index; });

  // Filled in place: entries past those used this time are dropped at the
  // end, the rest keep their vectors' capacity.
  size_t objects = 0;
  ObjectState* obj = nullptr;
  size_t blocksInObj = 0;
  const auto closeObject = [&] {
    if (obj) obj->blocks.resize(blocksInObj);
  };
  for (const Need& n : chosen) {
    const BlockSnapshot& b = blocks[n.index];
    if (!obj || obj->object != b.key.object) {
      // Chosen blocks are in the caller's order, where one object's blocks
      // are adjacent, so an object seen before is not met again.
      closeObject();
      if (objects == msg.objects.size()) msg.objects.emplace_back();
      obj = &msg.objects[objects++];
      obj->object = b.key.object;
      obj->tick = b.tick;
      blocksInObj = 0;
    }
    obj->tick = std::max(obj->tick, b.tick);
    if (blocksInObj == obj->blocks.size()) obj->blocks.emplace_back();
    StateBlock& block = obj->blocks[blocksInObj++];
    block.block = b.key.block;
    block.words.assign(b.words.begin(), b.words.end());
    SentBlock* s = n.sent;
    if (!s) {
      s = &sent_[b.key];
      hints_[n.index] = s;
    }
    s->version = b.version;
    s->seq = seq;
    s->acked = false;
    record.blocks.push_back({b.key, b.version, s});
    ++blocksSent_;
  }
  closeObject();
  msg.objects.resize(objects);
}

void StateLink::ForgetObject(NetworkId object) {
  for (SentPacket& p : history_)
    std::erase_if(p.blocks, [&](const SentRecord& r) { return r.key.object == object; });
  std::fill(hints_.begin(), hints_.end(), nullptr);
  for (auto it = sent_.begin(); it != sent_.end();)
    it = it->first.object == object ? sent_.erase(it) : std::next(it);
  for (auto it = applied_.begin(); it != applied_.end();)
    it = it->first.object == object ? applied_.erase(it) : std::next(it);
}

void StateLink::Reset() {
  // In place: a fresh link's 256 history slots and maps would all be
  // allocated again at every join.
  needs_.clear();
  chosen_.clear();
  objectsSeen_.clear();
  hintKeys_.clear();
  hints_.clear();
  nextSeq_ = 0;
  sent_.clear();
  for (SentPacket& p : history_) {
    p.seq = 0;
    p.valid = false;
    p.blocks.clear();
  }
  blocksSent_ = 0;
  allAcked_ = true;
  receivedAny_ = false;
  newestReceived_ = 0;
  receivedBits_ = 0;
  current_ = 0;
  acksHeard_ = false;
  ackHeard_ = 0;
  ackBitsHeard_ = 0;
  applied_.clear();
}

bool StateLink::AllAcked() const { return allAcked_; }

}  // namespace soccer
