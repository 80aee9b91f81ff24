#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace soccer {

// Reads what ByteWriter wrote. Every read checks the bytes left; the first
// read past the end, or a value out of its allowed range, puts the reader in
// the failed state, after which every read returns zero. A decoder reads a
// whole message and then asks Ok() once, so it needs no check per field.
class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  uint8_t U8();
  bool Bool();  // only 0 and 1 are booleans
  uint16_t U16();
  uint32_t U32();
  uint64_t U64();
  int16_t I16() { return static_cast<int16_t>(U16()); }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  // Refuses NaN and infinities: no float from outside may carry them into
  // physics or interpolation.
  float F32();
  double F64();
  // Text of at most maxBytes bytes that must be valid UTF-8 without control
  // characters other than newline.
  std::string String8(size_t maxBytes);
  std::string String16(size_t maxBytes);
  std::span<const uint8_t> Bytes(size_t count);
  // A count that must not exceed max.
  size_t Count8(size_t max);
  size_t Count16(size_t max);
  void Fail() { ok_ = false; }

  bool Ok() const { return ok_; }
  size_t Remaining() const { return ok_ ? bytes_.size() - pos_ : 0; }
  // Ok and every byte consumed: a message with trailing bytes is malformed.
  bool Done() const { return ok_ && pos_ == bytes_.size(); }

 private:
  bool Need(size_t n);
  std::string Text(size_t length, size_t maxBytes);

  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace soccer
