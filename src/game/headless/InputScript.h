#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Vector2.h"

namespace soccer {

class InputService;
class PlayerInput;

// A script line that cannot be used; the message names the file and line.
class InputScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One timed input record: from `t` (simulated seconds) on, the controls are
// as it says. Field names are those of GameplayInput. Held controls
// (MoveDirection, SpaceHold, RightClick, LeftClick, QHold, EHold, XHold)
// stay as set until a later record changes them; released controls
// (CTRLPress, Shift, RPress, FPress, GPress, A1, A2, A3, LeftClickUp,
// RightClickUp) given as true are one press and release at `t`. The look
// angles go straight into the footballer's record: LookRotation sets them,
// LookRotationDelta turns them (the mouse path would scale them by the
// player's stored sensitivity). MouseMovement is the mouse moved by that many
// pixels (y up) in the frame of `t`, as the window reports it: it turns the
// view through the input service at the player's sensitivity.
struct InputScriptRecord {
  double t = 0.0;
  int line = 0;
  std::optional<Vector2> MoveDirection;
  std::optional<Vector2> LookRotation;
  std::optional<Vector2> LookRotationDelta;
  std::optional<Vector2> MouseMovement;
  std::optional<bool> SpaceHold, RightClick, LeftClick, QHold, EHold, XHold;
  bool CTRLPress = false, Shift = false, RPress = false, FPress = false, GPress = false;
  bool A1 = false, A2 = false, A3 = false, LeftClickUp = false, RightClickUp = false;
};

// A headless run's input: JSON lines of timed records in time order; blank
// lines and lines starting with '#' are skipped.
//   {"t": 1.0, "MoveDirection": [0, 1]}
//   {"t": 1.5, "CTRLPress": true}
//   {"t": 3.0, "LeftClick": true}
//   {"t": 3.4, "LeftClick": false}
class InputScript {
 public:
  static constexpr size_t kMaxBytes = 16u << 20;
  static constexpr size_t kMaxRecords = 1000000;

  static InputScript Load(const std::filesystem::path& file);
  static InputScript Parse(std::string_view text, const std::string& name);

  const std::vector<InputScriptRecord>& Records() const { return records_; }

 private:
  std::vector<InputScriptRecord> records_;
};

// Feeds a script to the input service as a player's devices would: call
// Feed once a frame before InputService::BeginFrame with the World's time.
class InputScriptPlayer {
 public:
  explicit InputScriptPlayer(InputScript script) : script_(std::move(script)) {}

  // Applies every record due by `now`. `local` is the local footballer's
  // input gatherer, for the look angles (none yet: they are dropped).
  void Feed(double now, InputService& input, PlayerInput* local);
  bool Finished() const { return next_ >= script_.Records().size(); }

 private:
  void Apply(const InputScriptRecord& r, InputService& input, PlayerInput* local);

  InputScript script_;
  size_t next_ = 0;
  bool fire1Held_ = false;
  bool fire2Held_ = false;
};

}  // namespace soccer
