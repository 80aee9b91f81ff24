#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace soccer {

// Appends little-endian fixed-size values to a byte buffer. The matching
// ByteReader reads them back with every read bounds-checked.
class ByteWriter {
 public:
  ByteWriter() = default;
  explicit ByteWriter(std::vector<uint8_t>& out) : out_(&out) {}

  void U8(uint8_t v) { buffer().push_back(v); }
  void Bool(bool v) { U8(v ? 1 : 0); }
  void U16(uint16_t v);
  void U32(uint32_t v);
  void U64(uint64_t v);
  void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void F32(float v);
  void F64(double v);
  // A length byte, then the bytes. The caller keeps text within 255 bytes;
  // longer text is cut at a character boundary so it stays valid UTF-8.
  void String8(std::string_view text);
  // A 16-bit length, then the bytes (cut the same way above 65535 bytes).
  void String16(std::string_view text);
  void Bytes(std::span<const uint8_t> bytes);

  size_t Size() const { return out_ ? out_->size() : own_.size(); }
  const std::vector<uint8_t>& Data() const { return out_ ? *out_ : own_; }
  std::vector<uint8_t> Take() { return std::move(buffer()); }
  // Overwrites two bytes written earlier (a count known only afterwards).
  void PatchU16(size_t at, uint16_t v);
  void PatchU8(size_t at, uint8_t v);

 private:
  std::vector<uint8_t>& buffer() { return out_ ? *out_ : own_; }
  std::vector<uint8_t> own_;
  std::vector<uint8_t>* out_ = nullptr;
};

}  // namespace soccer
