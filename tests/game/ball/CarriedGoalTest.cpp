#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/GameHarness.h"

namespace soccer::gametest {
namespace {

// A footballer who runs the ball into the net scores it before any shot of
// his is recorded: the judge sees a held ball sitting in the goal. Four peers
// in one room; peer 0 is the match authority and judges both goals, peer 1
// plays Red, peers 2 and 3 Blue. Every case ends with a Blue goal in Red's net.
struct CarryCase {
  const char* name;
  int shooter;   // the peer whose footballer kicks the ball first; -1 for none
  int carrier;   // the peer whose footballer then holds the ball in Red's net
  int scorer;    // the peer credited on every peer; -1 for nobody
  int assister;  // -1 for nobody
};

void PrintTo(const CarryCase& c, std::ostream* os) { *os << c.name; }

class CarriedGoal : public ::testing::TestWithParam<CarryCase> {};

std::string IdField(GameHarness& net, const char* field, int owner) {
  if (owner < 0) return std::string("\"") + field + "\":null";
  Player* p = net.FootballerOf(static_cast<size_t>(owner), 0);
  return std::string("\"") + field + "\":" + (p ? std::to_string(p->Object()->Id()) : std::string("?"));
}

TEST_P(CarriedGoal, EveryPeerCreditsTheFootballerWhoCarriedTheBallIn) {
  const CarryCase& c = GetParam();
  GameHarness net;
  for (size_t i = 0; i < 4; ++i) {
    net.AddPeer();
    ASSERT_TRUE(net.Join(i, UIGameMenu::kPublicRoom, "carry")) << "peer " << i;
  }
  ASSERT_TRUE(net.StepUntil([&] { return net.gm(0).GameStarted && !net.Events(0, "kickoff").empty(); }, 900));
  const Team teams[] = {Team::None, Team::Red, Team::Blue, Team::Blue};
  for (size_t i = 1; i < 4; ++i) {
    World::Scope scope(net.world(i));
    net.local(i).RPC_SetTeam(teams[i]);
  }
  ASSERT_TRUE(net.StepUntil([&] {
    for (size_t owner = 1; owner < 4; ++owner)
      for (size_t i = 0; i < 4; ++i)
        if (!net.FootballerOf(owner, i) || net.FootballerOf(owner, i)->TeamID.Get() != teams[owner]) return false;
    return true;
  }));
  net.StepSeconds(0.5);  // the teleports to the kick-off points are done

  // Takes the ball's authority for peer i and runs `act` there with it.
  const auto withBall = [&](size_t i, const std::function<void()>& act) {
    bool held = false;
    {
      World::Scope scope(net.world(i));
      net.ball(i).auth->RequestAuthority(true, [&] { held = true; });
    }
    ASSERT_TRUE(net.StepUntil([&] { return held; }, 120)) << "peer " << i << " never got the ball";
    World::Scope scope(net.world(i));
    act();
  };

  if (c.shooter >= 0) {
    const auto s = static_cast<size_t>(c.shooter);
    withBall(s, [&] { net.ball(s).ShootBall({0, 0.5f, 0}, {8, 2, 0}, {}, 0, &net.local(s), false); });
    ASSERT_TRUE(net.StepUntil([&] { return net.ball(0).LastTouchedBlue == net.FootballerOf(s, 0); }, 120));
  }
  const auto k = static_cast<size_t>(c.carrier);
  const size_t shotsBefore = net.Events(k, "shot").size();
  withBall(k, [&] { net.ball(k).Rpc_ChangePossesorToAll(net.local(k).Object(), true); });
  ASSERT_TRUE(net.StepUntil([&] { return net.ball(0).curPossesor() == net.FootballerOf(k, 0); }, 120));
  {
    // Into Red's net, facing its back: the ball at his feet is behind the line.
    World::Scope scope(net.world(k));
    const Vector3 net0 = net.gm(k).inGoalRed->transform().Position();
    const float y = net.local(k).transform().Position().y;
    net.local(k).RPC_Teleport({net0.x + 0.6f, y, net0.z}, {net0.x - 20.0f, y, net0.z});
  }
  ASSERT_TRUE(net.StepUntil([&] {
    for (size_t i = 0; i < 4; ++i)
      if (net.Events(i, "goal").empty()) return false;
    return true;
  }, 240)) << "the held ball in the net was never given as a goal";
  // No shot came first: the ball was still held when the judge gave it.
  EXPECT_EQ(net.Events(k, "shot").size(), shotsBefore);
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE("peer " + std::to_string(i));
    const auto goals = net.Events(i, "goal");
    ASSERT_EQ(goals.size(), 1u);
    EXPECT_NE(goals[0].find("\"blueScored\":true"), std::string::npos) << goals[0];
    EXPECT_NE(goals[0].find(IdField(net, "scorer", c.scorer)), std::string::npos) << goals[0];
    EXPECT_NE(goals[0].find(IdField(net, "assister", c.assister)), std::string::npos) << goals[0];
  }
}

INSTANTIATE_TEST_SUITE_P(
    Carries, CarriedGoal,
    ::testing::Values(CarryCase{"alone", -1, 3, 3, -1},
                      // A teammate's kick before the carry is the assist.
                      CarryCase{"afterATeammatesKick", 2, 3, 3, 2},
                      // His own kick first: he gets no assist for his own goal.
                      CarryCase{"afterHisOwnKick", 3, 3, 3, -1},
                      // Red holds it behind his own line: the Blue kick before stays the goal.
                      CarryCase{"heldByTheOtherSide", 2, 1, 2, -1}),
    [](const ::testing::TestParamInfo<CarryCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace soccer::gametest
