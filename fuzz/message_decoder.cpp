// libFuzzer target: the message decoder, the one place bytes from the
// network are read. Besides not crashing, decoding must be exact: whatever
// it accepts encodes back to the very same bytes.
//
//   cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DSOCCER_FUZZ=ON
//   cmake --build build-fuzz --target fuzz_message_decoder
//   build-fuzz/fuzz_message_decoder -max_total_time=60 fuzz/corpus/message_decoder

#include <cstdint>
#include <cstdlib>
#include <span>

#include "net/protocol/MessageCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  const std::optional<soccer::Message> message = soccer::MessageCodec::Decode(bytes);
  if (!message) return 0;
  const std::vector<uint8_t> again = soccer::MessageCodec::Encode(*message);
  if (again.size() != size || !std::equal(again.begin(), again.end(), data)) std::abort();
  return 0;
}
