#pragma once

#include <array>
#include <string>

#include "engine/core/Component.h"
#include "engine/platform/Screen.h"

namespace soccer {

class Dropdown;
class GameObject;
class InputField;
class Slider;
class Text;
class Toggle;

// The options screen: camera-look sensitivity (read by the local input
// gatherer when the footballer starts), screen resolution, shadows, the frame
// rate cap, the music and effects volumes (the "Music" and "Effects" mixer
// groups, which every sound plays through, in the window and headless alike),
// and the one-time store review request that pays 1000 coins.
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
  // 0 … 1, as stored; full by default.
  float musicVolume = 1.0f;
  float effectsVolume = 1.0f;
  Slider* musicSlider = nullptr;
  Slider* effectsSlider = nullptr;
  Text* musicValueText = nullptr;    // the volume as a percentage beside its slider
  Text* effectsValueText = nullptr;

  void UpdateSens();
  void UpdateNewSens();
  void SetResolution(int index);
  void SetShadows(bool enabled);
  void ReviewGame();
  // Applied to the mixer at once and stored; out of range is clamped,
  // not-a-number leaves the volume as it was.
  void SetMusicVolume(float volume);
  void SetEffectsVolume(float volume);

 protected:
  void Start() override;

 private:
  void InitResolutionDropdown();
  void LoadSettings();
  void LoadVolumes();
  // The volume into its mixer group (when the scene has it) and its label.
  void ApplyVolume(std::string_view group, float volume, Text* label);
};

}  // namespace soccer
