#include "game/input/Options.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/platform/QualitySettings.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/SecurePlayerPrefs.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/progression/CurrencyManager.h"
#include "game/progression/TextFields.h"

namespace soccer {

namespace {

constexpr std::string_view kSensXKey = "SensX";
constexpr std::string_view kSensYKey = "SensY";
constexpr std::string_view kResolutionKey = "ResolutionIndex";
constexpr std::string_view kShadowsKey = "ShadowsEnabled";
constexpr std::string_view kReviewKey = "Review";
constexpr std::string_view kMusicVolumeKey = "MusicVolume";
constexpr std::string_view kEffectsVolumeKey = "EffectsVolume";
constexpr std::string_view kMusicGroup = "Music";
constexpr std::string_view kEffectsGroup = "Effects";
constexpr int kTargetFrameRate = 60;
constexpr int kDefaultResolution = 2;
constexpr int kReviewReward = 1000;
constexpr int kBetaGrant = 20000;

// The shortest text that reads back as the same float ("3", "0.25").
std::string Decimal(float v) {
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

void Grant(World& world, int amount) {
  if (CurrencyManager* currency = world.GetInstance<CurrencyManager>())
    currency->AddMoneyCode(amount);
  else
    CurrencyManager::AddToStoredBalance(world, amount, true);
}

}  // namespace

void Options::Start() {
  Application& app = world().Service<Application>();
  if (app.targetFrameRate != kTargetFrameRate) app.targetFrameRate = kTargetFrameRate;

  SecurePlayerPrefs& secure = world().Service<SecurePlayerPrefs>();
  if (secure.GetFloat(kSensXKey, 0.0f) == 0.0f) {
    // A first launch, or a field that did not parse last time.
    secure.SetFloat(kSensXKey, kDefaultSensitivity);
    secure.SetFloat(kSensYKey, kDefaultSensitivity);
  }
  UpdateSens();
  InitResolutionDropdown();
  LoadSettings();
  LoadVolumes();

  PlayerPrefs& prefs = world().Service<PlayerPrefs>();
  if (prefs.GetInt(kReviewKey, 0) == kReviewAtCount) {
    prefs.SetInt(kReviewKey, kReviewDone);
    if (showReviewPrompt) showReviewPrompt->SetActive(true);
  }
  if (IsBeta) Grant(world(), kBetaGrant);
}

void Options::UpdateSens() {
  const SecurePlayerPrefs& secure = world().Service<SecurePlayerPrefs>();
  sensX = secure.GetFloat(kSensXKey, 0.0f);
  sensY = secure.GetFloat(kSensYKey, 0.0f);
  if (inputfieldX) inputfieldX->SetTextWithoutNotify(Decimal(sensX));
  if (inputfieldY) inputfieldY->SetTextWithoutNotify(Decimal(sensY));
}

void Options::UpdateNewSens() {
  // No range is enforced; text that is not a number counts as 0, which the
  // next start of the screen repairs to the default.
  const float x = inputfieldX ? TextFields::ParseFloat(inputfieldX->GetText()).value_or(0.0f) : 0.0f;
  const float y = inputfieldY ? TextFields::ParseFloat(inputfieldY->GetText()).value_or(0.0f) : 0.0f;
  SecurePlayerPrefs& secure = world().Service<SecurePlayerPrefs>();
  secure.SetFloat(kSensXKey, x);
  secure.SetFloat(kSensYKey, y);
}

void Options::InitResolutionDropdown() {
  if (shadowsToggle) shadowsToggle->onValueChanged.AddListener(*this, [this](bool on) { SetShadows(on); });
  if (IsIOS) {
    if (resolutionDropdown) resolutionDropdown->gameObject().SetActive(false);
    return;
  }
  if (!resolutionDropdown) return;
  resolutionDropdown->ClearOptions();
  resolutionDropdown->AddOptions(std::vector<std::string>{"低 (640x360)", "中 (960x540)", "高 (1280x720)"});
  resolutionDropdown->onValueChanged.AddListener(*this, [this](int index) { SetResolution(index); });
}

void Options::LoadSettings() {
  PlayerPrefs& prefs = world().Service<PlayerPrefs>();
  const int index = prefs.GetInt(kResolutionKey, kDefaultResolution);
  if (resolutionDropdown) {
    resolutionDropdown->SetValueWithoutNotify(index);
    resolutionDropdown->RefreshShownValue();
  }
  SetResolution(index);

  const int shadows = prefs.GetInt(kShadowsKey, 0);
  if (shadowsToggle) shadowsToggle->SetIsOn(shadows == 0);
  SetShadows(shadows == 0);
}

void Options::SetResolution(int index) {
  if (IsIOS) return;
  const int last = static_cast<int>(resolutionOptions.size()) - 1;
  if (index < 0 || index > last) {
    // Only a damaged store gets here; the dropdown itself cannot offer it.
    world().log().Warning("No resolution " + std::to_string(index) + "; using the highest");
    index = last;
  }
  const Resolution& r = resolutionOptions[static_cast<size_t>(index)];
  // The size is the option; full screen or a window stays the player's own
  // choice (F11), so neither a launch nor opening Options switches it.
  Screen& screen = world().Service<Screen>();
  screen.SetResolution(r.width, r.height, screen.FullScreen(), 0);
  world().Service<PlayerPrefs>().SetInt(kResolutionKey, index);
  world().log().Info("Resolution " + std::to_string(r.width) + "x" + std::to_string(r.height));
}

void Options::SetShadows(bool enabled) {
  world().Service<QualitySettings>().SetQualityLevel(enabled ? 0 : 1);
  world().Service<PlayerPrefs>().SetInt(kShadowsKey, enabled ? 0 : 1);
}

void Options::ReviewGame() {
  if (showReviewPrompt) showReviewPrompt->SetActive(false);
  world().Service<Application>().OpenURL(IsIOS ? iosStoreURL : androidStoreURL);
  Grant(world(), kReviewReward);
}

}  // namespace soccer

namespace soccer {

namespace {

// A stored or offered volume as one the mixer can use; nothing for not-a-number.
std::optional<float> Volume(float v) {
  if (std::isnan(v)) return std::nullopt;
  return std::clamp(v, 0.0f, 1.0f);
}

}  // namespace

void Options::LoadVolumes() {
  // A damaged store (text, not-a-number) plays at full volume rather than not at all.
  const PlayerPrefs& prefs = world().Service<PlayerPrefs>();
  musicVolume = Volume(prefs.GetFloat(kMusicVolumeKey, 1.0f)).value_or(1.0f);
  effectsVolume = Volume(prefs.GetFloat(kEffectsVolumeKey, 1.0f)).value_or(1.0f);
  if (musicSlider) {
    musicSlider->SetValueWithoutNotify(musicVolume);
    musicSlider->onValueChanged.AddListener(*this, [this](float v) { SetMusicVolume(v); });
  }
  if (effectsSlider) {
    effectsSlider->SetValueWithoutNotify(effectsVolume);
    effectsSlider->onValueChanged.AddListener(*this, [this](float v) { SetEffectsVolume(v); });
  }
  ApplyVolume(kMusicGroup, musicVolume, musicValueText);
  ApplyVolume(kEffectsGroup, effectsVolume, effectsValueText);
}

void Options::SetMusicVolume(float volume) {
  const std::optional<float> v = Volume(volume);
  if (!v) return;
  musicVolume = *v;
  world().Service<PlayerPrefs>().SetFloat(kMusicVolumeKey, musicVolume);
  ApplyVolume(kMusicGroup, musicVolume, musicValueText);
}

void Options::SetEffectsVolume(float volume) {
  const std::optional<float> v = Volume(volume);
  if (!v) return;
  effectsVolume = *v;
  world().Service<PlayerPrefs>().SetFloat(kEffectsVolumeKey, effectsVolume);
  ApplyVolume(kEffectsGroup, effectsVolume, effectsValueText);
}

void Options::ApplyVolume(std::string_view group, float volume, Text* label) {
  // Looked up, not made: a scene without sound has no group to set, and one
  // made here would miss the parent the sound's own set-up gives it.
  if (AudioMixerGroup* g = world().Service<AudioSystem>().FindMixerGroup(group)) g->volume = volume;
  if (label) label->text = std::to_string(static_cast<int>(std::lround(volume * 100.0f)));
}

}  // namespace soccer
