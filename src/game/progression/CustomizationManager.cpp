/*
 * Keeps the player's loadout, hair, skin, celebrations and glasses in step between menu toggles, a
 * preview and the stored preferences, and pays coins and counts statistics for match events. Awake
 * attaches the loadout and hair listeners before restoring those choices, so a restored toggle
 * runs the same code as a click. Celebrations and glasses are restored without running their
 * listeners. Hair colour is polled from an input field, so a change of slot or hairstyle must also
 * refill that field. Reward calls ask the session how much to pay and whether the count may rise.
 */
#include "game/progression/CustomizationManager.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/SecurePlayerPrefs.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/progression/CurrencyManager.h"
#include "game/progression/LifetimeStats.h"
#include "game/progression/TextFields.h"
#include "game/session/ISessionFacts.h"

namespace soccer {

namespace {

// Secure store.
constexpr std::string_view kAbilitiesKey = "SelectedAbilities";
constexpr std::string_view kSkillsKey = "SelectedSkills";
constexpr std::string_view kHairColorKey = "HairColor";
constexpr std::string_view kHairColor2Key = "HairColor2";
constexpr std::string_view kSkinKey = "SkinColor";
constexpr std::string_view kCelebrationsKey = "SelectedCelebrations";
constexpr std::string_view kGlassesKey = "Glasses";
constexpr std::string_view kGoalsKey = "Goals";
constexpr std::string_view kPassesKey = "Passes";
constexpr std::string_view kAssistsKey = "Assists";
constexpr std::string_view kInterceptsKey = "Intercepts";
constexpr std::string_view kGKSavesKey = "GKSaves";
constexpr std::string_view kMVPKey = "MVP";
// Plain store.
constexpr std::string_view kGradientKey = "Gradient";
constexpr std::string_view kGlassesSetKey = "GlassesSet";
constexpr std::string_view kResetKey = "Reset";

// Stored colours carry no "#": WithoutHashUpper strips it before saving and ApplySavedHairColor
// puts it back.
constexpr std::string_view kDefaultHairColor = "373737";
constexpr float kHexPollSeconds = 0.1f;
constexpr float kCelebrationPreviewSeconds = 3.8f;

// The two overloads let the templates below work on ability and skill pairs alike.
int32_t Bits(const CustomizationManager::ToggleAbilityPair& p) { return static_cast<int32_t>(p.ability); }
int32_t Bits(const CustomizationManager::ToggleSkillPair& p) { return static_cast<int32_t>(p.skill); }

template <class Pair>
int32_t CombinedMask(const std::vector<Pair>& pairs) {
  int32_t mask = 0;
  for (const Pair& p : pairs)
    if (p.toggle && p.toggle->IsOn()) mask |= Bits(p);
  return mask;
}

// Once the limit is reached the remaining choices are greyed out; chosen ones
// stay interactable so they can always be switched off.
template <class Pair>
void ApplySelectionLimit(const std::vector<Pair>& pairs, int max) {
  // Counted in full before any toggle is changed, since the total decides for all of them. With a
  // limit of 3 and 3 on, the rest are greyed out; when one goes off the count is 2 and they open
  // again.
  int on = 0;
  for (const Pair& p : pairs)
    if (p.toggle && p.toggle->IsOn()) ++on;
  for (const Pair& p : pairs)
    if (p.toggle && !p.toggle->IsOn()) p.toggle->interactable = on < max;
}

// Switches each toggle on exactly when its flag is in the stored mask; false
// when nothing is stored (the toggles keep their states).
template <class Pair>
bool LoadMask(const std::vector<Pair>& pairs, const SecurePlayerPrefs& store, std::string_view key) {
  // A missing key differs from a stored 0: 0 is a saved empty loadout and switches the toggles
  // off.
  if (!store.HasKey(key)) return false;
  // Read once, before any toggle moves. Each change runs a listener that saves the half-restored
  // selection, so reading the key again inside the loop would pick up that partial mask.
  const int32_t mask = store.GetInt(key, 0);
  for (const Pair& p : pairs)
    if (p.toggle) p.toggle->SetIsOn((Bits(p) & ~mask) == 0);
  return true;
}

Text* LabelOf(const Toggle* toggle) {
  return toggle ? toggle->gameObject().GetComponentInChildren<Text>(true) : nullptr;
}

// Turns "#ff00aa" into "FF00AA", so the same colour typed in another case compares equal to the
// stored one. The cast to unsigned char is needed because toupper is undefined for negative char
// values.
std::string WithoutHashUpper(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != '#') out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  return out;
}

}  // namespace

