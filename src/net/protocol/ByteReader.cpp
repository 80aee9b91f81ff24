/*
 * Decodes little-endian values, text and counts from a byte span. Reads pass through Need, which
 * checks the remaining length before pos_ moves. The first failure clears ok_ for good, and later
 * reads give zero or empty values, so a caller can read a whole message and check once at the end.
 */
#include "net/protocol/ByteReader.h"

#include <bit>
#include <cmath>

#include "engine/core/Utf8.h"

namespace soccer {

bool ByteReader::Need(size_t n) {
  // Subtracting from the size, rather than adding n to pos_, can't overflow for a huge n.
  if (!ok_ || bytes_.size() - pos_ < n) {
    ok_ = false;
    return false;
  }
  return true;
}

uint8_t ByteReader::U8() {
  if (!Need(1)) return 0;
  return bytes_[pos_++];
}

bool ByteReader::Bool() {
  const uint8_t v = U8();
  if (v > 1) ok_ = false;
  return ok_ && v == 1;
}

uint16_t ByteReader::U16() {
  if (!Need(2)) return 0;
  // The low byte comes first: 0x34 0x12 reads as 0x1234.
  const uint16_t v = static_cast<uint16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
  pos_ += 2;
  return v;
}

uint32_t ByteReader::U32() {
  if (!Need(4)) return 0;
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(bytes_[pos_ + i]) << (8 * i);
  pos_ += 4;
  return v;
}

uint64_t ByteReader::U64() {
  if (!Need(8)) return 0;
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(bytes_[pos_ + i]) << (8 * i);
  pos_ += 8;
  return v;
}

float ByteReader::F32() {
  const float v = std::bit_cast<float>(U32());
  // NaN and infinity fail the read, so they never reach game arithmetic.
  if (!std::isfinite(v)) {
    ok_ = false;
    return 0.0f;
  }
  return ok_ ? v : 0.0f;
}

double ByteReader::F64() {
  const double v = std::bit_cast<double>(U64());
  if (!std::isfinite(v)) {
    ok_ = false;
    return 0.0;
  }
  return ok_ ? v : 0.0;
}

// The length is held against maxBytes before anything is copied. Control characters other than
// newline are refused, tab and carriage return included.
std::string ByteReader::Text(size_t length, size_t maxBytes) {
  if (length > maxBytes) {
    ok_ = false;
    return {};
  }
  if (!Need(length)) return {};
  std::string text(reinterpret_cast<const char*>(bytes_.data() + pos_), length);
  pos_ += length;
  if (!Utf8::IsValid(text)) {
    ok_ = false;
    return {};
  }
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if ((u < 0x20 && u != '\n') || u == 0x7F) {
      ok_ = false;
      return {};
    }
  }
  return text;
}

std::string ByteReader::String8(size_t maxBytes) {
  const size_t length = U8();
  return Text(length, maxBytes);
}

std::string ByteReader::String16(size_t maxBytes) {
  const size_t length = U16();
  return Text(length, maxBytes);
}

// Returns a view into the input, not a copy, so it is valid only while that buffer lives.
std::span<const uint8_t> ByteReader::Bytes(size_t count) {
  if (!Need(count)) return {};
  auto out = bytes_.subspan(pos_, count);
  pos_ += count;
  return out;
}

// Too large a count gives 0 rather than max, so a loop over the result doesn't run on bad input.
size_t ByteReader::Count8(size_t max) {
  const size_t n = U8();
  if (n > max) ok_ = false;
  return ok_ ? n : 0;
}

size_t ByteReader::Count16(size_t max) {
  const size_t n = U16();
  if (n > max) ok_ = false;
  return ok_ ? n : 0;
}

}  // namespace soccer
