/*
 * Puts skills into a footballer's two slots in a single-player match and checks when a press
 * starts one, which message refuses it, what the buttons show and how possession timing and bots
 * affect it. Press calls UseSkill without a tick, so it sees the timers exactly as they were set
 * just before; cases about labels, cooldowns or input records step the match instead. Outcomes are
 * read from the trace lines written since a mark, so the mark has to come before the press.
 */
#include <gtest/gtest.h>

#include <functional>

#include "SkillFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"
#include "game/progression/CustomizationManager.h"

namespace soccer::gametest {
namespace {

// ------------------------------------------------------------------ the loadout at kick-off

TEST(SkillLoadout, BothSkillsStartOnAFullCooldownAndNoCDMakesThemReadyAtOnce) {
  GameHarness net;
  net.AddPeer(ArenaScenes::kSinglePlayerArena, false);
  {
    // The toggles are set before Join because the footballer gets its slots from them, which is
    // why this case builds its own harness instead of using the fixture's running match.
    World::Scope scope(net.world(0));
    CustomizationManager& c = *CustomizationManager::Instance();
    for (auto& t : c.skillToggles)
      t.toggle->SetIsOnWithoutNotify(t.skill == SkillFlags::MagnusShot || t.skill == SkillFlags::PowerShot);
  }
  ASSERT_TRUE(net.Join(0, UIGameMenu::kSinglePlayer));
  ASSERT_TRUE(net.StepUntil([&] { return net.gm(0).localPlayer && net.local(0).skill->currentSkill; }));
  SkillPlayer& skill = *net.local(0).skill;
  // The lower value fills the first slot, whatever order they were chosen in.
  ASSERT_EQ(skill.currentSkill->skill, SkillFlags::PowerShot);
  ASSERT_EQ(skill.currentSkill2->skill, SkillFlags::MagnusShot);
  net.Step();
  // The slots were filled in an earlier step, so a little of the cooldown may already be gone; the
  // 0.1 s margin covers it.
  EXPECT_NEAR(skill.cooldownTimer, skill.currentSkill->cooldown, 0.1f);
  EXPECT_NEAR(skill.cooldownTimer2, skill.currentSkill2->cooldown, 0.1f);
  const GameManager& gm = net.gm(0);
  EXPECT_EQ(gm.SkillButtonText->text, skill.currentSkill->displayName);
  EXPECT_EQ(gm.SkillButtonCDText->text, std::to_string(static_cast<int>(skill.cooldownTimer)));
  EXPECT_TRUE(gm.SkillButton2->gameObject().ActiveSelf());

  // One tick with NoCD takes both timers below zero, not merely to it, and the ready label needs
  // exactly that.
  skill.NoCD = true;
  net.Step();
  EXPECT_LT(skill.cooldownTimer, 0.0f);
  EXPECT_LT(skill.cooldownTimer2, 0.0f);
  EXPECT_EQ(gm.SkillButtonCDText->text, "就绪");
  EXPECT_EQ(gm.SkillButtonCDText2->text, "就绪");
}

// ------------------------------------------------------------------ buttons and labels

TEST_F(Skills, TheLabelCutsTowardZeroShowsReadyOnlyBelowZeroAndZeroIsAlreadyUsable) {
  Equip(0, SkillFlags::PowerShot);
  skill().currentSkill2 = CustomizationManager::defaultSkillData;  // an empty second slot
  const float step = w().time().fixedDeltaTime;
  struct Case {
    float timer;  // after the tick's countdown
    const char* label;
  };
  for (const Case c : {Case{2.5f, "2"}, Case{0.99f, "0"}, Case{0.0f, "0"}, Case{-0.001f, "就绪"}}) {
    // The tick takes one fixedDeltaTime off before it writes the label, so the added step makes
    // the label see c.timer itself: 2.5 reads 2, 0.99 and 0 read 0, and -0.001 reads as ready.
    skill().cooldownTimer = c.timer + step;
    net.Step();
    EXPECT_EQ(net.gm(0).SkillButtonCDText->text, c.label) << c.timer;
  }
  EXPECT_FALSE(net.gm(0).SkillButton2->gameObject().ActiveSelf());
  EXPECT_TRUE(net.gm(0).SkillButton->gameObject().ActiveSelf());

  Possess();
  Ready();
  // The ball is held and the lock is clear, so this last millisecond is what refuses the press. No
  // tick runs before Press, so it cannot count down.
  skill().cooldownTimer = 0.001f;
  const size_t mark = Mark();
  Press(0);
  EXPECT_FALSE(me().IsUsingSkill);  // still cooling down: nothing, and nothing said
  EXPECT_TRUE(Since(mark).empty());
  skill().cooldownTimer = 0.0f;
  Press(0);
  EXPECT_TRUE(me().IsUsingSkill);
  // The mark predates both presses, so a single start also covers the silence of the first one.
  EXPECT_EQ(Since(mark), std::vector<std::string>{"start"});
  // The start itself reloads the timer and no tick has run since, hence the tight tolerance.
  EXPECT_NEAR(skill().cooldownTimer, skill().currentSkill->cooldown, 1e-5f);
}

TEST_F(Skills, BothButtonsInOneTickStartOnlyTheFirstSkill) {
  Equip(0, SkillFlags::PowerShot);
  Equip(1, SkillFlags::AceDribble);
  Possess();
  net.Step();
  Ready();
  const size_t mark = Mark();
  // The presses go through the input record because a single tick has to see both; calling Press
  // twice would make two separate uses.
  record().FPress = record().GPress = true;
  net.Step();
  EXPECT_EQ(Since(mark), std::vector<std::string>{"start"});
  EXPECT_NE(net.Events(0, "skill").back().find("\"skill\":\"PowerShot\""), std::string::npos);
  EXPECT_EQ(skill().curSkillUsed, 0);
  EXPECT_GT(skill().cooldownTimer, 1.0f);
  EXPECT_LT(skill().cooldownTimer2, 0.0f);  // the second never started
  EXPECT_FALSE(skill().elasticoShootPressed);  // the presses that start a skill are not presses during one
}

TEST_F(Skills, AnEmptySlotPressedOnlyLogsThatTheSkillIsNotImplemented) {
  Equip(0, SkillFlags::PowerShot);
  // Swapping the data leaves the timer at the -1 that Equip gave it, so the press gets past the
  // cooldown and reaches the empty slot.
  skill().currentSkill = CustomizationManager::defaultSkillData;
  Press(0);
  EXPECT_FALSE(me().IsUsingSkill);
  EXPECT_TRUE(w().log().Contains(LogLevel::Warning, "Skill not implemented: None"));
}

// ------------------------------------------------------------------ conditions

TEST_F(Skills, EachConditionRefusesWithItsMessageAndAFailedAlternativeStillSpeaks) {
  struct Case {
    const char* what;
    SkillFlags skill;
    std::function<void()> setup;
    std::vector<std::string> outcomes;
  };
  const auto loose = [this](Vector3 at) { return [this, at] { LooseBallAt(at); }; };
  const auto held = [this] { Possess(); };
  // Outcomes are listed in the order they are written. A loose ball at height 0.2 fails the first
  // way to start a Magnus, which speaks, and then starts by the second; at height 1.0 the second
  // way fails too and both messages appear.
  const Case cases[] = {
      {"a loose grounded ball in front", SkillFlags::MagnusShot, loose({0, 0.2f, 2.5f}), {"需要球", "start"}},
      {"a loose ball in front but in the air", SkillFlags::MagnusShot, loose({0, 1.0f, 2.5f}),
       {"需要球", "Ball not grounded"}},
      {"no ball and no teammate aimed at", SkillFlags::PerfectPass, loose({0, 0.2f, 8}),
       {"Aim at teammate to use", "需要球"}},
      {"no ball", SkillFlags::PowerShot, loose({0, 0.2f, 8}), {"需要球"}},
      {"the ball at the feet", SkillFlags::SpeedBurst, held, {"Cannot be used with ball"}},
      {"the ball held", SkillFlags::Intercept, held, {"无需拥有者"}},
      {"the ball behind", SkillFlags::Intercept, loose({0, 0.2f, -3}), {"需要球在前面"}},
      {"the ball far away", SkillFlags::DirectShot, loose({0, 0.2f, 12}), {"需要附近有球"}},
      {"the ball on the ground", SkillFlags::AirTrap, loose({0, 0.2f, 4}), {"Ball not in air"}},
      {"a low ball", SkillFlags::BicycleCounter, loose({0, 1.0f, 3}), {"Ball not high in air"}},
      {"nobody near to play with", SkillFlags::OneTwoPass, held, {"Teammate nearby needed"}},
      {"the volley's second chance", SkillFlags::JumpingVolley, loose({0, 1.0f, 2.8f}), {"需要附近有球", "start"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    net.StepSeconds(2.5);  // the last skill is over
    Equip(0, c.skill);
    c.setup();
    // Marked after the setup, so that lines written while the ball is placed or handed over cannot
    // count as outcomes.
    const size_t mark = Mark();
    Press(0);
    EXPECT_EQ(Since(mark), c.outcomes);
    // A start does not overwrite the notice, so a refusal followed by a start still shows the
    // refusal, while two refusals leave the second one showing.
    EXPECT_EQ(Notice(), c.outcomes.back() == "start" ? c.outcomes.front() : c.outcomes.back());
    EXPECT_EQ(me().IsUsingSkill, c.outcomes.back() == "start");
  }
}

TEST_F(Skills, TooEarlyUntilBothThresholdsHavePassedSinceTheLastPossession) {
  Player& other = SpawnFootballer(Team::Red, {20, 0, 20});
  struct Case {
    Player* holder;
    float after;  // seconds since the ball went free
    bool passes;
  };
  // Intercept asks for 1 s since this footballer's own touch and 0.5 s since anyone else's.
  const Case cases[] = {{&me(), 0.9f, false}, {&me(), 1.1f, true}, {&other, 0.4f, false}, {&other, 0.6f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.holder == &me() ? "own" : "other") << " touch, " << c.after << " s");
    // Set back to long ago, so that the touch of the previous case cannot decide this one.
    skill().SelfPossesedTimer = skill().OthersPossesedTimer = -10.0f;
    {
      World::Scope scope(w());
      ball().Rpc_ChangePossesorToAll(c.holder->Object(), true);
    }
    // One tick has to run with the holder in place, otherwise the ball would be loose again before
    // any tick had seen the touch.
    net.Step();
    LooseBallAt({0, 0.2f, 2.5f});
    net.StepSeconds(c.after);
    World::Scope scope(w());
    // Each limit is tried from both sides. 0.9 s after an own touch clears the 0.5 s limit but not
    // the 1 s one, and 0.6 s after another's touch would fail if it were counted as an own touch.
    EXPECT_EQ(skill().BallLastPossessedCheck(1.0f, 0.5f), c.passes);
  }
}

// ------------------------------------------------------------------ bots

TEST_F(Skills, ABotKeepsItsLockAtMinusOneAndNeverTouchesTheButtons) {
  // The human's slots are unread, so only the bot could write the buttons.
  skill().currentSkill.reset();
  skill().currentSkill2.reset();
  GameManager& gm = net.gm(0);
  gm.SkillButtonCDText->text = gm.SkillButtonText->text = "untouched";
  // Both buttons start opposite to what the bot's slots call for: its filled first slot would show
  // the first and its empty second slot would hide the second, so a write would be noticed.
  gm.SkillButton->gameObject().SetActive(false);
  gm.SkillButton2->gameObject().SetActive(true);
  Player& bot = SpawnFootballer(Team::Blue, {10, 0, 5});
  bot.skill->currentSkill = DataOf(SkillFlags::PowerShot);
  bot.skill->currentSkill2 = CustomizationManager::defaultSkillData;
  // Half a second of countdown would bring this to 4.5, and the exact comparison below catches
  // even a single tick.
  bot.skill->cooldownTimer = 5.0f;
  net.StepSeconds(0.5);
  EXPECT_EQ(bot.skill->skillCooldownAction, -1.0f);
  EXPECT_EQ(bot.skill->cooldownTimer, 5.0f);  // nothing counts down on a bot
  EXPECT_EQ(gm.SkillButtonCDText->text, "untouched");
  EXPECT_EQ(gm.SkillButtonText->text, "untouched");
  EXPECT_FALSE(gm.SkillButton->gameObject().ActiveSelf());
  EXPECT_TRUE(gm.SkillButton2->gameObject().ActiveSelf());
}

}  // namespace
}  // namespace soccer::gametest