// The shared answer of DataFor when no skill is chosen or the list has no entry for it.
const SkillData CustomizationManager::defaultSkillData{};

CustomizationManager* CustomizationManager::Instance() {
  World* world = World::Current();
  return world ? world->GetInstance<CustomizationManager>() : nullptr;
}

// Invoke, InvokeRepeating and CancelInvoke name their methods by text, so a method used that way
// needs an entry here with exactly the same spelling.
std::span<const NamedMethod> CustomizationManager::Methods() const {
  static constexpr std::array<NamedMethod, 2> kMethods{
      Named<&CustomizationManager::CheckHexColor>("CheckHexColor"),
      Named<&CustomizationManager::FinishCelebrate>("FinishCelebrate"),
  };
  return kMethods;
}

// ---------------------------------------------------------------- lifecycle

void CustomizationManager::Awake() {
  world().SetInstance(this);
  // These listeners must be attached before LoadAbilities, LoadSkills and the reset at the end of
  // Awake, which leave limiting and saving to them.
  for (const ToggleAbilityPair& p : abilityToggles)
    if (p.toggle) p.toggle->onValueChanged.AddListener(*this, [this](bool) { OnAbilityToggleChanged(); });
  for (const ToggleSkillPair& p : skillToggles)
    if (p.toggle) p.toggle->onValueChanged.AddListener(*this, [this](bool) { OnSkillToggleChanged(); });

  SetupGlassesToggle();
  SetupCelebrationsToggles();
  SetupHairToggles();
  LoadHairSelection();

  LoadAbilities();
  LoadSkills();

  LoadSkinColor();
  CalculateOVR();
  GradientValueStart();

  // Comes after LoadHairSelection, which fills the input field from the store. Polling earlier
  // could save the field's initial text over the player's colour.
  CheckHexColor();
  InvokeRepeating("CheckHexColor", kHexPollSeconds, kHexPollSeconds);

  // The footballer reads "Glasses" with a default of 0, so a first launch
  // would wear the first pair unless "none" is written once here.
  PlayerPrefs& prefs = world().Service<PlayerPrefs>();
  if (prefs.GetInt(kGlassesSetKey, 0) == 0) {
    prefs.SetInt(kGlassesSetKey, 1);
    world().Service<SecurePlayerPrefs>().SetInt(kGlassesKey, -1);
  }

  // A first launch starts with an empty loadout whatever the menu's initial toggles say.
  if (prefs.GetInt(kResetKey, 0) == 0) {
    prefs.SetInt(kResetKey, 1);
    // Runs after the loads above, so the empty loadout is what remains. The toggle listeners save
    // it.
    DeselectAllSkillsAndAbilities();
  }
}

// Reads the glasses again because Awake may have written -1 after its own SetupGlassesToggle had
// already restored them.
void CustomizationManager::Start() { LoadGlassesSelection(); }

void CustomizationManager::OnDestroy() { world().ClearInstance(this); }

// ------------------------------------------------------------------ loadout

std::vector<AbilityFlags> CustomizationManager::GetSelectedAbilities() const {
  // The order follows the toggle list, not the flag values.
  std::vector<AbilityFlags> out;
  for (const ToggleAbilityPair& p : abilityToggles)
    if (p.toggle && p.toggle->IsOn()) out.push_back(p.ability);
  return out;
}

int CustomizationManager::GetCombinedAbilities() const { return CombinedMask(abilityToggles); }

// Also in toggle order, which may differ from the order GetFirstSelectedSkill and
// GetSecondSelectedSkill use: those go by the skill table.
std::vector<SkillFlags> CustomizationManager::GetSelectedSkills() const {
  std::vector<SkillFlags> out;
  for (const ToggleSkillPair& p : skillToggles)
    if (p.toggle && p.toggle->IsOn()) out.push_back(p.skill);
  return out;
}

int CustomizationManager::GetCombinedSkills() const { return CombinedMask(skillToggles); }

