// libFuzzer target: the bytes of one stored preference value. Whatever the
// decoder accepts is a value the encoder writes back so that it decodes to
// the very same value and type (floats bit for bit).

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/prefs/PrefValue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::optional<soccer::PrefValue> value = soccer::DecodePrefValue(bytes);
  if (!value) return 0;
  const std::string encoded = soccer::EncodePrefValue(*value);
  if (encoded.empty() || encoded[0] != bytes[0]) std::abort();
  const std::optional<soccer::PrefValue> again = soccer::DecodePrefValue(encoded);
  if (!again || again->index() != value->index()) std::abort();
  if (const float* f = std::get_if<float>(&*value)) {
    const float g = std::get<float>(*again);
    if (std::memcmp(f, &g, sizeof g) != 0) std::abort();
  } else if (*again != *value) {
    std::abort();
  }
  // A string is kept byte for byte.
  if (std::holds_alternative<std::string>(*value) && encoded != bytes) std::abort();
  return 0;
}
