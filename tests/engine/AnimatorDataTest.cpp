#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/AnimationLibrary.h"
#include "engine/anim/Animator.h"
#include "engine/core/World.h"

namespace soccer {
namespace {

// Every state the game plays on a footballer, by name.
const char* const kGameStates[] = {
    "NormalMovement", "ShootCharge", "Shoot", "Bicycle", "BicycleEnd", "Pass_Inside", "Pass_Curl",
    "HeaderShot", "Slide", "抢球", "ShiftL", "ShiftR", "TrapBallLeft", "TrapBallRight", "ChopL", "ChopR",
    "Flick", "StepLeft", "StepRight", "DribbleDragLeft", "DribbleDragRight", "DribbleDragBack",
    "RoulleteLeft", "RoulleteRight", "SaveUp", "SaveMiddle", "SaveLeftUp", "SaveLeftLow", "SaveRightUp",
    "SaveRightLow", "Skill_PowerShot", "Skill_PerfectPass", "Skill_Intercept", "Skill_Direct2",
    "Skill_AirTrap", "Skill_AirShot", "Skill_Magnus", "Skill_SpeedBurst", "Skill_FakeVolley",
    "Skill_AceEater", "Skill_PeekabooRoulette", "Skill_Bicycle", "Skill_TechNutmeg", "Skill_Elastico",
    "OneTwo_Right", "OneTwo_Left", "OneTwo_Right_E", "OneTwo_Left_E"};

// The footballer's event receiver handles these names and no others.
const std::set<std::string> kHandlers = {
    "OnFootstep", "OnLand", "KickWoosh", "Jump", "DragWoosh", "DragDash", "Slide", "PowerShot", "Steal",
    "Direct", "MysticWooshLongFunc", "AirSliceShortFunc", "FearFunc", "DarkWooshFunc", "LightFlareCastFunc",
    "BallBounceFunc", "CelebrateEvent"};

struct ShippedData : ::testing::Test {
  World world;
  AnimationLibrary& library = world.Service<AnimationLibrary>();
  std::shared_ptr<const AnimatorController> footballer = library.Controller("Footballer");
};

TEST_F(ShippedData, FootballerHasEveryStateTheGamePlaysAndOnlyKnownEvents) {
  ASSERT_NE(footballer, nullptr);
  const AnimatorLayer& base = footballer->layers.at(0);
  for (const char* name : kGameStates) EXPECT_GE(base.FindState(name), 0) << name;
  ASSERT_GE(footballer->celebrations.size(), 3u);  // three are chosen on first launch
  for (const std::string& name : footballer->celebrations) EXPECT_GE(base.FindState(name), 0) << name;
  // The animation index is one byte with 200 meaning "none".
  EXPECT_LE(std::size(kGameStates) + footballer->celebrations.size(), 200u);

  for (const auto& clip : footballer->clips)
    for (const ClipEvent& e : clip->events) EXPECT_TRUE(kHandlers.count(e.function)) << clip->name << ": " << e.function;

  // Celebrations last the whole 3.8 s celebration, and move by root motion.
  for (const std::string& name : footballer->celebrations) {
    const AnimatorState& s = base.states[base.FindState(name)];
    EXPECT_TRUE(s.Loops() || s.clip->length >= 3.8f) << name;
    EXPECT_FALSE(s.clip->rootVelocity.empty()) << name;
  }
}

TEST_F(ShippedData, SkillClipsOutlastTheirTimedSteps) {
  const std::pair<const char*, float> lastStep[] = {
      {"Skill_PowerShot", 0.467f}, {"Skill_PerfectPass", 0.433f}, {"Skill_Intercept", 0.567f},
      {"Skill_Direct2", 0.433f},   {"Skill_AirTrap", 0.533f},     {"Skill_AirShot", 0.467f},
      {"Skill_Magnus", 0.533f},    {"Skill_SpeedBurst", 0.5f},    {"Skill_FakeVolley", 1.0f},
      {"Skill_AceEater", 0.917f},  {"Skill_PeekabooRoulette", 0.833f}, {"Skill_Bicycle", 0.6f},
      {"Skill_TechNutmeg", 1.267f}, {"Skill_Elastico", 1.133f}};
  const AnimatorLayer& base = footballer->layers.at(0);
  for (const auto& [name, t] : lastStep) {
    const AnimatorState& s = base.states[base.FindState(name)];
    ASSERT_NE(s.clip, nullptr) << name;
    EXPECT_GT(s.clip->length, t) << name;
    // The skill camera moves within every skill clip.
    EXPECT_NE(s.clip->FindTrack(footballer->FindBone("SkillCam")), nullptr) << name;
  }
}

// Drives every state through the real rig and checks the boxes the renderer
// draws: finite everywhere, and never deep in the grass (a wrong sign in a
// key sends a limb half a metre underground).
TEST_F(ShippedData, EveryStatePosesTheRigAboveTheGrass) {
  auto rig = library.Rig("Footballer");
  ASSERT_NE(rig, nullptr);
  GameObject& model = world.CreateObject("Model");
  const std::vector<GameObject*> bones = rig->Build(world, model.transform());
  ASSERT_EQ(bones.size(), rig->bones.size());
  Animator& anim = model.AddComponent<Animator>(footballer);
  anim.fireEvents = false;

  auto lowestCorner = [&] {
    float lowest = Mathf::Infinity;
    for (size_t i = 0; i < bones.size(); ++i) {
      const AnimationRig::Bone& b = rig->bones[i];
      if (!b.hasBox) continue;
      for (int c = 0; c < 8; ++c) {
        const Vector3 corner = b.boxCenter + Vector3::Scale(b.boxSize, {c & 1 ? 0.5f : -0.5f, c & 2 ? 0.5f : -0.5f,
                                                                          c & 4 ? 0.5f : -0.5f});
        lowest = std::min(lowest, bones[i]->transform().TransformPoint(corner).y);
      }
    }
    return lowest;
  };
  for (const AnimatorState& s : footballer->layers[0].states) {
    anim.Play(s.name, 0, 0.0f);
    const float length = s.clip ? s.clip->length : 1.0f;
    float lowest = Mathf::Infinity;
    for (float t = 0; t <= length; t += 1.0f / 30.0f) {
      anim.Advance(1.0f / 30.0f);
      for (const GameObject* b : bones) {
        const Vector3 p = b->transform().Position();
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << s.name;
      }
      lowest = std::min(lowest, lowestCorner());
    }
    EXPECT_GT(lowest, -0.2f) << s.name;
  }
  // Standing still, the boots rest on the grass.
  anim.SetFloat("Speed", 0.0f);
  anim.Play("NormalMovement", 0, 0.0f);
  anim.Advance(0.0f);
  EXPECT_NEAR(lowestCorner(), 0.0f, 0.03f);
}

}  // namespace
}  // namespace soccer