namespace {

// The n-th (0-based) skill value, in ascending order, whose bits are all in mask.
SkillFlags NthSkillInMask(int32_t mask, int n) {
  // The ascending order comes from kSkillNames itself; nothing is sorted here.
  for (const SkillNameEntry& s : kSkillNames) {
    if (s.flag == SkillFlags::None) continue;
    // The counter drops only on a match, because && skips n-- otherwise. With n = 1 the first
    // match finds 1 and leaves 0, and the second match finds 0 and is returned.
    if (HasAll(mask, s.flag) && n-- == 0) return s.flag;
  }
  return SkillFlags::None;
}

// Answers with a copy in every case, so a caller needs no check for a missing skill.
SkillData DataFor(const std::vector<SkillData>& list, SkillFlags skill) {
  if (skill == SkillFlags::None) return CustomizationManager::defaultSkillData;
  for (const SkillData& d : list)
    if (d.skill == skill) return d;
  return CustomizationManager::defaultSkillData;
}

}  // namespace

SkillData CustomizationManager::GetFirstSelectedSkill() const {
  return DataFor(skillDataList, NthSkillInMask(GetCombinedSkills(), 0));
}

// With fewer than two skills chosen, the search ends at None and the default data is returned.
SkillData CustomizationManager::GetSecondSelectedSkill() const {
  return DataFor(skillDataList, NthSkillInMask(GetCombinedSkills(), 1));
}

// Runs for clicks and for restored toggles. The limit only changes which toggles can be used, not
// which are on, so the saved mask is the selection as it stands.
void CustomizationManager::OnAbilityToggleChanged() {
  ApplySelectionLimit(abilityToggles, maxAbilitySelections);
  SaveAbilities();
}

void CustomizationManager::OnSkillToggleChanged() {
  ApplySelectionLimit(skillToggles, maxSkillSelections);
  SaveSkills();
}

void CustomizationManager::DeselectAllSkillsAndAbilities() {
  for (const ToggleSkillPair& p : skillToggles)
    if (p.toggle) p.toggle->SetIsOn(false);
  for (const ToggleAbilityPair& p : abilityToggles)
    if (p.toggle) p.toggle->SetIsOn(false);
}

// The extra call after a successful load applies the limit and saves once more, with all toggles
// in their final state. It also covers a restore in which no toggle changed.
void CustomizationManager::LoadAbilities() {
  if (LoadMask(abilityToggles, world().Service<SecurePlayerPrefs>(), kAbilitiesKey)) OnAbilityToggleChanged();
}

void CustomizationManager::LoadSkills() {
  if (LoadMask(skillToggles, world().Service<SecurePlayerPrefs>(), kSkillsKey)) OnSkillToggleChanged();
}

void CustomizationManager::SaveAbilities() {
  world().Service<SecurePlayerPrefs>().SetInt(kAbilitiesKey, GetCombinedAbilities());
}

void CustomizationManager::SaveSkills() {
  world().Service<SecurePlayerPrefs>().SetInt(kSkillsKey, GetCombinedSkills());
}

// ------------------------------------------------------- statistics, rating

void CustomizationManager::CalculateOVR() {
  // The totals are read anew from the store, so the labels and the rating come from the same set
  // of values.
  const SecurePlayerPrefs& secure = world().Service<SecurePlayerPrefs>();
  goals = secure.GetInt(kGoalsKey, 0);
  passes = secure.GetInt(kPassesKey, 0);
  assists = secure.GetInt(kAssistsKey, 0);
  intercepts = secure.GetInt(kInterceptsKey, 0);
  gkSaves = secure.GetInt(kGKSavesKey, 0);
  mvps = secure.GetInt(kMVPKey, 0);

  const auto label = [](Text* t, std::string_view caption, int value) {
    if (t) t->text = std::string(caption) + std::to_string(value);
  };
  // The assists label reads the passes and the passes label the assists: the
  // menu was laid out with the two captions swapped, so the screen reads right.
  label(goalsText, "进球数: ", goals);
  label(assistsText, "传球: ", passes);
  label(passesText, "助攻: ", assists);
  label(interceptsText, "抢球: ", intercepts);
  label(gkSavesText, "防守球(守门员): ", gkSaves);
  label(MVPText, "MVPs: ", mvps);

  // The values go in by position, assists before passes, unlike the order in which they are read
  // above.
  curOVR = LifetimeStats{goals, assists, passes, intercepts, gkSaves, mvps}.OVR();
  label(ovrText, "综合:\n", curOVR);
}

