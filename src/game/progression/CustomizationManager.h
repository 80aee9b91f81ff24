#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/render/Material.h"
#include "game/progression/AbilityFlags.h"
#include "game/progression/SkillData.h"
#include "game/progression/SkillFlags.h"

namespace soccer {

class Animator;
class GameObject;
class InputField;
class MeshRenderer;
class Slider;
class Text;
class Toggle;

// The customization menu and what it remembers: the loadout of skills and
// abilities, the looks (hairstyle, two hair colours with a gradient, skin,
// glasses, celebrations), the lifetime statistics with the rating computed
// from them, and the reward counters that pay coins for the local player's
// own actions in a match. Every choice is stored the moment it changes.
//
// The footballer copies from here when it is spawned: selectedHairIndex,
// color1, color2, curSkinIndex (into curSkinColors), GetCombinedAbilities(),
// curOVR and the kit materials; bots draw GetRandomHairIndex() and
// GetRandomSkinColor().
//
// Build it on an inactive object, fill the references, then activate it.
class CustomizationManager : public Component {
 public:
  struct ToggleAbilityPair {
    Toggle* toggle = nullptr;
    AbilityFlags ability = AbilityFlags::None;
  };
  struct ToggleSkillPair {
    Toggle* toggle = nullptr;
    SkillFlags skill = SkillFlags::None;
  };

  static constexpr std::string_view HairIndexKey = "SelectedHairIndex";
  static constexpr int maxCelebrations = 3;
  // The slot value of an empty skill slot.
  static const SkillData defaultSkillData;

  static CustomizationManager* Instance();

  // --- loadout ---
  std::vector<ToggleAbilityPair> abilityToggles;  // menu order
  int maxAbilitySelections = 3;
  std::vector<ToggleSkillPair> skillToggles;  // menu order
  int maxSkillSelections = 2;
  std::vector<SkillData> skillDataList;

  // --- statistics and rating ---
  int goals = 0, assists = 0, passes = 0, intercepts = 0, gkSaves = 0, mvps = 0;
  Text* goalsText = nullptr;
  Text* assistsText = nullptr;
  Text* passesText = nullptr;
  Text* interceptsText = nullptr;
  Text* gkSavesText = nullptr;
  Text* MVPText = nullptr;
  Text* ovrText = nullptr;
  int curOVR = 0;

  // --- kits, by team ---
  Material whiteMat, darkwhiteMat, redMat, redDarkMat, blueMat, blueDarkMat;

  // --- skin ---
  std::vector<Color> curSkinColors;
  int curSkinIndex = 0;
  MeshRenderer* playerGFXPreview = nullptr;  // its material carries the skin colour
  // The preview's other skin-coloured parts (hands of the box rig), coloured with it.
  std::vector<MeshRenderer*> previewSkin;

  // --- hair ---
  std::vector<Toggle*> hairToggles;
  std::vector<GameObject*> hairs;  // preview objects, same order; each has a MeshRenderer
  std::vector<int> prices;
  Text* priceText = nullptr;
  InputField* hexColorInput = nullptr;
  int selectedHairIndex = 0;
  bool isUpdatingToggle = false;
  Color color1, color2;
  int curHairSlot = 0;  // which colour the field edits: 0 top, 1 bottom
  Slider* gradientSlider = nullptr;

  // --- celebrations ---
  std::vector<std::string> celebrationNames;  // animation states; also the toggle labels
  std::vector<Toggle*> CelebrationsToggles;
  std::vector<int> selectedCelebrationsIndex;  // in choice order
  Animator* anim = nullptr;                    // the preview model's

  // --- glasses ---
  std::vector<GameObject*> glassesPreviews;
  std::vector<Toggle*> glassesToggles;

  // Loadout.
  std::vector<AbilityFlags> GetSelectedAbilities() const;
  int GetCombinedAbilities() const;
  std::vector<SkillFlags> GetSelectedSkills() const;
  int GetCombinedSkills() const;
  // The lower-valued of the chosen skills, whatever order they were picked in.
  SkillData GetFirstSelectedSkill() const;
  SkillData GetSecondSelectedSkill() const;
  void OnAbilityToggleChanged();
  void OnSkillToggleChanged();
  void DeselectAllSkillsAndAbilities();

  // Statistics and rating.
  void CalculateOVR();

  // Reward counters, for the local player's own actions during a match.
  void AddGoal();
  void AddAssist();
  void AddPass();
  void AddIntercerpts();
  void AddGKSave();
  void AddMVP();
  void AddIntercerptTeammate();
  void AddOwnGoal();

  // Hair.
  void SelectCurHairColorSlot(int curSlot);
  void CheckHexColor();
  int GetSelectedHairIndex() const { return selectedHairIndex; }
  int GetRandomHairIndex();

  // Skin.
  void LoadSkinColor();
  void SetSkinColor(int index);
  int GetRandomSkinColor();

  // Celebrations.
  void OnCelebrationToggleChanged(int index, bool isOn);
  void PreviewAnims(int index);
  void PreviewAnimsToggle(const Toggle* toggle);
  std::vector<int> GetSelectedCelebrations() const { return selectedCelebrationsIndex; }
  int GetRandomSelectedCelebration();

  // Glasses.
  void LoadGlassesSelection();
  void PreviewGlassesToggle(const Toggle* toggle);

  std::span<const NamedMethod> Methods() const override;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void LoadAbilities();
  void LoadSkills();
  void SaveAbilities();
  void SaveSkills();

  // Pays the counter's coins for this session and tells whether it counts.
  void AddMoneyChecker(int money);
  bool CheckSinglePlayer() const;
  bool HasSession() const;
  void CountPositive(int money, int& field, std::string_view key);
  void CountPenalty(int money);

  void SetupHairToggles();
  void OnHairToggleChanged(int index);
  void LoadHairSelection();
  void SaveHairSelection();
  void ApplySavedHairColor();
  void GradientValueStart();
  void ApplyGradient(float centerY);
  MeshRenderer* SelectedHairRenderer() const;

  void SetupCelebrationsToggles();
  void LoadCelebrations();
  void SaveCelebrations();
  void FinishCelebrate();

  void SetupGlassesToggle();
  void OnGlassesToggle(int selectedIndex);
  void CheckIfNoneSelected();
  void ShowOnlyGlassesPreview(int index);
};

}  // namespace soccer
