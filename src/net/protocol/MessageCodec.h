#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "net/protocol/Messages.h"

namespace soccer {

// Turns messages into bytes and back. Decode accepts only what Encode can
// produce: a known type byte, every field within its range (Limits.h), no
// bytes left over. Anything else gives nothing, never an exception, and
// costs at most a pass over the bytes: this is the only code that reads
// bytes from the network.
class MessageCodec {
 public:
  static std::vector<uint8_t> Encode(const Message& message);
  static void Encode(const Message& message, std::vector<uint8_t>& out);
  static std::optional<Message> Decode(std::span<const uint8_t> bytes);
  // The same into `out`; false, with `out` left in an unspecified state,
  // where the other gives nothing. A state packet decoded into a Message
  // that holds one reuses its vectors, so a receiver that keeps one for
  // state packets allocates nothing for most of what it takes in.
  static bool Decode(std::span<const uint8_t> bytes, Message& out);
  static bool IsStatePacket(std::span<const uint8_t> bytes) {
    return !bytes.empty() && static_cast<MessageType>(bytes[0]) == MessageType::State;
  }

  static MessageType TypeOf(const Message& message);
  // State, Ping, Pong and PlayerRtts travel unreliably; the rest reliably.
  static bool IsUnreliable(MessageType type);
  // Bytes one object entry adds to a state packet, for filling packets up to
  // their budget.
  static size_t EncodedSize(const ObjectState& object);
  static constexpr size_t kStateHeaderBytes = 1 + 2 + 2 + 4 + 4 + 1;
  // id, tick offset (and the whole tick when it is far), block count.
  static constexpr size_t kObjectHeaderMaxBytes = 4 + 1 + 4 + 1;
};

}  // namespace soccer