// ---------------------------------------------------------- reward counters

bool CustomizationManager::HasSession() const {
  if (world().GetInstance<ISessionFacts>()) return true;
  world().log().Warning("Reward counter called without a running session; nothing counted");
  return false;
}

// True for more than single player: a missing session, or a match with fewer than two active
// players, counts the same way. Callers use it to decide that statistics and penalties do not
// apply.
bool CustomizationManager::CheckSinglePlayer() const {
  const ISessionFacts* session = world().GetInstance<ISessionFacts>();
  return !session || session->IsSinglePlayer() || session->ActivePlayerCount() < 2;
}

void CustomizationManager::AddMoneyChecker(int money) {
  const ISessionFacts* session = world().GetInstance<ISessionFacts>();
  if (!session) return;
  int amount = money;
  // Single player pays a fifth: 40 becomes 8 and 15 becomes 3. A multiplayer match with fewer than
  // two active players pays 0, so nobody earns coins alone there.
  if (session->IsSinglePlayer())
    amount = money / 5;  // truncates toward zero
  else if (session->ActivePlayerCount() < 2)
    amount = 0;
  // Rewards can arrive while the scene has no currency manager; the coins then go straight to the
  // stored balance, without an announcement.
  if (CurrencyManager* currency = CurrencyManager::Instance())
    currency->AddMoney(amount);
  else
    CurrencyManager::AddToStoredBalance(world(), amount, false);
}

// Coins and statistics follow different rules. A goal in single player pays 8 coins and leaves the
// count alone; with two or more active players in a multiplayer match it pays 40 and adds 1 to the
// stored count. The field then takes the stored total, which may have risen by more than 1.
void CustomizationManager::CountPositive(int money, int& field, std::string_view key) {
  if (!HasSession()) return;
  AddMoneyChecker(money);
  if (CheckSinglePlayer()) return;
  // An increment of the stored count: another copy of the game may be counting too.
  field = world().Service<SecurePlayerPrefs>().AddInt(key, 1);
}

// Money is negative here. Penalties apply only in a multiplayer match with at least two active
// players, so AddMoneyChecker takes the full amount and never the fifth.
void CustomizationManager::CountPenalty(int money) {
  if (!HasSession()) return;
  if (!CheckSinglePlayer()) AddMoneyChecker(money);
}

void CustomizationManager::AddGoal() { CountPositive(40, goals, kGoalsKey); }
void CustomizationManager::AddAssist() { CountPositive(30, assists, kAssistsKey); }
void CustomizationManager::AddPass() { CountPositive(10, passes, kPassesKey); }
void CustomizationManager::AddIntercerpts() { CountPositive(15, intercepts, kInterceptsKey); }
void CustomizationManager::AddGKSave() { CountPositive(30, gkSaves, kGKSavesKey); }
void CustomizationManager::AddMVP() { CountPositive(50, mvps, kMVPKey); }
void CustomizationManager::AddIntercerptTeammate() { CountPenalty(-15); }
void CustomizationManager::AddOwnGoal() { CountPenalty(-20); }

// --------------------------------------------------------------------- hair

void CustomizationManager::SetupHairToggles() {
  for (size_t i = 0; i < hairToggles.size(); ++i) {
    Toggle* toggle = hairToggles[i];
    if (!toggle) continue;
    if (Text* label = LabelOf(toggle)) label->text = "发型 " + std::to_string(i);
    // Captured by value, as the listener outlives the loop variable.
    const int index = static_cast<int>(i);
    // Handles three cases: a click that switches on applies the hairstyle, a click on the chosen
    // one is undone, and changes made by code under isUpdatingToggle do not start the selection
    // again.
    toggle->onValueChanged.AddListener(*this, [this, index](bool isOn) {
      if (isOn && !isUpdatingToggle) {
        OnHairToggleChanged(index);
      } else if (!isOn && index == selectedHairIndex) {
        // The chosen hairstyle cannot be switched off directly, only replaced.
        isUpdatingToggle = true;
        hairToggles[static_cast<size_t>(index)]->SetIsOn(true);
        isUpdatingToggle = false;
      }
    });
  }
}

