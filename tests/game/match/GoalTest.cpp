#include <gtest/gtest.h>

#include "engine/render/TextLabel.h"
#include "engine/ui/Text.h"
#include "game/BallTestAccess.h"
#include "game/GameHarness.h"
#include "game/match/GKBox.h"
#include "physics/CharacterController.h"
#include "physics/Rigidbody.h"

namespace soccer::gametest {
namespace {

// The single-player match past its first kick-off, the footballer in Blue.
class Goals : public ::testing::Test {
 protected:
  void SetUp() override {
    net.AddPeer(ArenaScenes::kSinglePlayerArena, false);
    ASSERT_TRUE(net.Join(0, UIGameMenu::kSinglePlayer));
    net.StepSeconds(5.0);
    ASSERT_EQ(me().TeamID, Team::Blue);
  }
  Player& me() { return net.local(0); }
  Ball& ball() { return net.ball(0); }
  GameManager& gm() { return net.gm(0); }

  // Holds the ball still in the middle of Red's net.
  void BallInRedGoal() {
    World::Scope scope(net.world(0));
    const Vector3 at = gm().inGoalRed->transform().Position();
    ball().CurPossessorNO = nullptr;
    ball().rb->SetKinematic(true);
    ball().rb->SetPosition(at);
    ball().transform().SetPosition(at);
  }
  void Credit(Player& shooter) {
    ball().LastTouchedBlue = &shooter;
    ball().SecondLastTouchedBlue = nullptr;
  }

