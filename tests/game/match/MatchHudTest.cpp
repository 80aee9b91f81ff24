// What the match's head-up display shows as the game drives it: a skill's
// face from the first frame of its cooldown, and the notice's panel.

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/GameHarness.h"
#include "game/match/MatchHud.h"
#include "game/skills/SkillPlayer.h"

namespace soccer::gametest {
namespace {

class MatchHudView : public ::testing::Test {
 protected:
  void SetUp() override {
    net.AddPeer(ArenaScenes::kSinglePlayerArena);
    ASSERT_TRUE(net.Join(0, UIGameMenu::kSinglePlayer));
  }
  GameHarness net;
};

// The skill starts the match cooling down: its face is shaded in full and
// its label counts in amber; the shade drains with the timer, and once the
// timer is below zero the face is clear and the label says "就绪" in green.
TEST_F(MatchHudView, ASkillFaceShowsItsCooldownFromTheStartUntilReady) {
  GameManager& gm = net.gm(0);
  SkillPlayer& skill = *net.local(0).skill;
  skill.currentSkill = SkillData{SkillFlags::PowerShot, 4.0f, "爆裂射门"};
  skill.cooldownTimer = 4.0f;
  net.Step();
  Transform* shadeAt = gm.SkillButton->transform().Find(MatchHud::kCooldownShade);
  ASSERT_NE(shadeAt, nullptr);
  const Image& shade = *shadeAt->gameObject().GetComponent<Image>();
  EXPECT_TRUE(gm.SkillButton->gameObject().ActiveInHierarchy());
  EXPECT_GT(shade.FillAmount(), 0.97f);
  EXPECT_EQ(gm.SkillButtonCDText->text, "3");
  EXPECT_EQ(gm.SkillButtonCDText->color, MatchHud::kSkillCoolingColor);
  EXPECT_EQ(gm.SkillButtonText->text, "爆裂射门");

  net.StepSeconds(2.0);
  EXPECT_NEAR(shade.FillAmount(), skill.cooldownTimer / 4.0f, 0.01f);
  EXPECT_NEAR(shade.FillAmount(), 0.5f, 0.05f);

  net.StepSeconds(2.2);
  EXPECT_LT(skill.cooldownTimer, 0.0f);
  EXPECT_EQ(shade.FillAmount(), 0.0f);
  EXPECT_EQ(gm.SkillButtonCDText->text, "就绪");
  EXPECT_EQ(gm.SkillButtonCDText->color, MatchHud::kSkillReadyColor);
}

// A notice stands on a dark panel grown to its lines, outlined; the panel
// goes with the notice.
TEST_F(MatchHudView, ANoticeStandsOnAPanelThatGoesWithIt) {
  GameManager& gm = net.gm(0);
  Transform* banner = gm.notifText->transform().Parent();
  ASSERT_NE(banner, nullptr);
  Transform* backingAt = banner->Find("NotifBacking");
  ASSERT_NE(backingAt, nullptr);
  GameObject& backing = backingAt->gameObject();
  EXPECT_TRUE(gm.notifText->outline);
  EXPECT_TRUE(gm.kickOfftext->outline);
  {
    World::Scope scope(net.world(0));
    gm.Notification("进球 +400\n\n进球: \n<color=#307AFF>球员 1</color>\n85", 4.0f, nullptr);
  }
  net.Step(2);
  ASSERT_TRUE(backing.ActiveInHierarchy());
  const float fiveLines = backingAt->gameObject().GetComponent<RectTransform>()->SizeDelta().y;
  {
    World::Scope scope(net.world(0));
    gm.Notification("进球 +400", 4.0f, nullptr);
  }
  net.Step(2);
  EXPECT_TRUE(backing.ActiveInHierarchy());
  const float oneLine = backingAt->gameObject().GetComponent<RectTransform>()->SizeDelta().y;
  EXPECT_GT(oneLine, static_cast<float>(gm.notifText->fontSize));
  EXPECT_NEAR(fiveLines - oneLine, 4.0f * 1.25f * static_cast<float>(gm.notifText->fontSize), 0.5f);
  net.StepSeconds(4.5);  // the notice's time is up
  EXPECT_FALSE(backing.ActiveInHierarchy());
}

}  // namespace
}  // namespace soccer::gametest
