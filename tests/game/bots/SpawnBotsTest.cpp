/*
 * Checks how a single-player match fills its sides with bots: how many, on which team, under which
 * names, at which spawn points, and when none may appear. The BotMatch tests set the wanted
 * counts, join a match and read the bots back from the world. The three plain tests cover an
 * online match, the parsing of a count and the choices in the menu. Counts and changes to the
 * spawner or its drop-downs come before the join, since joining is what acts on them.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "BotFixture.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/Dropdown.h"

namespace soccer::gametest {
namespace {

// Drops the height, so a footballer that stands higher or lower than its spawn point still counts
// as being on it.
Vector3 Flat(const Vector3& v) { return Vector3(v.x, 0.0f, v.z); }

TEST_F(BotMatch, TwoAlliesAndThreeEnemiesAreNamedInOrderAndSentToTheirKickOffPoints) {
  Start(2, 3);
  const std::vector<AIBot*> all = bots();
  // Must stop here on another count: the loop below indexes three arrays of five by bot number.
  ASSERT_EQ(all.size(), 5u);
  // Allies first (Blue), then enemies (Red); the first of each team keeps goal.
  const Team teams[] = {Team::Blue, Team::Blue, Team::Red, Team::Red, Team::Red};
  const bool keepers[] = {true, false, true, false, false};
  // Blue's bots begin at index 1 and Red's at index 0: the human is on Blue, so two allies and the
  // human face three enemies.
  const Transform* points[] = {gm().team1Spawns[1], gm().team1Spawns[2], gm().team2Spawns[0], gm().team2Spawns[1],
                               gm().team2Spawns[2]};
  net.Step();  // each bot's first tick carries out its pending teleport
  for (size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(i);
    Player& p = *all[i]->player;
    EXPECT_TRUE(p.isBot);
    EXPECT_EQ(p.Nickname.Get().Value(), "球员 " + std::to_string(i));
    EXPECT_EQ(p.TeamID.Get(), teams[i]);
    EXPECT_EQ(all[i]->IsGK, keepers[i]);
    EXPECT_LT(Vector3::Distance(Flat(p.transform().Position()), Flat(points[i]->Position())), 0.01f);
    EXPECT_TRUE(p.NameTag->gameObject().ActiveSelf());
    EXPECT_EQ(p.NameTag->text, p.Nickname.Get().Value());
    // Only the range is checked, both ends included, so whichever value from -1 to 3 a bot was
    // given passes.
    EXPECT_GE(p.glassesIndex.Get(), -1);
    EXPECT_LE(p.glassesIndex.Get(), 3);
    EXPECT_EQ(p.hairColor.Get(), p.hairColor2.Get());
    EXPECT_EQ(p.hairColor.Get().a, 1.0f);
    EXPECT_TRUE(p.HasStateAuthority());
    EXPECT_TRUE(p.HasInputAuthority());
  }
  // One past the last number used in a name: five bots are named 0 to 4.
  EXPECT_EQ(w().FindObjectOfType<SpawnBots>()->botIndex, 5);
  // The human is no bot and stays on Blue.
  EXPECT_FALSE(me().isBot);
  // Half a second more, so that a late change of the human's team would show.
  net.StepSeconds(0.5);
  EXPECT_EQ(me().TeamID.Get(), Team::Blue);
}

TEST_F(BotMatch, AChoiceOfNoBotsSpawnsNoneOnThatSide) {
  Start(2, 0);
  const std::vector<AIBot*> all = bots();
  // With exactly two bots, both found on Blue below, none is left for Red.
  ASSERT_EQ(all.size(), 2u);
  for (const AIBot* b : all) EXPECT_EQ(b->player->TeamID.Get(), Team::Blue);
}

TEST_F(BotMatch, NoBotsWhenTheSpawnerIsInAnotherGameMode) {
  net.AddPeer(ArenaScenes::kSinglePlayerArena, false);
  // Set before the join. The counts below are not zero, so an empty list can only come from the
  // mode.
  w().FindObjectOfType<SpawnBots>(true)->GameMode = 1;
  net.botAllies = 2;
  net.botEnemies = 3;
  ASSERT_TRUE(net.Join(0, UIGameMenu::kSinglePlayer));
  EXPECT_TRUE(bots().empty());
}

TEST(SpawnBotsOnline, AQuickMatchSpawnsNoBotsWhateverTheDropDownsSay) {
  GameHarness net;
  net.AddPeer(ArenaScenes::kOnlineArena, false);
  net.ChooseBots(0, 2, 3);
  ASSERT_TRUE(net.Join(0, UIGameMenu::kQuickMatch));
  // Gives a late spawn a second to show itself.
  net.StepSeconds(1.0);
  EXPECT_TRUE(net.world(0).FindObjectsOfType<AIBot>().empty());
  for (Player* p : net.world(0).FindObjectsOfType<Player>()) EXPECT_FALSE(p->isBot);
}

TEST(SpawnBotsCount, OnlyAWholeTeamSizeIsACount) {
  // The whole text must be a number from 0 to 3. An empty result differs from 0, which is a valid
  // choice of no bots; the eleven nines do not fit a 32-bit int and must be refused, not wrapped.
  const std::pair<std::string, std::optional<int>> cases[] = {
      {"0", 0}, {"2", 2}, {"3", 3}, {"4", std::nullopt}, {"-1", std::nullopt}, {"", std::nullopt},
      {"two", std::nullopt}, {"1 ", std::nullopt}, {" 1", std::nullopt}, {"1.0", std::nullopt},
      {"99999999999", std::nullopt},
  };
  for (const auto& [text, count] : cases) EXPECT_EQ(SpawnBots::ParseCount(text), count) << '"' << text << '"';
}

TEST_F(BotMatch, ABadDropDownTextSpawnsNoneOnThatSideAndSaysSo) {
  net.AddPeer(ArenaScenes::kSinglePlayerArena, false);
  SpawnBots& spawner = *w().FindObjectOfType<SpawnBots>(true);
  spawner.enemyNumberDropDown->ClearOptions();
  spawner.enemyNumberDropDown->AddOptions(std::vector<std::string>{"lots"});
  net.botAllies = 1;
  net.botEnemies = 0;  // not on offer any more: the drop-down keeps "lots"
  ASSERT_TRUE(net.Join(0, UIGameMenu::kSinglePlayer));
  // The unreadable enemy side costs only its own bots: the one ally still comes.
  ASSERT_EQ(bots().size(), 1u);
  EXPECT_EQ(bots()[0]->player->TeamID.Get(), Team::Blue);
  bool logged = false;
  for (const auto& entry : w().log().Entries())
    logged = logged || entry.text.find("\"lots\" is not a team size") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST(SpawnBotsMenu, TheMenuOffersUpToTwoAlliesAndThreeEnemiesAndAFullMatchByDefault) {
  GameHarness net;
  net.AddPeer(ArenaScenes::kSinglePlayerArena, false);
  const SpawnBots& spawner = *net.world(0).FindObjectOfType<SpawnBots>(true);
  ASSERT_NE(spawner.allyNumberDropDown, nullptr);
  ASSERT_NE(spawner.enemyNumberDropDown, nullptr);
  auto texts = [](const Dropdown& d) {
    std::vector<std::string> out;
    for (const DropdownOption& o : d.Options()) out.push_back(o.text);
    return out;
  };
  EXPECT_EQ(texts(*spawner.allyNumberDropDown), (std::vector<std::string>{"0", "1", "2"}));
  EXPECT_EQ(texts(*spawner.enemyNumberDropDown), (std::vector<std::string>{"0", "1", "2", "3"}));
  // Each text sits at the index equal to its number, so value 2 selects "2" here and value 3
  // selects "3" below.
  EXPECT_EQ(spawner.allyNumberDropDown->Value(), 2);
  EXPECT_EQ(spawner.enemyNumberDropDown->Value(), 3);
}

}  // namespace
}  // namespace soccer::gametest
