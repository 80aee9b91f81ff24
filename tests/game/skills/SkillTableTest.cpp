#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "engine/anim/AnimationLibrary.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/skills/SkillPlayer.h"
#include "game/skills/SkillTimeline.h"

namespace soccer::gametest {
namespace {

// The timelines are data: a step scheduled under a name SkillPlayer does not
// list would never run (the scheduler refuses it with a log line), a step
// name shared by two skills runs one method and so must do the same in both,
// and a step after the end of its clip would kick from a pose that is over.
TEST(SkillTable, EveryTimelineIsPlayableAsWritten) {
  World world;
  GameObject& go = world.CreateObject("Footballer");
  const SkillPlayer& skills = go.AddComponent<SkillPlayer>();
  std::shared_ptr<const AnimatorController> footballer = world.Service<AnimationLibrary>().Controller("Footballer");
  ASSERT_NE(footballer, nullptr);
  const AnimatorLayer& base = footballer->layers.at(0);

  for (const auto& [flag, name] : kSkillNames) {
    SCOPED_TRACE(std::string(name));
    const SkillTimeline* t = SkillTimeline::Of(flag);
    // The One-Two is played by its own touches, not by a timeline.
    if (flag == SkillFlags::None || flag == SkillFlags::OneTwoPass) {
      EXPECT_EQ(t, nullptr);
      continue;
    }
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->skill, flag);
    const int state = base.FindState(t->state);
    ASSERT_GE(state, 0) << t->state;
    ASSERT_NE(base.states[state].clip, nullptr);
    float last = 0.0f;
    for (const SkillStep& step : t->steps) {
      if (step.method.empty()) continue;
      SCOPED_TRACE(std::string(step.method));
      EXPECT_NE(FindNamedMethod(skills.Methods(), step.method), nullptr);
      const SkillStep* runs = SkillTimeline::FindStep(step.method);
      ASSERT_NE(runs, nullptr);
      EXPECT_TRUE(std::equal(std::begin(step.effects), std::end(step.effects), std::begin(runs->effects)))
          << "shared with another skill, but does something else there";
      last = std::max(last, step.at);
    }
    EXPECT_GT(last, 0.0f) << "no timed step";
    EXPECT_GT(base.states[state].clip->length, last);
  }
  EXPECT_EQ(SkillTimeline::FindStep("NoSuchStep"), nullptr);
  EXPECT_EQ(SkillTimeline::Of(static_cast<SkillFlags>(3)), nullptr);  // two flags at once are no one skill
}

}  // namespace
}  // namespace soccer::gametest