void CustomizationManager::LoadHairSelection() {
  // Without this return the upper bound of the clamp would be -1, below its lower bound, which
  // std::clamp does not allow.
  if (hairToggles.empty()) return;
  const int stored = world().Service<SecurePlayerPrefs>().GetInt(HairIndexKey, 0);
  // A stored index past the end falls back to the last toggle: 7 with five toggles becomes 4.
  selectedHairIndex = std::clamp(stored, 0, static_cast<int>(hairToggles.size()) - 1);
  if (Toggle* t = hairToggles[static_cast<size_t>(selectedHairIndex)]) t->SetIsOn(true);
}

void CustomizationManager::OnHairToggleChanged(int index) {
  // Must be set before the toggles change. Going from 0 to 2, toggle 0 is switched off while the
  // selection is already 2, so its listener does not switch it back on.
  selectedHairIndex = index;
  for (size_t k = 0; k < hairs.size(); ++k)
    if (hairs[k]) hairs[k]->SetActive(static_cast<int>(k) == index);

  isUpdatingToggle = true;
  for (size_t k = 0; k < hairToggles.size(); ++k)
    if (hairToggles[k]) hairToggles[k]->SetIsOn(static_cast<int>(k) == index);
  isUpdatingToggle = false;

  // The price list may be shorter than the toggle list; the label then keeps its previous text.
  if (priceText && index >= 0 && static_cast<size_t>(index) < prices.size())
    priceText->text = "价格: " + std::to_string(prices[static_cast<size_t>(index)]) + " 金币";

  ApplySavedHairColor();
  SaveHairSelection();

  // ApplyGradient touches only the selected renderer, so a newly chosen hairstyle needs the saved
  // gradient set on it. The slider is moved without notifying, which avoids applying the value
  // twice.
  const float gradient = world().Service<PlayerPrefs>().GetFloat(kGradientKey, 0.0f);
  if (gradientSlider) gradientSlider->SetValueWithoutNotify(gradient);
  ApplyGradient(gradient);
}

void CustomizationManager::SaveHairSelection() {
  world().Service<SecurePlayerPrefs>().SetInt(HairIndexKey, selectedHairIndex);
}

// The index is limited by the number of toggles, not of hair models, so it can lie outside this
// list. Null means there is nothing to colour, and callers must check for it.
MeshRenderer* CustomizationManager::SelectedHairRenderer() const {
  if (selectedHairIndex < 0 || static_cast<size_t>(selectedHairIndex) >= hairs.size()) return nullptr;
  GameObject* hair = hairs[static_cast<size_t>(selectedHairIndex)];
  return hair ? hair->GetComponentInChildren<MeshRenderer>(true) : nullptr;
}

void CustomizationManager::ApplySavedHairColor() {
  const SecurePlayerPrefs& secure = world().Service<SecurePlayerPrefs>();
  const std::string top = "#" + secure.GetString(kHairColorKey, kDefaultHairColor);
  const std::string bottom = "#" + secure.GetString(kHairColor2Key, kDefaultHairColor);
  // Filled before the renderer check, so the field shows the current slot's colour even without a
  // hair model. CheckHexColor then reads back the stored value and has nothing new to write.
  if (hexColorInput) hexColorInput->SetText(curHairSlot == 0 ? top : bottom);

  MeshRenderer* hair = SelectedHairRenderer();
  if (!hair) return;
  // A stored text that does not parse leaves both the material and color1 as they were.
  if (const auto c = Color::ParseHtml(top)) {
    hair->material.SetColor(Material::kTopColor, *c);
    color1 = *c;
  }
  if (const auto c = Color::ParseHtml(bottom)) {
    hair->material.SetColor(Material::kBottomColor, *c);
    color2 = *c;
  }
}

// The field must be refilled together with the slot. Otherwise the next poll would read the old
// slot's colour and save it under the new slot's key.
void CustomizationManager::SelectCurHairColorSlot(int curSlot) {
  curHairSlot = curSlot;
  ApplySavedHairColor();
  world().log().Info("Hair colour slot " + std::to_string(curSlot));
}

