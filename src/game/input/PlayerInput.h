#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "game/input/GameplayInput.h"

namespace soccer {

class InputService;
class Player;

// Gathers the local player's controls into the footballer's input record,
// once a frame, from the World's input service (which merges on-screen
// controls, mouse and keyboard). The footballer's tick copies the record
// (CurrentInput), acts on it and clears its presses (ResetInput). A bot's
// record is written by its controller and left alone here.
class PlayerInput : public Component {
 public:
  static constexpr float kMinPitch = -10.0f;
  static constexpr float kMaxPitch = 20.0f;

  Player* p = nullptr;
  float sensX = 0.0f;
  float sensY = 0.0f;
  Vector3 movedir;

  GameplayInput CurrentInput() const { return input_; }
  // The record itself, for a bot controller that fills it.
  GameplayInput& Record() { return input_; }
  // Clears the move wish and every flag; the look angles stay.
  void ResetInput() { input_.ClearPresses(); }
  static Vector2 ClampLookRotation(const Vector2& lookRotation);
  // Points the look angles at a world point, seen from the footballer.
  void SetLookAt(const Vector3& targetPosition);

  // One frame of gathering. `holdView` keeps the look angles where they are
  // (a shot is charging or a skill runs); the look delta is still recorded.
  void Gather(const InputService& input, bool holdView);

 protected:
  void Start() override;
  void Update() override;

 private:
  GameplayInput input_;
};

}  // namespace soccer
