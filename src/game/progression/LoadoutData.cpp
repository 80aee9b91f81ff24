/*
 * Builds the loadout offer from two data files, first skills, then abilities, by the same steps.
 * Each entry's name is turned into a flag, checked against a set of flags already seen, and
 * appended in file order, which becomes the menu order. The counts after the loops then prove that
 * no flag is missing.
 */
#include "game/progression/LoadoutData.h"

#include <set>

#include "engine/data/DataFile.h"

namespace soccer {

namespace {

// Shorter than a kick-off pause would let a skill fire every few touches;
// longer than two minutes would make it a once-a-match button.
constexpr float kMinCooldown = 1.0f;
constexpr float kMaxCooldown = 120.0f;

}  // namespace

LoadoutData LoadoutData::Load(World& world) {
  return Parse(DataFile::Load(world, "skills"), DataFile::Load(world, "abilities"));
}

LoadoutData LoadoutData::Parse(const DataFile& skillsFile, const DataFile& abilitiesFile) {
  LoadoutData out;

  const DataNode skills = skillsFile.Root();
  skills.AllowOnly({"maxSkillSelections", "skills"});
  // The upper bounds, 2 here and 3 for abilities, equal the struct's defaults, so the data can
  // lower a limit but not raise it.
  out.maxSkillSelections = skills.GetIn<int>("maxSkillSelections", 1, 2);
  const DataNode skillList = skills["skills"];
  std::set<SkillFlags> seenSkills;
  for (const DataNode& s : skillList.Elements()) {
    s.AllowOnly({"skill", "displayName", "cooldown", "unlock"});
    const auto flag = SkillFromName(s.Get<std::string>("skill"));
    // An unknown name gives an empty optional, so that is tested before the flag is dereferenced.
    // None is refused separately because it is a value of the flag type, yet nothing a player
    // could equip.
    if (!flag || *flag == SkillFlags::None) s["skill"].Fail("must name one of the fifteen skills");
    // insert reports false in second when the flag was already in the set.
    if (!seenSkills.insert(*flag).second) s["skill"].Fail("appears twice");
    Skill skill{{*flag, s.GetIn<float>("cooldown", kMinCooldown, kMaxCooldown), s.Get<std::string>("displayName")},
                UnlockOffer::Read(s)};
    if (skill.data.displayName.empty()) s["displayName"].Fail("must not be empty");
    out.skills.push_back(std::move(skill));
  }
  // Duplicates were refused above, so the set's size is the number of distinct skills listed. One
  // name is taken off for None, which the loop refuses: with fourteen skills listed, 14 is
  // compared with 15 and the load fails.
  if (seenSkills.size() != kSkillNames.size() - 1) skillList.Fail("must list each of the fifteen skills once");

  const DataNode abilities = abilitiesFile.Root();
  abilities.AllowOnly({"maxAbilitySelections", "abilities"});
  out.maxAbilitySelections = abilities.GetIn<int>("maxAbilitySelections", 1, 3);
  const DataNode abilityList = abilities["abilities"];
  std::set<AbilityFlags> seenAbilities;
  for (const DataNode& a : abilityList.Elements()) {
    a.AllowOnly({"ability", "label", "description", "unlock"});
    const auto flag = AbilityFromName(a.Get<std::string>("ability"));
    if (!flag || *flag == AbilityFlags::None) a["ability"].Fail("must name one of the twenty abilities");
    if (!seenAbilities.insert(*flag).second) a["ability"].Fail("appears twice");
    // The description may be left out and is then empty; the label may not be empty.
    Ability ability{*flag, a.Get<std::string>("label"), a.Get<std::string>("description", ""), UnlockOffer::Read(a)};
    if (ability.label.empty()) a["label"].Fail("must not be empty");
    out.abilities.push_back(std::move(ability));
  }
  if (seenAbilities.size() != kAbilityNames.size() - 1) abilityList.Fail("must list each of the twenty abilities once");
  return out;
}

}  // namespace soccer
