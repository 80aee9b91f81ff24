/*
 * Drives the match state kept by GameManager through its life: start, score, notices, goal pause,
 * closing of the session and the end. Each test builds its own GameHarness, joins one or more
 * simulated peers, then sets fields or calls methods directly and steps the time. Results are read
 * from the fields, the interface texts and the events recorded for a peer. Time checks usually
 * come in pairs, just before and just after the expected moment.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/Text.h"
#include "game/GameHarness.h"
#include "game/match/GKBox.h"
#include "physics/Rigidbody.h"

namespace soccer::gametest {
namespace {

TEST(MatchState, StartsOnTheTickTheFourthPlayerIsActiveAndOnlyOnce) {
  GameHarness net;
  for (int i = 0; i < 3; ++i) {
    net.AddPeer();
    ASSERT_TRUE(net.Join(i, UIGameMenu::kPublicRoom, "room")) << "peer " << i;
  }
  // A full second with three players shows that waiting alone does not start the match.
  net.StepSeconds(1.0);
  EXPECT_FALSE(net.gm(0).GameStarted);
  net.AddPeer();
  // The fourth join is only set going here; the loop below steps it to its end, so the very frame
  // in which the player becomes active can be watched.
  net.menu(3).RoomTextPublic->SetText("room");
  net.menu(3).StartGame(UIGameMenu::kPublicRoom);
  // Frame by frame on the match authority: started exactly when four are active.
  bool sawStart = false;
  for (int f = 0; f < 600 && !sawStart; ++f) {
    net.Step();
    const size_t active = net.runner(0)->ActivePlayers().size();
    // Comparing the two conditions in each frame catches a start that comes too early as well as
    // one that comes too late.
    EXPECT_EQ(static_cast<bool>(net.gm(0).GameStarted), active >= 4) << "frame " << f;
    sawStart = net.gm(0).GameStarted;
  }
  ASSERT_TRUE(sawStart);
  const double startedAt = net.world(0).time().time;
  // A fifth player changes nothing; the one kick-off follows 4 s later on every peer.
  net.AddPeer();
  ASSERT_TRUE(net.Join(4, UIGameMenu::kPublicRoom, "room"));
  // Six seconds cover the 4 s delay and leave room for a second kick-off, had the fifth player
  // caused one, to show up in the count.
  net.StepSeconds(6.0);
  for (size_t i = 0; i < 4; ++i) {
    const auto kickoffs = net.Events(i, "kickoff");
    ASSERT_EQ(kickoffs.size(), 1u) << "peer " << i;
    EXPECT_NE(kickoffs[0].find("开球"), std::string::npos);
    EXPECT_EQ(net.Events(i, "started").size(), 1u) << "peer " << i;
  }
  EXPECT_NEAR(TimeOf(net.Events(0, "kickoff")[0]) - startedAt, 4.0, 0.1);
}

TEST(MatchState, FourGoalsForEitherTeamCloseTheSession) {
  struct Case {
    int blue, red;
    bool open;
  };
  // The limit is per team, not on the sum: 3 and 3 make six goals and the session stays open,
  // while 4 and 0 close it.
  for (const Case c : {Case{0, 3, true}, Case{3, 3, true}, Case{0, 4, false}, Case{4, 0, false}}) {
    SCOPED_TRACE(testing::Message() << "Blue " << c.blue << " Red " << c.red);
    GameHarness net;
    net.AddPeer();
    ASSERT_TRUE(net.Join(0, UIGameMenu::kPublicRoom, "room"));
    net.gm(0).ScoreBlue = c.blue;
    net.gm(0).ScoreRed = c.red;
    net.StepSeconds(1.5);  // RoomCheck runs once a second; the server answers
    EXPECT_EQ(net.runner(0)->SessionInfo().IsOpen(), c.open);
    EXPECT_EQ(net.runner(0)->SessionInfo().IsVisible(), c.open);
  }
}

TEST(MatchState, ScoreTextsPutRedFirstOnTheStadiumBoard) {
  GameHarness net;
  net.AddPeer(ArenaScenes::kSinglePlayerArena);
  ASSERT_TRUE(net.Join(0, UIGameMenu::kSinglePlayer));
  GameManager& gm = net.gm(0);
  gm.ScoreRed = 2;
  // The two scores differ so that a swapped order would show, as "1 - 2" on the board.
  gm.ScoreBlue = 1;
  gm.UpdateScores();
  EXPECT_EQ(gm.stadiumScore->text, "2 - 1");
  EXPECT_EQ(gm.RedScoreText->text, "2");
  EXPECT_EQ(gm.BlueScoreText->text, "1");
  net.Step();
  EXPECT_EQ(net.Events(0, "score").back().find("\"scoreBlue\":1,\"scoreRed\":2") != std::string::npos, true);
}

TEST(MatchState, BotNoticesAreDroppedAndASecondNoticeKeepsTheBanner) {
  GameHarness net;
  net.AddPeer(ArenaScenes::kSinglePlayerArena);
  ASSERT_TRUE(net.Join(0, UIGameMenu::kSinglePlayer));
  GameManager& gm = net.gm(0);
  Player& human = net.local(0);
  World::Scope scope(net.world(0));

  // Flagging the local footballer as a bot must stop the notice completely: no text, no banner and
  // no event. The flag is cleared again below so that the next notices get through.
  human.isBot = true;
  gm.Notification("bot", 1.0f, &human);
  EXPECT_NE(gm.notifText->text, "bot");
  EXPECT_FALSE(gm.ScoreAnimation->GetBool("Notif"));
  EXPECT_TRUE(net.Events(0, "notice").empty());
  human.isBot = false;

  gm.Notification("first", 1.0f, &human);
  EXPECT_TRUE(gm.ScoreAnimation->GetBool("Notif"));
  net.StepSeconds(0.5);
  // Issued at 0.5 s for 1 s, this notice ends at 1.5 s, while the first would have ended at 1.0 s.
  // The check at 1.2 s falls between the two and fails if the first notice's end still closes the
  // banner; the one at 1.6 s is past both.
  gm.Notification("second", 1.0f, nullptr);
  EXPECT_EQ(gm.notifText->text, "second");
  net.StepSeconds(0.7);  // past the first notice's end: the banner stays
  EXPECT_TRUE(gm.ScoreAnimation->GetBool("Notif"));
  net.StepSeconds(0.4);  // past the second's
  EXPECT_FALSE(gm.ScoreAnimation->GetBool("Notif"));
  // Two events, not three: the bot's notice left none.
  ASSERT_EQ(net.Events(0, "notice").size(), 2u);
  EXPECT_NE(net.Events(0, "notice")[1].find("\"text\":\"second\",\"seconds\":1"), std::string::npos);
}

TEST(MatchState, AGoalPauseWithoutAKickOffEndsAfterTenSeconds) {
  GameHarness net;
  net.AddPeer(ArenaScenes::kSinglePlayerArena);
  ASSERT_TRUE(net.Join(0, UIGameMenu::kSinglePlayer));
  net.StepSeconds(5.0);  // past the first kick-off
  GameManager& gm = net.gm(0);
  // Set by hand with no kick-off to follow, so only the ten-second limit can clear it: still set
  // at 9.9 s, cleared by 10.1 s.
  gm.GoalScored = true;
  net.StepSeconds(9.9);
  EXPECT_TRUE(gm.GoalScored);
  net.StepSeconds(0.2);
  EXPECT_FALSE(gm.GoalScored);
  EXPECT_EQ(gm.goalScoredTimer, 0.0f);
}

TEST(MatchState, TheKickOffClearsTheGoalPauseOnEveryPeer) {
  GameHarness net;
  for (int i = 0; i < 2; ++i) {
    net.AddPeer();
    ASSERT_TRUE(net.Join(i, UIGameMenu::kPublicRoom, "room"));
  }
  net.gm(0).GoalScored = true;
  {
    World::Scope scope(net.world(0));
    // The argument is the delay in seconds: at 0.9 s the pause still holds, at 1.3 s the kick-off
    // has cleared it.
    net.gm(0).RPC_KickOff(1.0f);
  }
  net.StepSeconds(0.9);
  EXPECT_TRUE(net.gm(0).GoalScored);
  EXPECT_TRUE(net.gm(1).GoalScored);  // replicated
  net.StepSeconds(0.4);
  EXPECT_FALSE(net.gm(0).GoalScored);
  EXPECT_EQ(net.gm(0).kickOfftext->text, "开球");
  EXPECT_EQ(net.gm(1).kickOfftext->text, "开球");
  EXPECT_EQ(net.gm(0).ScoreAnimation->GetCurrentStateInfo(0).name, "KickOff");
  // Peer 1 receives the cleared flag by replication, so it gets a few more frames before it is
  // checked.
  net.Step(5);
  EXPECT_FALSE(net.gm(1).GoalScored);
}

TEST(MatchState, ABallInTheNetIsBrakedUnlessAKeeperJustSaved) {
  GameHarness net;
  net.AddPeer(ArenaScenes::kSinglePlayerArena);
  ASSERT_TRUE(net.Join(0, UIGameMenu::kSinglePlayer));
  GameManager& gm = net.gm(0);
  Ball& ball = net.ball(0);
  const Vector3 inside = gm.inGoalRed->transform().Position();
  for (bool saved : {false, true}) {
    SCOPED_TRACE(saved ? "just saved" : "no save");
    // A value of zero or more means a save is still in force, so -1 stands for no save and 0.5 for
    // a fresh one.
    gm.GKRedScript->stopGoalScoreGKNearSave = saved ? 0.5f : -1.0f;
    ball.rb->SetPosition(inside);
    // No step runs between this line and the call, so a change in velocity comes from the helper
    // alone: one call takes -2.0 to -1.6, or leaves it untouched after a save.
    ball.rb->SetVelocity({-2.0f, 0.0f, 0.0f});
    World::Scope scope(net.world(0));
    EXPECT_EQ(gm.BallSlowdownHelper(gm.inGoalRed), !saved);
    EXPECT_NEAR(ball.rb->Velocity().x, saved ? -2.0f : -1.6f, 1e-4f);
    EXPECT_FALSE(gm.BallSlowdownHelper(gm.inGoalBlue));  // the ball is not in that net
  }
}

TEST(MatchState, TenSecondsAfterTheEndEveryoneLeaves) {
  GameHarness net;
  net.AddPeer(ArenaScenes::kSinglePlayerArena);
  ASSERT_TRUE(net.Join(0, UIGameMenu::kSinglePlayer));
  // Ending the match by hand starts the countdown: the runner still exists at 9.8 s and is gone by
  // 10.3 s.
  net.gm(0).GameEnded = true;
  net.StepSeconds(9.8);
  ASSERT_NE(net.runner(0), nullptr);
  net.StepSeconds(0.5);
  EXPECT_EQ(net.runner(0), nullptr);
  ASSERT_EQ(net.Events(0, "left").size(), 1u);
  EXPECT_NE(net.Events(0, "left")[0].find("\"reason\":\"Ok\""), std::string::npos);
  // The scene was reloaded: a fresh, idle menu.
  EXPECT_FALSE(net.menu(0).HasRunner());
  EXPECT_TRUE(net.menu(0).Status().empty());
}

TEST(MatchState, NoFootballerHalfASecondAfterTheStartRetriesTheQuickMatch) {
  GameHarness net;
  net.AddPeer(ArenaScenes::kSinglePlayerArena);
  ASSERT_TRUE(net.Join(0, UIGameMenu::kSinglePlayer));
  net.gm(0).localPlayer = nullptr;  // as if the spawn had gone nowhere
  World::Scope scope(net.world(0));
  // Called directly instead of waiting for its scheduled time, so this checks the outcome, a Retry
  // of 1 in PlayerPrefs, and not the delay.
  net.gm(0).WaitForPlayerLoad();
  EXPECT_EQ(net.world(0).Service<PlayerPrefs>().GetInt("Retry"), 1);
}

}  // namespace
}  // namespace soccer::gametest
