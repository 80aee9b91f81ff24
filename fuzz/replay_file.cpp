// libFuzzer target: the replay file reader. Any bytes may only be refused
// with ReplayError; what it accepts must hold to the limits it promises and
// write back to a file it reads the same way.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/replay/ReplayError.h"
#include "game/replay/ReplayFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  soccer::Replay replay;
  try {
    replay = soccer::ReplayFile::Decode(bytes, "fuzz.replay");
  } catch (const soccer::ReplayError&) {
    return 0;
  }
  if (replay.footballers.size() > soccer::Replay::kMaxFootballers || replay.frames.size() > soccer::Replay::kMaxFrames ||
      replay.events.size() > soccer::Replay::kMaxEvents)
    std::abort();
  for (const soccer::Replay::Frame& f : replay.frames)
    for (const soccer::Replay::FootballerPose& p : replay.PosesOf(f))
      if (p.footballer >= replay.footballers.size()) std::abort();
  const soccer::Replay again = soccer::ReplayFile::Decode(soccer::ReplayFile::Encode(replay), "again");
  if (again.frames.size() != replay.frames.size() || again.events.size() != replay.events.size()) std::abort();
  return 0;
}