  GameHarness net;
};

TEST_F(Goals, ABallInRedsNetIsBluesGoalOnlyAfterMoreThanThreeTenths) {
  Credit(me());
  BallInRedGoal();
  GKBox& box = *gm().GKRedScript;
  // Counted in ticks: no goal while the count is 0.3 s or less, a goal at the tick after.
  float lastWithout = 0.0f;
  for (int f = 0; f < 60 && net.Events(0, "goal").empty(); ++f) {
    lastWithout = box.inGoalTimer;
    BallInRedGoal();
    net.Step();
  }
  // The last tick without a goal is the one at 0.3 s itself (18 ticks at 60 Hz),
  // however the float sum of the ticks happens to round.
  EXPECT_NEAR(lastWithout, 0.3f, 0.25f * GameHarness::kFrame);
  const auto goals = net.Events(0, "goal");
  ASSERT_EQ(goals.size(), 1u);
  EXPECT_NE(goals[0].find("\"blueScored\":true"), std::string::npos);
  EXPECT_NE(goals[0].find("\"scorer\":" + std::to_string(me().Object()->Id())), std::string::npos);
  EXPECT_NE(goals[0].find("\"assister\":null"), std::string::npos);
  EXPECT_TRUE(gm().GoalScored);
  EXPECT_EQ(gm().ScoreBlue, 1);
  EXPECT_NEAR(box.stopGoalScoreGKNearSave, 8.0f, 2 * GameHarness::kFrame);
}

TEST_F(Goals, ASaveBlocksTheGoalForHalfASecondThenTheBallStillInsideCounts) {
  Credit(me());
  GKBox& box = *gm().GKRedScript;
  box.stopGoalScoreGKNearSave = 0.5f;  // as a keeper's save sets it
  const double saved = net.world(0).time().time;
  double blockedUntil = -1.0;
  for (int f = 0; f < 90 && net.Events(0, "goal").empty(); ++f) {
    if (box.stopGoalScoreGKNearSave >= 0.0f) blockedUntil = net.world(0).time().time;
    BallInRedGoal();
    net.Step();
  }
  const auto goals = net.Events(0, "goal");
  ASSERT_EQ(goals.size(), 1u);
  // Well past 0.3 s inside when the block ran out: the goal comes at the very next tick.
  EXPECT_GT(blockedUntil - saved, 0.45);
  EXPECT_GT(TimeOf(goals[0]), blockedUntil);
  EXPECT_LT(TimeOf(goals[0]) - blockedUntil, 3 * GameHarness::kFrame);
}

TEST_F(Goals, TheScorerIsCreditedResetAfterFourSecondsAndKicksOffAfterFive) {
  Credit(me());
  const int before = me().score;
  BallInRedGoal();
  ASSERT_TRUE(net.StepUntil([&] { return !net.Events(0, "goal").empty(); }, 60));
  const double goalAt = TimeOf(net.Events(0, "goal")[0]);
  EXPECT_EQ(me().score, before + 400);
  EXPECT_TRUE(me().Celebrating);
  EXPECT_NE(net.Events(0, "notice").back().find("进球 +400\\n\\n"), std::string::npos);
  // Move away so the reset is seen.
  me().moveController->Teleport({0, 0, 10});
  {
    World::Scope scope(net.world(0));
    ball().rb->SetKinematic(false);
  }
  net.StepSeconds(3.9);
  EXPECT_TRUE(gm().GoalScored);
  const size_t kickoffs = net.Events(0, "kickoff").size();
  net.StepSeconds(0.3);
  // Red conceded nothing: Red kicks off, so the lone Blue footballer goes to its first point.
  EXPECT_LT(Vector3::Distance(me().transform().Position(), gm().team1Spawns[0]->Position()), 0.5f);
  EXPECT_EQ(ball().curPossesor(), nullptr);  // no Red footballer: the ball lies free on Red's spot
  EXPECT_LT(Vector3::Distance(ball().transform().Position(), gm().team2RedBallSpawn->Position()), 1.0f);
  ASSERT_TRUE(net.StepUntil([&] { return net.Events(0, "kickoff").size() > kickoffs; }, 120));
  EXPECT_NEAR(TimeOf(net.Events(0, "kickoff").back()) - goalAt, 5.0, 0.1);
  EXPECT_NE(net.Events(0, "kickoff").back().find("开球"), std::string::npos);
  EXPECT_FALSE(gm().GoalScored);
  EXPECT_EQ(gm().BlueScoreText->text, "1");
}

TEST_F(Goals, TheFifthGoalEndsTheMatchWithTheWinnerAndTheScoreboard) {
  gm().ScoreBlue = 4;
  Credit(me());
  BallInRedGoal();
  ASSERT_TRUE(net.StepUntil([&] { return !net.Events(0, "goal").empty(); }, 60));
  EXPECT_EQ(gm().ScoreBlue, 5);
  const Vector3 at = me().transform().Position();
  net.StepSeconds(5.2);
  const auto kickoffs = net.Events(0, "kickoff");
  ASSERT_FALSE(kickoffs.empty());
  EXPECT_NE(kickoffs.back().find("蓝队胜利"), std::string::npos);
  EXPECT_TRUE(gm().GameEnded);
  EXPECT_TRUE(me().IsGameEndCam);
  EXPECT_NE(me().transform().Position(), at);
  EXPECT_LT(Vector3::Distance(me().transform().Position(), gm().GameEndSpawns[0]), 0.5f);
  ASSERT_NE(me().MVPTEXT, nullptr);
  EXPECT_EQ(me().MVPTEXT->text, "MVP\n得分:\n" + std::to_string(me().score.Get()));
  EXPECT_GE(me().score, 400);
  const auto ends = net.Events(0, "end");
  ASSERT_EQ(ends.size(), 1u);
  const std::string expected = "\"scoreBlue\":5,\"scoreRed\":0,\"winner\":\"Blue\",\"mvp\":[" +
                               std::to_string(me().Object()->Id()) + "]";
  EXPECT_NE(ends[0].find(expected), std::string::npos) << ends[0];
}

TEST_F(Goals, KickOffPointsRotateWithTheGoalsAndThePointZeroHolderOfTheKickingTeamGetsTheBall) {
  World& w = net.world(0);
  RegisterTestBot(w);
  for (const float z : {-15.0f, 15.0f})
    net.runner(0)->Spawn("TestBot", Vector3(10, 0, z))->GetComponent<Player>()->TeamID = Team::Blue;
  net.Step();
  // The bots in the order the reset meets them.
  std::vector<Player*> bots;
  for (Player* p : w.FindObjectsOfType<Player>())
    if (p->isBot) bots.push_back(p);
  ASSERT_EQ(bots.size(), 2u);
  gm().ScoreRed = 1;  // g = 1, and Red scored: Blue kicks off
  gm().BlueScoredTemp = false;
  {
    World::Scope scope(w);
    gm().TeleportAllPlayersToSpawns();
  }
  net.Step(3);
  auto at = [&](Player& p, int point) {
    return Vector3::Distance(p.transform().Position(), gm().team1Spawns[static_cast<size_t>(point)]->Position()) < 0.5f;
  };
  EXPECT_TRUE(at(me(), 1));
  EXPECT_TRUE(at(*bots[0], 2));
  EXPECT_TRUE(at(*bots[1], 0));
  EXPECT_EQ(ball().curPossesor(), bots[1]);
  EXPECT_GT(bots[1]->timers.StartMovementDebuff, 0.0f);
}

TEST_F(Goals, ATieForTheBestScoreGivesTwoMvps) {
  World& w = net.world(0);
  RegisterTestBot(w);
  Player& tied = *net.runner(0)->Spawn("TestBot", Vector3(10, 0, 10))->GetComponent<Player>();
  Player& behind = *net.runner(0)->Spawn("TestBot", Vector3(10, 0, -10))->GetComponent<Player>();
  tied.TeamID = Team::Red;
  behind.TeamID = Team::Red;
  net.Step();
  me().score = 250;
  tied.score = 250;
  behind.score = 100;
  {
    World::Scope scope(w);
    const std::vector<uint32_t> mvps = gm().TeleportGameEnd();
    EXPECT_EQ(mvps, (std::vector<uint32_t>{me().Object()->Id(), tied.Object()->Id()}));
  }
  EXPECT_EQ(me().MVPTEXT->text, "MVP\n得分:\n250");
  EXPECT_EQ(tied.MVPTEXT->text, "MVP\n得分:\n250");
  EXPECT_EQ(behind.MVPTEXT->text, "得分:\n100");
  EXPECT_EQ(gm().indexGameEndTeleport, 3);  // one end point each
}

TEST_F(Goals, ARecentPassIsABlueAssistAndEveryoneElseSeesThePlainNotice) {
  struct Case {
    bool blueScored;
    float passTimer;
    bool secondLast;
    int points;
    const char* notice;
  };
  const Case cases[] = {
      {true, 3.0f, false, 300, "助攻 +300"},  // a pass within the last 7 s
      {true, -1.0f, true, 300, "助攻 +300"},  // the second-last shooter
      {true, -1.0f, false, 0, nullptr},
      {false, 3.0f, false, 0, nullptr},  // Red's goal: the pass window is Blue's only
  };
  for (const Case& c : cases) {
    Player* scorer = nullptr;  // someone else, unknown to this peer
    ball().LastTouchedBlue = scorer;
    ball().SecondLastTouchedBlue = c.secondLast ? &me() : nullptr;
    ball().LastTouchedRed = ball().SecondLastTouchedRed = nullptr;
    me().timers.PassSuccessTimer = c.passTimer;
    const int before = me().score;
    const size_t notices = net.Events(0, "notice").size();
    {
      World::Scope scope(net.world(0));
      me().ScoredGoalCheck(c.blueScored);
    }
    EXPECT_EQ(me().score, before + c.points);
    const auto after = net.Events(0, "notice");
    ASSERT_GT(after.size(), notices);
    if (c.notice)
      EXPECT_NE(after.back().find(c.notice), std::string::npos) << after.back();
    else
      EXPECT_EQ(after.back().find("+"), std::string::npos) << after.back();
  }
}

}  // namespace
}  // namespace soccer::gametest