void CustomizationManager::CheckHexColor() {
  if (!hexColorInput) return;
  const std::string text = hexColorInput->GetText();
  const auto parsed = Color::ParseHtml(text);
  MeshRenderer* hair = SelectedHairRenderer();
  // Half-typed text usually does not parse, so the last valid colour stays on the hair and in the
  // store until the text is complete.
  if (!parsed || !hair) return;
  SecurePlayerPrefs& secure = world().Service<SecurePlayerPrefs>();
  // Polled ten times a second: only a changed colour is written (each write
  // is a sealed row and a database statement).
  const auto store = [&secure](std::string_view key, const std::string& value) {
    // HasKey is asked first so that a colour never saved before is written whatever GetString
    // returns for a missing key.
    if (!secure.HasKey(key) || secure.GetString(key) != value) secure.SetString(key, value);
  };
  // Slots other than 0 and 1 change nothing.
  if (curHairSlot == 0) {
    hair->material.SetColor(Material::kTopColor, *parsed);
    store(kHairColorKey, WithoutHashUpper(text));
    color1 = *parsed;
  } else if (curHairSlot == 1) {
    hair->material.SetColor(Material::kBottomColor, *parsed);
    store(kHairColor2Key, WithoutHashUpper(text));
    color2 = *parsed;
  }
}

void CustomizationManager::GradientValueStart() {
  const float gradient = world().Service<PlayerPrefs>().GetFloat(kGradientKey, 0.0f);
  if (gradientSlider) gradientSlider->SetValueWithoutNotify(gradient);
  ApplyGradient(gradient);
  // Attached last, after the slider has its saved value, so that only later movements reach the
  // listener.
  if (gradientSlider) gradientSlider->onValueChanged.AddListener(*this, [this](float v) { ApplyGradient(v); });
}

void CustomizationManager::ApplyGradient(float centerY) {
  world().log().Info("Gradient " + std::to_string(centerY));
  if (MeshRenderer* hair = SelectedHairRenderer()) {
    // Despite its name, centerY is the upper edge of the blend: 0.5 gives a band from 0.4 to 0.5.
    hair->material.SetFloat(Material::kMinY, centerY - 0.1f);
    hair->material.SetFloat(Material::kMaxY, centerY);
  }
  // Saved even when no hair model is selected, so the setting reaches the next one that is.
  world().Service<PlayerPrefs>().SetFloat(kGradientKey, centerY);
}

int CustomizationManager::GetRandomHairIndex() {
  // Draws from the hair models, or from the toggles when no models are assigned.
  return world().random().Range(0, static_cast<int>(hairs.empty() ? hairToggles.size() : hairs.size()));
}

// --------------------------------------------------------------------- skin

void CustomizationManager::LoadSkinColor() { SetSkinColor(world().Service<SecurePlayerPrefs>().GetInt(kSkinKey, 0)); }

void CustomizationManager::SetSkinColor(int index) {
  // A stored index from a larger palette (or a damaged store) must still
  // name a colour: footballers index the palette with it.
  const int last = static_cast<int>(curSkinColors.size()) - 1;
  // With six colours an index of 9 becomes 5 and -1 becomes 0. An empty palette makes last -1,
  // which is tested first because it cannot serve as an upper bound.
  const int clamped = last < 0 ? 0 : std::clamp(index, 0, last);
  if (clamped != index) world().log().Warning("Skin colour " + std::to_string(index) + " is not in the palette");
  curSkinIndex = clamped;
  // Stores the clamped index, so an invalid one is replaced by the one in use. LoadSkinColor comes
  // through here too and therefore also writes.
  world().Service<SecurePlayerPrefs>().SetInt(kSkinKey, curSkinIndex);
  if (last < 0) return;
  const Color skin = curSkinColors[static_cast<size_t>(curSkinIndex)];
  if (playerGFXPreview) playerGFXPreview->material.color = skin;
  for (MeshRenderer* part : previewSkin)
    if (part) part->material.color = skin;
}

int CustomizationManager::GetRandomSkinColor() {
  return world().random().Range(0, static_cast<int>(curSkinColors.size()));
}

// ------------------------------------------------------------- celebrations

