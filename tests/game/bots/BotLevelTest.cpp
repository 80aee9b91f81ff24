#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "BotFixture.h"
#include "engine/data/DataError.h"
#include "engine/data/DataFile.h"
#include "engine/ui/Dropdown.h"
#include "game/bots/BotData.h"
#include "game/headless/HeadlessClient.h"
#include "game/headless/HeadlessOptions.h"

namespace soccer::gametest {
namespace {

BotData ShippedBots() {
  return BotData::FromFile(DataFile::Load(std::filesystem::path(SOCCER_DATA_DIR), "bots"));
}

TEST(BotLevels, TheShippedLevelsLoadAndNormalKeepsTheControllersOwnTimings) {
  const BotData d = ShippedBots();
  const BotTuning& easy = d.Level(BotLevel::Easy);
  const BotTuning& normal = d.Normal();
  const BotTuning& hard = d.Level(BotLevel::Hard);
  // Normal plays as the controller always has: its timings are the class's own.
  const AIBot plain;
  EXPECT_EQ(normal.reactionScale, plain.reactionScale);
  EXPECT_EQ(normal.actionDelayMin, plain.actionDelayMin);
  EXPECT_EQ(normal.actionDelayMax, plain.actionDelayMax);
  EXPECT_EQ(normal.keeperReach, plain.keeperReach);
  // Easy is slower, wilder and shier than normal, hard the other way (hard's
  // edge is pace and pressing: its shots may spread as wide as normal's).
  EXPECT_GT(easy.reactionScale, normal.reactionScale);
  EXPECT_LT(hard.reactionScale, normal.reactionScale);
  EXPECT_GT(easy.actionDelayMax, normal.actionDelayMax);
  EXPECT_LT(hard.actionDelayMax, normal.actionDelayMax);
  EXPECT_GT(easy.shootAccuracyX, normal.shootAccuracyX);
  EXPECT_LE(hard.shootAccuracyX, normal.shootAccuracyX);
  EXPECT_LT(easy.tackleFreq, normal.tackleFreq);
  EXPECT_GT(hard.tackleFreq, normal.tackleFreq);
  EXPECT_LT(easy.keeperReach, hard.keeperReach);

  AIBot bot;
  hard.ApplyTo(bot);
  EXPECT_EQ(bot.tackleFreq, hard.tackleFreq);
  EXPECT_EQ(bot.reactionScale, hard.reactionScale);
  EXPECT_EQ(bot.actionDelayMin, hard.actionDelayMin);
  EXPECT_EQ(bot.keeperReach, hard.keeperReach);

  EXPECT_EQ(BotLevelFromName("hard"), BotLevel::Hard);
  EXPECT_EQ(BotLevelFromName("Hard"), std::nullopt);
  EXPECT_EQ(BotLevelName(BotLevel::Easy), "easy");
}

TEST(BotLevels, ADamagedLevelTableIsRefusedWithTheKeyThatIsWrong) {
  const std::string level = R"({"dribbleFreq":0.3,"passFreq":0.4,"tackleFreq":0.6,"shootAccuracyX":6.5,"shootAccuracyY":3)";
  auto file = [&](const std::string& easyExtra, const std::string& levels = "") {
    const std::string body = levels.empty() ? R"("easy":)" + level + easyExtra + R"(},"normal":)" + level +
                                                  R"(},"hard":)" + level + "}"
                                            : levels;
    return R"({"levels":{)" + body + R"(},"spawner":{"position":[0,0.5,22]}})";
  };
  // The well-formed table loads, with the optional timings at their defaults.
  const BotData ok = BotData::FromFile(DataFile::Parse(file(""), "bots.json"));
  EXPECT_EQ(ok.Level(BotLevel::Easy).actionDelayMax, 0.6f);
  const BotData timed = BotData::FromFile(DataFile::Parse(file(R"(,"actionDelay":[0.5,1.0],"reactionScale":2)"), "bots.json"));
  EXPECT_EQ(timed.Level(BotLevel::Easy).actionDelayMin, 0.5f);
  EXPECT_EQ(timed.Level(BotLevel::Easy).reactionScale, 2.0f);

  struct Case {
    const char* what;
    std::string text;
    const char* named;
  };
  const Case cases[] = {
      {"the old single controller", R"({"controller":{},"spawner":{"position":[0,0.5,22]}})", "controller"},
      {"a level missing", file("", R"("easy":)" + level + R"(},"normal":)" + level + "}"), "hard"},
      {"an unknown level", file("", R"("easy":)" + level + R"(},"normal":)" + level + R"(},"hard":)" + level +
                                        R"(},"brutal":)" + level + "}"),
       "brutal"},
      {"delays the wrong way round", file(R"(,"actionDelay":[1.0,0.5])"), "actionDelay"},
      {"a delay of one number", file(R"(,"actionDelay":[0.5])"), "actionDelay"},
      {"a bot that decides every frame", file(R"(,"actionDelay":[0.0,0.1])"), "actionDelay"},
      {"no reaction at all", file(R"(,"reactionScale":0)"), "reactionScale"},
      {"a keeper reaching across the box", file(R"(,"keeperReach":40)"), "keeperReach"},
      {"a tackle chance above one", file(R"(,"tackleFreq":1.5)"), "tackleFreq"},
  };
  for (const Case& c : cases) {
    try {
      BotData::FromFile(DataFile::Parse(c.text, "bots.json"));
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const DataError& e) {
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << c.what << ": " << e.what();
    }
  }
}

// The menu's choice reaches the enemies only: the allies are the player's side and play normal.
TEST_F(BotMatch, TheLevelChosenOnTheMenuIsTheEnemiesAndTheAlliesPlayNormal) {
  net.botAllies = 1;
  net.botEnemies = 2;
  net.AddPeer(ArenaScenes::kSinglePlayerArena, false);
  SpawnBots& spawner = *w().FindObjectOfType<SpawnBots>(true);
  ASSERT_NE(spawner.botLevelDropDown, nullptr);
  std::vector<std::string> labels;
  for (const DropdownOption& o : spawner.botLevelDropDown->Options()) labels.push_back(o.text);
  EXPECT_EQ(labels, (std::vector<std::string>{"简单", "普通", "困难"}));
  EXPECT_EQ(spawner.ChosenLevel(), BotLevel::Normal);  // the menu's default
  spawner.botLevelDropDown->SetValue(static_cast<int>(BotLevel::Hard));
  ASSERT_TRUE(net.Join(0, UIGameMenu::kSinglePlayer));

  const BotData shipped = ShippedBots();
  const BotTuning& hard = shipped.Level(BotLevel::Hard);
  const BotTuning& normal = shipped.Normal();
  int enemies = 0, allies = 0;
  for (AIBot* bot : bots()) {
    const bool red = bot->player->TeamID.Get() == Team::Red;
    const BotTuning& want = red ? hard : normal;
    (red ? enemies : allies) += 1;
    EXPECT_EQ(bot->tackleFreq, want.tackleFreq);
    EXPECT_EQ(bot->shootAccuracyX, want.shootAccuracyX);
    EXPECT_EQ(bot->reactionScale, want.reactionScale);
    EXPECT_EQ(bot->actionDelayMax, want.actionDelayMax);
    EXPECT_EQ(bot->keeperReach, want.keeperReach);
  }
  EXPECT_EQ(enemies, 2);
  EXPECT_EQ(allies, 1);

  // A choice that names no level plays normal and says so.
  spawner.botLevelDropDown->ClearOptions();
  spawner.botLevelDropDown->AddOptions(std::vector<std::string>{"brutal"});
  spawner.botLevelDropDown->SetValue(0);
  EXPECT_EQ(spawner.ChosenLevel(), BotLevel::Normal);
  bool logged = false;
  for (const auto& entry : w().log().Entries()) logged = logged || entry.text.find("\"brutal\" is not a level") != std::string::npos;
  EXPECT_TRUE(logged);
  EXPECT_EQ(SpawnBots::ParseLevel("hard"), BotLevel::Hard);
  EXPECT_EQ(SpawnBots::ParseLevel("困难"), BotLevel::Hard);
}

// The timings a level changes: the action decisions' spacing, how long a
// movement decision holds and how far the keeper dives.
TEST_F(BotMatch, TheLevelsTimingsAndKeeperReachDriveTheDecisions) {
  Start(0, 1);
  net.StepSeconds(5.0);
  AIBot& bot = *bots()[0];
  World::Scope scope(w());
  bot.actionDelayMin = 1.0f;
  bot.actionDelayMax = 1.2f;
  for (int i = 0; i < 50; ++i) {
    bot.CheckActionTimer = -1.0f;
    bot.CheckMovementTimer = 10.0f;
    bot.FrameStep(0.0f);
    EXPECT_GE(bot.CheckActionTimer, 1.0f);
    EXPECT_LE(bot.CheckActionTimer, 1.2f);
  }

  // An opponent holds the ball far off: every hold time is stretched by the scale.
  Give(me());
  Place(me(), {-30, 0, 20});
  Place(*bot.player, {30, 0, -20});
  bot.reactionScale = 3.0f;
  float longest = 0.0f;
  for (int i = 0; i < 400; ++i) {
    bot.MovementDecision();
    longest = std::max(longest, bot.CheckMovementTimer);
    EXPECT_LE(bot.CheckMovementTimer, 2.0f * 3.0f);
  }
  EXPECT_GT(longest, 2.0f);  // beyond what normal could draw

  // A keeper in stance dives at a ball 6 m off only with the reach for it.
  PlaceBall(bot.player->transform().Position() + Vector3(6, 0.2f, 0));
  bot.player->switchedStance = true;
  for (const float reach : {5.0f, 7.0f}) {
    SCOPED_TRACE(reach);
    bot.keeperReach = reach;
    bot.shootCooldown = 0.0f;
    record(bot) = GameplayInput{};
    bot.ActionDecision();
    EXPECT_EQ(record(bot).Shift, reach > 6.0f);
  }
}

// The real way in: `--bot-level` on the headless client sets the menu's choice.
TEST(BotLevelRun, TheBotLevelOptionReachesTheEnemies) {
  HeadlessOptions o;
  o.allies = 1;
  o.enemies = 1;
  o.botLevel = "easy";
  o.seconds = 2.0;
  HeadlessClient run(o);
  std::ostringstream out, err;
  ASSERT_EQ(run.Run(out, err), 0) << err.str();
  World& world = *run.GetWorld();
  World::Scope scope(world);
  bool said = false;
  for (const auto& entry : world.log().Entries()) said = said || entry.text == "SpawnBots: enemies at easy";
  EXPECT_TRUE(said);  // the match's bots are gone with the session; the spawner said what it chose
}

}  // namespace
}  // namespace soccer::gametest
