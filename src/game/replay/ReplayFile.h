#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "game/replay/Replay.h"

namespace soccer {

// The replay file: an uncompressed header (magic, version, frame rate, the
// footballer and animator-state tables, the body's sizes and checksum) and
// one zstd frame holding the sampled frames and the event lines. All numbers
// little-endian. Every count and length is checked against Replay's limits
// before anything is allocated for it, and the body's declared size against
// what zstd says it holds.
class ReplayFile {
 public:
  static constexpr char kMagic[4] = {'S', 'R', 'P', 'L'};
  static constexpr uint16_t kVersion = 1;
  static constexpr uint64_t kMaxBodyBytes = 256ull << 20;  // well past an hour of a full room

  static std::string Encode(const Replay& replay);
  // Throws ReplayError naming `source` and what is wrong.
  static Replay Decode(std::string_view bytes, const std::string& source);

  // Written to a neighbour file first and renamed, so a crash never leaves half a replay.
  // Throws ReplayError when the file cannot be written.
  static void Save(const Replay& replay, const std::filesystem::path& path);
  static Replay Load(const std::filesystem::path& path);
};

}  // namespace soccer
