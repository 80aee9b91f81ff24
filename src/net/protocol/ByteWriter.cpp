/*
 * Puts integers, floats, text and raw bytes at the end of whichever vector buffer() picks, the
 * caller's or the writer's own, low byte first. Floats go out as their bit pattern, and 64-bit
 * values as two U32 calls, low half first. The Patch methods append nothing and overwrite bytes
 * already written.
 */
#include "net/protocol/ByteWriter.h"

#include <bit>
#include <cstring>

#include "engine/core/Utf8.h"

namespace soccer {

// One insert per value rather than a push_back per byte: state packets are
// mostly words, and each push_back checks the capacity again.
void ByteWriter::U16(uint16_t v) {
  const uint8_t bytes[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
  auto& b = buffer();
  b.insert(b.end(), bytes, bytes + 2);
}

void ByteWriter::U32(uint32_t v) {
  const uint8_t bytes[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                            static_cast<uint8_t>(v >> 24)};
  auto& b = buffer();
  b.insert(b.end(), bytes, bytes + 4);
}

void ByteWriter::U64(uint64_t v) {
  U32(static_cast<uint32_t>(v));
  U32(static_cast<uint32_t>(v >> 32));
}

void ByteWriter::F32(float v) { U32(std::bit_cast<uint32_t>(v)); }
void ByteWriter::F64(double v) { U64(std::bit_cast<uint64_t>(v)); }

void ByteWriter::String8(std::string_view text) {
  // The length written next is that of the cut text, at most 255, so it fits its byte.
  const std::string_view cut = Utf8::Truncate(text, 255);
  U8(static_cast<uint8_t>(cut.size()));
  auto& b = buffer();
  b.insert(b.end(), cut.begin(), cut.end());
}

void ByteWriter::String16(std::string_view text) {
  const std::string_view cut = Utf8::Truncate(text, 65535);
  U16(static_cast<uint16_t>(cut.size()));
  auto& b = buffer();
  b.insert(b.end(), cut.begin(), cut.end());
}

void ByteWriter::Bytes(std::span<const uint8_t> bytes) {
  auto& b = buffer();
  b.insert(b.end(), bytes.begin(), bytes.end());
}

void ByteWriter::PatchU16(size_t at, uint16_t v) {
  auto& b = buffer();
  // Indexing is unchecked: at and at + 1 must both lie within what was already written.
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

void ByteWriter::PatchU8(size_t at, uint8_t v) { buffer()[at] = v; }

}  // namespace soccer
