#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"
#include "game/replay/ReplayPlayback.h"

namespace soccer {

class Animator;
class Button;
class GameObject;
class Slider;
class Text;
class TextLabel;
class Transform;

// Plays a recorded match in the replay scene: each frame it moves the
// playhead, puts the recorded footballers, their animation poses and the
// ball where the recording had them (between two samples, in proportion),
// and keeps the timeline and the labels up to date. The camera follows the
// ball until the player moves it (WASD, Q/E, right-button drag), and C
// gives it back to the ball. Keys: Space pause, arrows seek and speed,
// N / B next and previous goal, Escape back to the main menu.
class ReplayViewer : public Component {
 public:
  struct Body {
    GameObject* root = nullptr;
    Animator* animator = nullptr;
  };

  // Every text the viewer can show, for the glyphs baked at start.
  static std::vector<std::string> Texts();

  std::optional<ReplayPlayback> playback;
  std::vector<Body> bodies;  // by footballer index of the recording
  Transform* ball = nullptr;
  Transform* cameraHolder = nullptr;
  Slider* timeline = nullptr;
  Text* clock = nullptr;   // time, speed and score
  Text* playLabel = nullptr;
  int backScene = 0;       // where Escape and the back button go

  // The buttons' actions, also bound to keys.
  void TogglePause();
  void Faster();
  void Slower();
  void NextGoal();
  void PreviousGoal();
  void Back();
  bool Following() const { return following_; }

 protected:
  void Start() override;
  void Update() override;

 private:
  void ShowFrame();
  void MoveCamera(float dt);
  void UpdateLabels();

  bool following_ = true;
  float yaw_ = 0.0f, pitch_ = 35.0f;
  Vector3 followOffset_{0.0f, 22.0f, -38.0f};
};

}  // namespace soccer
