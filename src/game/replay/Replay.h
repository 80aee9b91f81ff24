#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace soccer {

// One recorded match as this peer saw it: who played, every sampled frame of
// the footballers and the ball, and the trace's event lines in the order they
// were written. Poses stay in their quantised words (src/net/sync/Quantize.h):
// that is what the file holds, and what a viewer needs is a few millimetres
// and a fraction of a degree away from the match.
struct Replay {
  struct Footballer {
    uint32_t obj = 0;  // the networking layer's object id, as the trace names it
    std::string name;
    uint8_t team = 0;  // Team as a number (0 none, 1 red, 2 blue)
    bool bot = false;
    int16_t hairIndex = 0;
    int16_t glassesIndex = 0;
    int16_t skinColor = 0;
  };
  struct Pose {
    uint16_t x = 0, y = 0, z = 0;  // Length16
    uint32_t rotation = 0;         // Rotation32
  };
  struct FootballerPose {
    uint8_t footballer = 0;  // index into footballers
    Pose pose;
    uint8_t state = 0;     // index into states: the animator's current state on its first layer
    uint16_t phase = 0;    // the state's normalised time, 0 … 1 in 1/65535 steps
  };
  struct Frame {
    float time = 0.0f;  // the World's seconds, on the same clock as the events' "t"
    uint8_t scoreBlue = 0, scoreRed = 0;
    Pose ball;
    uint32_t firstPose = 0;  // its footballers' poses: poses[firstPose ...]
    uint8_t poseCount = 0;
  };
  struct Event {
    uint32_t frame = 0;   // frames recorded before it was written
    uint32_t offset = 0;  // its line in eventText: [offset, offset + length)
    uint32_t length = 0;
  };

  uint16_t frameRate = 60;  // frames sampled a second, nominal
  std::vector<Footballer> footballers;
  std::vector<std::string> states;
  std::vector<Frame> frames;
  // Every frame's footballer poses, frame after frame: one list for the whole
  // match, so recording a frame allocates nothing once the lists have grown.
  std::vector<FootballerPose> poses;
  std::vector<Event> events;
  // Every event's trace line, exactly as written, one after another: one text
  // for the whole match, so keeping a line allocates nothing once it has grown.
  std::string eventText;

  // Limits the file reader holds a file to, so a damaged or hostile file
  // cannot make it allocate without bound: an hour at 60 frames a second,
  // more footballers than any room takes, a trace line well past the longest.
  static constexpr size_t kMaxFootballers = 32;
  static constexpr size_t kMaxStates = 255;
  static constexpr size_t kMaxFrames = 60u * 60u * 60u;
  static constexpr size_t kMaxEvents = 200000;
  static constexpr size_t kMaxNameBytes = 64;
  static constexpr size_t kMaxLineBytes = 4096;

  std::span<const FootballerPose> PosesOf(const Frame& frame) const {
    return {poses.data() + frame.firstPose, frame.poseCount};
  }
  std::string_view LineOf(const Event& event) const {
    return std::string_view(eventText).substr(event.offset, event.length);
  }
  void AddEvent(uint32_t frame, std::string_view line) {
    events.push_back({frame, static_cast<uint32_t>(eventText.size()), static_cast<uint32_t>(line.size())});
    eventText.append(line);
  }
  // Appends a frame with its poses (at most kMaxFootballers).
  void AddFrame(Frame frame, std::span<const FootballerPose> framePoses) {
    frame.firstPose = static_cast<uint32_t>(poses.size());
    frame.poseCount = static_cast<uint8_t>(framePoses.size());
    poses.insert(poses.end(), framePoses.begin(), framePoses.end());
    frames.push_back(frame);
  }
};

}  // namespace soccer