namespace soccer::gametest {
namespace {

// A free reset puts the ball still on its spot, whatever it was doing: flying,
// spinning or still bending on a curved shot.
TEST_F(Goals, AFreeResetLeavesTheBallStill) {
  {
    World::Scope scope(net.world(0));
    ball().CurPossessorNO = nullptr;
    ball().rb->SetKinematic(false);
    ball().rb->SetVelocity({20.0f, 5.0f, 30.0f});
    ball().rb->SetAngularVelocity({0.0f, 40.0f, 10.0f});
    ball().curveTypeTemp = 1;
    ball().curveDirTemp = {1.0f, 0.0f, 0.0f};
    ball().startTime = static_cast<float>(net.world(0).time().time);
    gm().ResetBall(nullptr);
  }
  net.Step(3);
  EXPECT_LT(ball().rb->Velocity().Magnitude(), 1.0f);
  EXPECT_LT(ball().rb->AngularVelocity().Magnitude(), 1.0f);
  const Vector3 spot = gm().resetPos + Vector3(0.0f, 0.5f, 0.0f);
  EXPECT_LT((ball().transform().Position() - spot).Magnitude(), 0.2f);
}

// Neither reset leaves a last possessor behind, so the next take is no one's pass.
TEST_F(Goals, AResetForgetsTheLastPossessorFreedOrHandedOver) {
  World::Scope scope(net.world(0));
  for (const bool handed : {false, true}) {
    SCOPED_TRACE(handed ? "handed over" : "free");
    BallTestAccess::lastPossesedByClientSide(ball()) = &me();
    gm().ResetBall(handed ? me().Object() : nullptr);
    EXPECT_EQ(ball().lastPossesedByClientSide(), nullptr);
    EXPECT_EQ(ball().curPossesor(), handed ? &me() : nullptr);
  }
}

}  // namespace
}  // namespace soccer::gametest

namespace soccer::gametest {
namespace {

bool Shown(const Text* text) { return text && text->gameObject().ActiveInHierarchy(); }

// The kick-off banner leaves the pitch in view once it has played, a goal
// has a banner of its own, and the scorer's notice stays its four seconds.
TEST_F(Goals, BannersAndNoticesComeAndGoOnTime) {
  ASSERT_TRUE(net.StepUntil([&] { return !Shown(gm().kickOfftext); }, 240)) << "\"开球\" never goes away";
  Credit(me());
  for (int f = 0; f < 60 && net.Events(0, "goal").empty(); ++f) {
    BallInRedGoal();
    net.Step();
  }
  ASSERT_EQ(net.Events(0, "goal").size(), 1u);
  net.Step(2);
  EXPECT_TRUE(Shown(gm().kickOfftext)) << "no goal banner";
  EXPECT_EQ(gm().kickOfftext->text, "进球!");
  ASSERT_TRUE(Shown(gm().notifText));
  EXPECT_EQ(gm().notifText->text.rfind("进球 +400", 0), 0u) << gm().notifText->text;
  net.StepSeconds(3.6);
  EXPECT_TRUE(Shown(gm().notifText)) << "the goal notice ended before its four seconds";
  net.StepSeconds(1.0);  // past the four seconds and the closing
  EXPECT_FALSE(Shown(gm().notifText));
  EXPECT_FALSE(Shown(gm().kickOfftext)) << "the goal banner stays";
}

}  // namespace
}  // namespace soccer::gametest
