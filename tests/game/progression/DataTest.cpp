/*
 * Checks the shipped cosmetics, loadout and animation data against what the game expects of them,
 * then feeds broken skill files to the loadout parser. The first two tests load the real files, so
 * an edit to the data can fail them without any code change. The last one parses text held in the
 * test and looks for the file name and the faulty key in each error.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/anim/AnimationDataLoader.h"
#include "engine/core/World.h"
#include "engine/data/DataError.h"
#include "engine/data/DataFile.h"
#include "game/progression/CosmeticsData.h"
#include "game/progression/LoadoutData.h"

namespace soccer {
namespace {

// Skill and ability counts are exact, so adding or removing one means changing this test too.
// Glasses and celebrations have lower bounds and may grow freely.
TEST(ProgressionData, ShippedFilesLoadAndHoldWhatTheMenusNeed) {
  World world;
  const CosmeticsData cosmetics = CosmeticsData::Load(world);
  const LoadoutData loadout = LoadoutData::Load(world);
  EXPECT_EQ(loadout.skills.size(), 15u);
  EXPECT_EQ(loadout.abilities.size(), 20u);
  EXPECT_EQ(loadout.maxSkillSelections, 2);
  EXPECT_EQ(loadout.maxAbilitySelections, 3);
  EXPECT_GE(cosmetics.glasses.size(), 4u) << "bots wear glasses 0 to 3";
  EXPECT_GE(cosmetics.celebrations.size(), 4u);
  for (size_t i = 0; i < 3; ++i) EXPECT_FALSE(cosmetics.celebrations[i].unlock.locked) << "the default three are free";
  EXPECT_EQ(cosmetics.hairstyles.front().price, 0) << "the first-launch hairstyle is free";
}

TEST(ProgressionData, CelebrationsAreStatesOfTheFootballerAndThePreview) {
  World world;
  const CosmeticsData cosmetics = CosmeticsData::Load(world);
  // The path starts from the source directory fixed at build time, so the test does not depend on
  // where it is run.
  const AnimationData anim =
      AnimationDataLoader::LoadFile(std::string(SOCCER_SOURCE_DIR) + "/data/animations.json", "data/animations.json");
  const auto& footballer = anim.controllers.at("Footballer");
  const std::vector<std::string> states = footballer->StateNames();
  // A set drops repeated names, so the size comparison at the end counts distinct celebrations.
  std::set<std::string> listed(footballer->celebrations.begin(), footballer->celebrations.end());
  for (const auto& c : cosmetics.celebrations) {
    EXPECT_NE(std::find(states.begin(), states.end(), c.state), states.end()) << c.state;
    EXPECT_TRUE(listed.count(c.state)) << c.state << " is not in the animation data's celebration list";
  }
  // The loop proves that each menu celebration is in the animation list. Equal sizes cover the
  // other direction, as long as the menu names no state twice: a listed celebration the menu lacks
  // would make the set larger.
  EXPECT_EQ(listed.size(), cosmetics.celebrations.size());
}

TEST(ProgressionData, FaultsNameTheFileAndTheKey) {
  // The string holds fourteen entries and ends in a comma, so a case can append its own entry as
  // the last one, at index 14.
  const std::string fifteen =
      R"({"skill":"PowerShot","displayName":"a","cooldown":5},{"skill":"PerfectPass","displayName":"a","cooldown":5},)"
      R"({"skill":"Intercept","displayName":"a","cooldown":5},{"skill":"DirectShot","displayName":"a","cooldown":5},)"
      R"({"skill":"AirTrap","displayName":"a","cooldown":5},{"skill":"JumpingVolley","displayName":"a","cooldown":5},)"
      R"({"skill":"MagnusShot","displayName":"a","cooldown":5},{"skill":"SpeedBurst","displayName":"a","cooldown":5},)"
      R"({"skill":"FakeVolley","displayName":"a","cooldown":5},{"skill":"AceDribble","displayName":"a","cooldown":5},)"
      R"({"skill":"Roulletto","displayName":"a","cooldown":5},{"skill":"BicycleCounter","displayName":"a","cooldown":5},)"
      R"({"skill":"TechNutmeg","displayName":"a","cooldown":5},{"skill":"OneTwoPass","displayName":"a","cooldown":5},)";
  // In order: a cooldown that is too short, a skill listed twice, an unknown skill name, one skill
  // too few with the trailing comma cut off, and a wrong selection limit. The last case also has
  // an empty skill list, yet the error must name the limit.
  const std::string cases[][2] = {
      {R"({"maxSkillSelections":2,"skills":[)" + fifteen + R"({"skill":"Elastico","displayName":"a","cooldown":0.1}]})",
       "skills[14].cooldown"},
      {R"({"maxSkillSelections":2,"skills":[)" + fifteen + R"({"skill":"PowerShot","displayName":"a","cooldown":5}]})",
       "skills[14].skill"},
      {R"({"maxSkillSelections":2,"skills":[)" + fifteen + R"({"skill":"Nutmeg","displayName":"a","cooldown":5}]})",
       "skills[14].skill"},
      {R"({"maxSkillSelections":2,"skills":[)" + fifteen.substr(0, fifteen.size() - 1) + "]}", "fifteen"},
      {R"({"maxSkillSelections":3,"skills":[]})", "maxSkillSelections"},
  };
  World world;
  // The shipped abilities are used throughout, so the skills text is the part that varies between
  // cases.
  const DataFile abilities = DataFile::Load(world, "abilities");
  for (const auto& c : cases) {
    try {
      LoadoutData::Parse(DataFile::Parse(c[0], "data/skills.json"), abilities);
      // Reached when Parse accepts bad text. It records a failure and lets the loop go on to the
      // remaining cases.
      ADD_FAILURE() << "accepted: " << c[1];
    } catch (const DataError& e) {
      EXPECT_NE(std::string(e.what()).find("data/skills.json"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c[1]), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace soccer