void CustomizationManager::SetupCelebrationsToggles() {
  for (size_t i = 0; i < CelebrationsToggles.size(); ++i) {
    Toggle* toggle = CelebrationsToggles[i];
    if (!toggle) continue;
    // Toggles beyond the end of the name list keep the label they had.
    if (Text* label = LabelOf(toggle); label && i < celebrationNames.size()) label->text = celebrationNames[i];
  }
  LoadCelebrations();
}

void CustomizationManager::LoadCelebrations() {
  selectedCelebrationsIndex.clear();
  for (Toggle* t : CelebrationsToggles) {
    if (!t) continue;
    // Removed before the toggles are reset. A listener still attached would play previews and save
    // a partial selection over the stored one. This clears the toggle's whole listener list,
    // including listeners added elsewhere.
    t->onValueChanged.RemoveAllListeners();
    t->SetIsOn(false);
  }
  const int count = static_cast<int>(CelebrationsToggles.size());
  const std::string stored = world().Service<SecurePlayerPrefs>().GetString(kCelebrationsKey, "");
  // An empty string selects the first ones, up to maxCelebrations or the number of toggles,
  // whichever is smaller, and saves them.
  if (stored.empty()) {
    for (int i = 0; i < std::min(maxCelebrations, count); ++i) {
      selectedCelebrationsIndex.push_back(i);
      if (Toggle* t = CelebrationsToggles[static_cast<size_t>(i)]) t->SetIsOn(true);
    }
    SaveCelebrations();
  } else {
    // Reads a comma-separated list of indices. With five toggles, "0, 2,9" selects 0 and 2: spaces
    // are trimmed, and 9 is skipped because no toggle has that index.
    std::string_view rest = stored;
    while (true) {
      const size_t comma = rest.find(',');
      // On the last piece comma is npos, and substr then takes all that remains.
      const std::string_view piece = rest.substr(0, comma);
      if (const auto index = TextFields::ParseInt(TextFields::Trim(piece)); index && *index >= 0 && *index < count) {
        selectedCelebrationsIndex.push_back(*index);
        if (Toggle* t = CelebrationsToggles[static_cast<size_t>(*index)]) t->SetIsOn(true);
      }
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  }
  // Attached only now, once the toggles show the restored selection.
  for (size_t i = 0; i < CelebrationsToggles.size(); ++i) {
    if (!CelebrationsToggles[i]) continue;
    const int index = static_cast<int>(i);
    CelebrationsToggles[i]->onValueChanged.AddListener(
        *this, [this, index](bool isOn) { OnCelebrationToggleChanged(index, isOn); });
  }
}

void CustomizationManager::OnCelebrationToggleChanged(int index, bool isOn) {
  // Plays before the limit is checked, so a celebration that cannot be added is still shown.
  PreviewAnims(index);
  if (isOn) {
    if (static_cast<int>(selectedCelebrationsIndex.size()) >= maxCelebrations) {
      // Switching it back off runs this handler again with isOn false.
      if (index >= 0 && static_cast<size_t>(index) < CelebrationsToggles.size() && CelebrationsToggles[index])
        CelebrationsToggles[static_cast<size_t>(index)]->SetIsOn(false);
      return;
    }
    selectedCelebrationsIndex.push_back(index);
  } else {
    // When a toggle is refused at the limit, its index was never added; the search finds nothing
    // and the unchanged list is saved.
    const auto it = std::find(selectedCelebrationsIndex.begin(), selectedCelebrationsIndex.end(), index);
    if (it != selectedCelebrationsIndex.end()) selectedCelebrationsIndex.erase(it);
  }
  SaveCelebrations();
}

// Written in the order of choosing, for example "2,0", which LoadCelebrations reads back in the
// same order.
void CustomizationManager::SaveCelebrations() {
  std::string joined;
  for (size_t i = 0; i < selectedCelebrationsIndex.size(); ++i) {
    if (i) joined += ',';
    joined += std::to_string(selectedCelebrationsIndex[i]);
  }
  world().Service<SecurePlayerPrefs>().SetString(kCelebrationsKey, joined);
}

void CustomizationManager::PreviewAnims(int index) {
  if (index < 0 || static_cast<size_t>(index) >= celebrationNames.size()) return;
  if (anim) anim->Play(celebrationNames[static_cast<size_t>(index)]);
  // Drops the timer of an earlier preview. If one starts at 0 s and another at 2 s, the second
  // runs until 5.8 s instead of being cut off at 3.8 s.
  CancelInvoke("FinishCelebrate");
  Invoke("FinishCelebrate", kCelebrationPreviewSeconds);
}

// Plays the animation without changing the selection; a toggle that is not in the list is ignored.
void CustomizationManager::PreviewAnimsToggle(const Toggle* toggle) {
  const auto it = std::find(CelebrationsToggles.begin(), CelebrationsToggles.end(), toggle);
  if (it != CelebrationsToggles.end()) PreviewAnims(static_cast<int>(it - CelebrationsToggles.begin()));
}

void CustomizationManager::FinishCelebrate() {
  if (anim) anim->Play("NormalMovement");
}

int CustomizationManager::GetRandomSelectedCelebration() {
  if (selectedCelebrationsIndex.empty()) {
    world().log().Warning("No celebrations selected!");
    return 0;
  }
  // Draws a position in the selection and translates it to a celebration index: from 0, 2 and 4,
  // position 1 gives 2. The draw must stay below the size, as it is used directly as an index.
  const int pick = world().random().Range(0, static_cast<int>(selectedCelebrationsIndex.size()));
  return selectedCelebrationsIndex[static_cast<size_t>(pick)];
}

// ------------------------------------------------------------------ glasses

void CustomizationManager::SetupGlassesToggle() {
  for (size_t i = 0; i < glassesToggles.size(); ++i) {
    if (!glassesToggles[i]) continue;
    const int index = static_cast<int>(i);
    // Switching on replaces the other choices; switching off only matters when nothing else is on,
    // which CheckIfNoneSelected finds out.
    glassesToggles[i]->onValueChanged.AddListener(*this, [this, index](bool isOn) {
      if (isOn)
        OnGlassesToggle(index);
      else
        CheckIfNoneSelected();
    });
  }
  LoadGlassesSelection();
}

// An index that matches no preview, such as -1, hides them all.
void CustomizationManager::ShowOnlyGlassesPreview(int index) {
  for (size_t k = 0; k < glassesPreviews.size(); ++k)
    if (glassesPreviews[k]) glassesPreviews[k]->SetActive(static_cast<int>(k) == index);
}

void CustomizationManager::LoadGlassesSelection() {
  // -1 means no glasses. It equals no toggle index, so the loop below switches every toggle off.
  const int g = world().Service<SecurePlayerPrefs>().GetInt(kGlassesKey, -1);
  // Restoring a saved state: the listeners would only write it back.
  for (size_t i = 0; i < glassesToggles.size(); ++i)
    if (glassesToggles[i]) glassesToggles[i]->SetIsOnWithoutNotify(static_cast<int>(i) == g);
  ShowOnlyGlassesPreview(g);
}

void CustomizationManager::OnGlassesToggle(int selectedIndex) {
  // Switching another toggle off runs CheckIfNoneSelected, which finds the new one on and returns.
  // A change from pair 1 to pair 3 therefore never stores -1 in between.
  for (size_t k = 0; k < glassesToggles.size(); ++k)
    if (glassesToggles[k] && static_cast<int>(k) != selectedIndex) glassesToggles[k]->SetIsOn(false);
  ShowOnlyGlassesPreview(selectedIndex);
  SecurePlayerPrefs& secure = world().Service<SecurePlayerPrefs>();
  secure.SetInt(kGlassesKey, selectedIndex);
  secure.Save();
}

// Also reached when one pair replaces another, so it must look at all toggles before it stores -1.
void CustomizationManager::CheckIfNoneSelected() {
  for (const Toggle* t : glassesToggles)
    if (t && t->IsOn()) return;
  ShowOnlyGlassesPreview(-1);
  SecurePlayerPrefs& secure = world().Service<SecurePlayerPrefs>();
  secure.SetInt(kGlassesKey, -1);
  secure.Save();
}

// Shows a pair without choosing it: toggles and store stay unchanged, and LoadGlassesSelection
// would bring the saved pair back.
void CustomizationManager::PreviewGlassesToggle(const Toggle* toggle) {
  const auto it = std::find(glassesToggles.begin(), glassesToggles.end(), toggle);
  if (it != glassesToggles.end()) ShowOnlyGlassesPreview(static_cast<int>(it - glassesToggles.begin()));
}

}  // namespace soccer
