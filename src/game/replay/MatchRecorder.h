#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "engine/core/Component.h"
#include "game/replay/Replay.h"

namespace soccer {

class World;

// Records the matches this peer plays: once a frame after the game's own
// updates it samples the footballers, the ball and the score while a match
// controller is spawned, and it keeps every trace line it is handed. A
// recording ends the frame after its session has stopped running (by then
// the trace has written the session's last lines), and goes to the
// `finished` callback; the lines that come after belong to the next one.
// Lives on an object kept across scene loads.
class MatchRecorder : public Component {
 public:
  using Finished = std::function<void(Replay&& replay)>;

  // A recorder on its own object kept across scene loads, handed the trace's lines.
  static MatchRecorder& Attach(World& world, Finished finished);
  // The window's way: every match is saved to the data folder's replays/ (the newest few kept),
  // with the trace's watcher of the session started if it is not there.
  static MatchRecorder& KeepMatches(World& world, const std::filesystem::path& dataDir);

  void SetFinished(Finished finished) { finished_ = std::move(finished); }
  // A trace line as the trace writes it (the trace's sink hands it on).
  void AddLine(const std::string& line);
  // Hands on what is recorded now, if a match was seen; the program's end calls it.
  void Finish();
  const Replay& Current() const { return replay_; }

 protected:
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  uint8_t FootballerIndex(uint32_t obj);
  uint8_t StateIndex(std::string_view name);
  void Sample();
  void Reserve();

  static constexpr size_t kReservedEvents = 8192;
  static constexpr size_t kReservedLineBytes = 128;
  static constexpr size_t kReservedFrames = 60 * 60 * 8;  // eight minutes at the nominal rate
  static constexpr size_t kReservedFootballers = 6;

  Replay replay_;
  std::map<uint32_t, uint8_t> footballerIndex_;
  bool sawMatch_ = false;  // a match controller was spawned since the recording began
  bool wasRunning_ = false;
  Finished finished_;
};

}  // namespace soccer
