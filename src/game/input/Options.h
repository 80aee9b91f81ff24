#pragma once

#include <array>
#include <string>

#include "engine/core/Component.h"
#include "engine/platform/Screen.h"

namespace soccer {

class Dropdown;
class GameObject;
class InputField;
class Toggle;

// The options screen: camera-look sensitivity (read by the local input
// gatherer when the footballer starts), screen resolution, shadows, the frame
// rate cap, and the one-time store review request that pays 1000 coins.
// Sits on the screen's root; its first frame is the first time the screen opens.
class Options : public Component {
 public:
  static constexpr float kDefaultSensitivity = 3.0f;
  static constexpr int kReviewAtCount = 5;
  static constexpr int kReviewDone = -10000;

  float sensX = 0.0f;
  float sensY = 0.0f;
  InputField* inputfieldX = nullptr;
  InputField* inputfieldY = nullptr;
  GameObject* showReviewPrompt = nullptr;
  bool IsIOS = false;
  bool IsBeta = false;
  Dropdown* resolutionDropdown = nullptr;
  Toggle* shadowsToggle = nullptr;
  std::array<Resolution, 3> resolutionOptions{{{640, 360}, {960, 540}, {1280, 720}}};
  std::string androidStoreURL;
  std::string iosStoreURL;

  void UpdateSens();
  void UpdateNewSens();
  void SetResolution(int index);
  void SetShadows(bool enabled);
  void ReviewGame();

 protected:
  void Start() override;

 private:
  void InitResolutionDropdown();
  void LoadSettings();
};

}  // namespace soccer
