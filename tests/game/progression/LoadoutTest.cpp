/*
 * Exercises the choice of skills and abilities in the customization menu, and the rating worked
 * out from the stored statistics. Switching a toggle makes CustomizationManager update its
 * selection, save it as a bit mask in the secure store and grey out what no longer fits the limit.
 * The getters then turn the selection into slots, lists and masks. Tests drive toggles directly or
 * through UI clicks, and use Restart() to see what a stored mask brings back.
 */
#include <algorithm>

#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "MenuFixture.h"

namespace soccer::testing {
namespace {

class Loadout : public MenuFixture {
 protected:
  // Finds the toggle by its flag, so tests do not depend on menu order. A missing skill throws,
  // which fails the test at once instead of returning a bad reference.
  Toggle& Skill(SkillFlags s) {
    for (auto& p : cm().skillToggles)
      if (p.skill == s) return *p.toggle;
    throw std::runtime_error("no toggle for the skill");
  }
  Toggle& AbilityAt(size_t i) { return *cm().abilityToggles.at(i).toggle; }
  // Counts the abilities a player could still add. It drops to 0 when the limit is reached, since
  // the chosen ones are on and are not counted.
  int InteractableOffAbilities() {
    int n = 0;
    for (auto& p : cm().abilityToggles)
      if (!p.toggle->IsOn() && p.toggle->interactable) ++n;
    return n;
  }
};

TEST_F(Loadout, FirstLaunchClearsTheLoadoutOnce) {
  // A menu whose toggles start on (as an editor might leave them) still
  // starts with an empty loadout on a first launch.
  World& w = NewWorld();
  Canvas& c = UiBuilder::AddCanvas(w, "Menu");
  GameObject& o = w.CreateObject("CustomizationManager");
  // The object stays inactive while its lists are filled, so the manager wakes with its toggles
  // already in place when SetActive(true) is called below.
  o.SetActive(false);
  auto& manager = o.AddComponent<CustomizationManager>();
  Toggle& shot = UiBuilder::AddToggle(c.transform(), "Skill", "", {}, {100, 30}, true);
  Toggle& finisher = UiBuilder::AddToggle(c.transform(), "Ability", "", {}, {100, 30}, true);
  manager.skillToggles = {{&shot, SkillFlags::PowerShot}};
  manager.abilityToggles = {{&finisher, AbilityFlags::Finisher}};
  o.SetActive(true);
  EXPECT_FALSE(shot.IsOn());
  EXPECT_FALSE(finisher.IsOn());
  EXPECT_EQ(prefs().GetInt("Reset", 0), 1);
  // The fallback of -1 proves that a 0 was really written.
  EXPECT_EQ(secure().GetInt("SelectedSkills", -1), 0);
  EXPECT_EQ(secure().GetInt("SelectedAbilities", -1), 0);

  // StartMenu() replaces the World, so w, manager and both toggles above are dead from here on.
  // The files stay, and with them the Reset mark.
  StartMenu();
  Skill(SkillFlags::Elastico).SetIsOn(true);
  Restart();
  EXPECT_TRUE(Skill(SkillFlags::Elastico).IsOn()) << "the clearing runs only on the first launch";
  EXPECT_EQ(secure().GetInt("SelectedSkills", 0), static_cast<int>(SkillFlags::Elastico));
}

TEST_F(Loadout, SlotsFollowSkillValueNotPickOrder) {
  StartMenu();
  Skill(SkillFlags::PerfectPass).SetIsOn(true);
  EXPECT_EQ(cm().GetFirstSelectedSkill().skill, SkillFlags::PerfectPass);
  EXPECT_EQ(cm().GetSecondSelectedSkill().skill, SkillFlags::None) << "one skill leaves the second slot empty";
  EXPECT_EQ(cm().GetSecondSelectedSkill().cooldown, 0.0f);

  // PowerShot is picked second but has the lower flag value, so it takes the first slot and pushes
  // PerfectPass to the second.
  Skill(SkillFlags::PowerShot).SetIsOn(true);
  const SkillData first = cm().GetFirstSelectedSkill();
  const SkillData second = cm().GetSecondSelectedSkill();
  EXPECT_EQ(first.skill, SkillFlags::PowerShot);
  EXPECT_EQ(first.displayName, "爆裂射门");
  EXPECT_EQ(first.cooldown, 24.0f);
  EXPECT_EQ(second.skill, SkillFlags::PerfectPass);
  // The two flags occupy the two lowest bits, which together make 3.
  EXPECT_EQ(cm().GetCombinedSkills(), 3);
  EXPECT_EQ((cm().GetSelectedSkills()),
            (std::vector<SkillFlags>{SkillFlags::PowerShot, SkillFlags::PerfectPass}))
      << "menu order: shots first";

  // A skill without data fills its slot with nothing.
  cm().skillDataList.erase(std::remove_if(cm().skillDataList.begin(), cm().skillDataList.end(),
                                          [](const SkillData& d) { return d.skill == SkillFlags::PowerShot; }),
                           cm().skillDataList.end());
  EXPECT_EQ(cm().GetFirstSelectedSkill().skill, SkillFlags::None);
  // PerfectPass does not move up into the emptied slot, so a slot number keeps its meaning even
  // when data is missing.
  EXPECT_EQ(cm().GetSecondSelectedSkill().skill, SkillFlags::PerfectPass);
}

TEST_F(Loadout, TheLimitGreysOutTheRestAndOnlyTheRest) {
  StartMenu();
  ShowPage("Abilities");
  const int total = static_cast<int>(cm().abilityToggles.size());
  AbilityAt(0).SetIsOn(true);
  AbilityAt(5).SetIsOn(true);
  // Two of three places are taken, so each unchosen ability is still open. The third choice closes
  // them all.
  EXPECT_EQ(InteractableOffAbilities(), total - 2);
  AbilityAt(19).SetIsOn(true);
  EXPECT_EQ(InteractableOffAbilities(), 0);
  EXPECT_TRUE(AbilityAt(0).interactable && AbilityAt(5).interactable && AbilityAt(19).interactable);
  // A greyed-out toggle takes no taps.
  EXPECT_FALSE(ui().Click(AbilityAt(1)));
  EXPECT_FALSE(AbilityAt(1).IsOn());
  EXPECT_EQ(secure().GetInt("SelectedAbilities", 0),
            static_cast<int>(cm().abilityToggles[0].ability | cm().abilityToggles[5].ability |
                             cm().abilityToggles[19].ability));
  // Chosen toggles must stay tappable at the limit, otherwise the player could never swap one.
  // Dropping one goes back to two chosen and reopens the rest.
  EXPECT_TRUE(ui().Click(AbilityAt(5)));
  EXPECT_FALSE(AbilityAt(5).IsOn());
  EXPECT_EQ(InteractableOffAbilities(), total - 2);

  // Skills stop at two.
  Skill(SkillFlags::Elastico).SetIsOn(true);
  Skill(SkillFlags::Intercept).SetIsOn(true);
  EXPECT_FALSE(Skill(SkillFlags::SpeedBurst).interactable);
}

TEST_F(Loadout, StoredMasksComeBackAfterARestart) {
  StartMenu();
  AbilityAt(2).SetIsOn(true);
  AbilityAt(7).SetIsOn(true);
  Skill(SkillFlags::TechNutmeg).SetIsOn(true);
  // The mask is copied out before the restart, since cm() refers to a different manager
  // afterwards.
  const int abilities = cm().GetCombinedAbilities();
  Restart();
  EXPECT_EQ(cm().GetCombinedAbilities(), abilities);
  EXPECT_TRUE(AbilityAt(2).IsOn() && AbilityAt(7).IsOn());
  EXPECT_EQ(cm().GetFirstSelectedSkill().skill, SkillFlags::TechNutmeg);
}

TEST_F(Loadout, AnOverfullStoredMaskLoadsAsItIsAndBlocksNewChoices) {
  StartMenu();
  // Five abilities and a bit no toggle has (from a newer version, say).
  const int32_t mask = static_cast<int32_t>(cm().abilityToggles[0].ability | cm().abilityToggles[1].ability |
                                            cm().abilityToggles[2].ability | cm().abilityToggles[3].ability |
                                            cm().abilityToggles[4].ability) |
                       (1 << 30);
  secure().SetInt("SelectedAbilities", mask);
  Restart();
  // Loading does not trim to the limit of three: all five stay chosen, and the limit just stops
  // further choices.
  EXPECT_EQ(cm().GetSelectedAbilities().size(), 5u);
  EXPECT_EQ(InteractableOffAbilities(), 0);
  EXPECT_EQ(secure().GetInt("SelectedAbilities", 0), mask & ~(1 << 30)) << "the unknown bit is dropped by the save";
  // Going from five to four to three still leaves no room. The third removal brings it to two,
  // which is under the limit, so the remaining toggles open again.
  for (int i = 0; i < 3; ++i) AbilityAt(static_cast<size_t>(i)).SetIsOn(false);
  EXPECT_EQ(InteractableOffAbilities(), static_cast<int>(cm().abilityToggles.size()) - 2);
}

TEST_F(Loadout, RatingAndStatisticLabels) {
  struct Case {
    int goals, assists, passes, intercepts, saves, mvps, ovr;
  };
  // Exact halves round to the even number: one pass gives 2.5 and shows 2, nine give 7.5 and show
  // 8, and one of each statistic sums to a weight of 25, so 12.5 shows 12.
  const Case cases[] = {{0, 0, 0, 0, 0, 0, 0}, {0, 0, 1, 0, 0, 0, 2}, {0, 0, 9, 0, 0, 0, 8}, {1, 1, 1, 1, 1, 1, 12}};
  StartMenu();
  for (const Case& c : cases) {
    secure().SetInt("Goals", c.goals);
    secure().SetInt("Assists", c.assists);
    secure().SetInt("Passes", c.passes);
    secure().SetInt("Intercepts", c.intercepts);
    secure().SetInt("GKSaves", c.saves);
    secure().SetInt("MVP", c.mvps);
    // The counts were written straight to the store, so this call has to read them again before it
    // sets the rating and the labels.
    cm().CalculateOVR();
    EXPECT_EQ(cm().curOVR, c.ovr);
    EXPECT_EQ(cm().ovrText->text, "综合:\n" + std::to_string(c.ovr));
  }
  secure().SetInt("Passes", 7);
  secure().SetInt("Assists", 3);
  // Goals, intercepts, saves and MVPs still hold the 1 left by the last case.
  cm().CalculateOVR();
  EXPECT_EQ(cm().goalsText->text, "进球数: 1");
  EXPECT_EQ(cm().passesText->text, "助攻: 3");
  EXPECT_EQ(cm().assistsText->text, "传球: 7");
  EXPECT_EQ(cm().interceptsText->text, "抢球: 1");
  EXPECT_EQ(cm().gkSavesText->text, "防守球(守门员): 1");
  EXPECT_EQ(cm().MVPText->text, "MVPs: 1");
}

}  // namespace
}  // namespace soccer::testing
