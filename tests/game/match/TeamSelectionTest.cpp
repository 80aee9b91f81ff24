#include <gtest/gtest.h>

#include "engine/ui/Text.h"
#include "game/GameHarness.h"
#include "physics/CharacterController.h"

namespace soccer::gametest {
namespace {

// Peers in one public room, each with its footballer seen everywhere.
class Room : public ::testing::Test {
 protected:
  void Open(int peers) {
    for (int i = 0; i < peers; ++i) {
      net.AddPeer();
      ASSERT_TRUE(net.Join(i, UIGameMenu::kPublicRoom, "teams")) << "peer " << i;
    }
    ASSERT_TRUE(net.StepUntil([&] {
      for (int i = 0; i < peers; ++i)
        for (int owner = 0; owner < peers; ++owner)
          if (!net.FootballerOf(owner, i)) return false;
      return true;
    }));
  }
  // The owner writes the team, as RPC_SetTeam would, and the match authority sees it.
  void Put(size_t peer, Team team) {
    net.local(peer).TeamID = team;
    ASSERT_TRUE(net.StepUntil([&] { return net.FootballerOf(peer, 0)->TeamID == team; }));
  }
  void Ask(size_t peer, bool wantsBlue) {
    World::Scope scope(net.world(peer));
    net.gm(peer).SelectTeam(wantsBlue);
  }

  GameHarness net;
};

TEST_F(Room, TwoAheadTheLeadingTeamIsRefusedAndTheOtherAccepted) {
  Open(3);
  Put(0, Team::Blue);
  Put(1, Team::Blue);
  Ask(2, true);
  net.StepSeconds(0.5);
  EXPECT_EQ(net.local(2).TeamID, Team::None);
  ASSERT_EQ(net.Events(2, "notice").size(), 1u);
  EXPECT_NE(net.Events(2, "notice")[0].find("TOO MANY PLAYERS ON THAT TEAM!"), std::string::npos);
  EXPECT_TRUE(net.gm(2).TeamSelectionUI->ActiveSelf());  // the panel stays for the other choice

  Ask(2, false);
  net.StepSeconds(0.5);
  EXPECT_EQ(net.local(2).TeamID, Team::Red);
  EXPECT_FALSE(net.gm(2).TeamSelectionUI->ActiveSelf());
  // Sent to the first Red kick-off point, facing Blue's.
  const Vector3 at = net.local(2).transform().Position();
  EXPECT_NEAR(at.x, Arena()->redKickOff[0].x, 1e-3f);
  EXPECT_NEAR(at.z, Arena()->redKickOff[0].z, 1e-3f);
  EXPECT_GT(net.local(2).transform().Forward().x, 0.99f);
  // Every peer sees the team.
  EXPECT_EQ(net.FootballerOf(2, 0)->TeamID, Team::Red);
  EXPECT_EQ(net.FootballerOf(2, 1)->TeamID, Team::Red);
}

TEST_F(Room, AFullTeamIsRefusedEvenWhenTheLeadIsOne) {
  Open(6);
  for (size_t i : {0, 1, 2}) Put(i, Team::Blue);
  for (size_t i : {3, 4}) Put(i, Team::Red);
  Ask(5, true);
  net.StepSeconds(0.5);
  EXPECT_EQ(net.local(5).TeamID, Team::None);
  EXPECT_EQ(net.Events(5, "notice").size(), 1u);
  Ask(5, false);
  net.StepSeconds(0.5);
  EXPECT_EQ(net.local(5).TeamID, Team::Red);
}

// A footballer of the match authority that no player owns: a bot.
Player& SpawnBot(GameHarness& net, size_t peer, Team team, const Vector3& at) {
  // Every peer must be able to build what it is sent.
  for (size_t i = 0; i < net.peers(); ++i) RegisterTestBot(net.world(i));
  NetworkObject* o = net.runner(peer)->Spawn("TestBot", at);
  Player& bot = *o->GetComponent<Player>();
  bot.TeamID = team;
  return bot;
}

TEST_F(Room, CountersIncludeBotsButTheTeamRuleDoesNot) {
  Open(2);
  Put(0, Team::Blue);
  SpawnBot(net, 0, Team::Blue, {10, 0, 10});
  SpawnBot(net, 0, Team::Blue, {12, 0, 10});
  net.StepSeconds(1.5);  // TeamCheck runs every 0.2 s
  EXPECT_EQ(net.gm(1).BlueTeamNumber->text, "3/3");
  EXPECT_EQ(net.gm(1).RedTeamNumber->text, "0/3");
  Ask(1, true);  // the rule sees Blue 1, Red 0
  net.StepSeconds(0.5);
  EXPECT_EQ(net.local(1).TeamID, Team::Blue);
}

TEST(GoalkeeperSlots, TheFirstInTheBoxHoldsItUntilItWalksOut) {
  GameHarness net;
  net.AddPeer(ArenaScenes::kSinglePlayerArena);
  ASSERT_TRUE(net.Join(0, UIGameMenu::kSinglePlayer));
  GameManager& gm = net.gm(0);
  const Vector3 box = gm.blueBox->transform().Position() - Vector3(0, 2, 0);
  Player& opponent = SpawnBot(net, 0, Team::Red, box + Vector3(-1, 0, -2));  // found first, wrong team
  Player& first = SpawnBot(net, 0, Team::Blue, box);
  Player& second = SpawnBot(net, 0, Team::Blue, box + Vector3(1, 0, 2));
  net.Step(2);
  ASSERT_TRUE(gm.GameStarted);
  EXPECT_EQ(gm.curGKBLUE(), &first);
  EXPECT_EQ(gm.curGKRED(), nullptr);  // a Blue box never gives the Red slot
  (void)opponent;
  first.moveController->Teleport({0, 0, 20});
  net.Step();
  EXPECT_EQ(gm.curGKBLUE(), &second);
  // Coming back does not take the slot back.
  first.moveController->Teleport(box);
  net.Step(3);
  EXPECT_EQ(gm.curGKBLUE(), &second);
}

TEST(GoalkeeperSlots, AskingForATakenSlotOrWithTheBallShowsTheLockedPanel) {
  GameHarness net;
  net.AddPeer(ArenaScenes::kSinglePlayerArena);
  ASSERT_TRUE(net.Join(0, UIGameMenu::kSinglePlayer));
  net.StepSeconds(0.5);
  GameManager& gm = net.gm(0);
  Player& me = net.local(0);
  World::Scope scope(net.world(0));
  gm.Rpc_RequestGK(Team::Blue, me.Object());
  EXPECT_EQ(gm.curGKBLUE(), &me);
  net.Step(2);
  // Sent into its box, 2 m below its centre: on the grass.
  EXPECT_NEAR(me.transform().Position().x, gm.blueBox->transform().Position().x, 1e-3f);
  EXPECT_NEAR(me.transform().Position().y, 0.0f, 0.05f);
  Player& other = SpawnBot(net, 0, Team::Blue, {0, 0, 5});
  other.isBot = false;  // a human asks: the panel is for it
  gm.Rpc_RequestGK(Team::Blue, other.Object());
  EXPECT_TRUE(gm.GKLOCKEDUI->ActiveSelf());
  net.StepSeconds(1.1);
  EXPECT_FALSE(gm.GKLOCKEDUI->ActiveSelf());
  gm.Rpc_RequestGK(Team::None, other.Object());  // no such slot: taken
  EXPECT_TRUE(gm.GKLOCKEDUI->ActiveSelf());
}

}  // namespace
}  // namespace soccer::gametest
