/*
 * Checks the footballer's tuning file from its text to a running match. The shipped JSON is
 * compared with the defaults in code, then edited in memory to show that a good value is read and
 * a bad one is refused with a message naming its key. The last test writes an edited copy of the
 * whole data folder to a temporary place and plays a match from it. Edits are made by replacing a
 * piece of the shipped text, so they depend on its exact spelling and spacing.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "engine/data/DataError.h"
#include "engine/data/DataFile.h"
#include "game/GameHarness.h"
#include "game/player/PlayerTuning.h"
#include "physics/CharacterController.h"

namespace soccer::gametest {
namespace {

namespace fs = std::filesystem;

// Returns an empty string when the file cannot be opened; Edited then reports its piece as not
// found.
std::string ShippedText() {
  std::ifstream in(fs::path(SOCCER_DATA_DIR) / "player.json", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The shipped text with one piece replaced; the piece must be there.
std::string Edited(const std::string& from, const std::string& to) {
  std::string text = ShippedText();
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  // EXPECT_NE does not stop the function, and replace at npos would throw, so the replacement is
  // skipped and the text returned unchanged.
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The values in data/ are the ones the footballer has always played with:
// moving them into the file changed nothing.
TEST(PlayerTuningData, TheShippedFileHoldsTheDefaultValues) {
  const PlayerTuning shipped = PlayerTuning::FromFile(DataFile::Load(fs::path(SOCCER_DATA_DIR), "player"));
  // Equality alone would still hold if the file and the defaults were changed together. The
  // literal values below pin a few of them.
  EXPECT_TRUE(shipped == PlayerTuning{});
  EXPECT_EQ(shipped.SprintSpeed, 7.0f);
  EXPECT_EQ(shipped.ShootMaxCurve, 1.3f);
  EXPECT_EQ(shipped.PredictionMovementRadiusMultiplier, 0.1f);
}

TEST(PlayerTuningData, AnEditedValueIsReadAndADamagedOneIsRefusedWithItsKey) {
  // The closing quote in the searched piece keeps it from matching "SprintSpeedBall".
  const PlayerTuning faster =
      PlayerTuning::FromFile(DataFile::Parse(Edited("\"SprintSpeed\": 7", "\"SprintSpeed\": 9.5"), "data/player.json"));
  EXPECT_EQ(faster.SprintSpeed, 9.5f);
  EXPECT_EQ(faster.SprintSpeedBall, 7.0f);  // its neighbour is its own key

  struct Case {
    const char* what;
    std::string text;
    const char* message;
  };
  // Each row breaks one rule: range, presence, known keys, the order of a minimum and its maximum,
  // or type. A minimum curve of 2, for instance, lies above the shipped maximum of 1.3. The last
  // row asks only for the key's path, not for the wording around it.
  const Case cases[] = {
      {"a slipped digit", Edited("\"SprintSpeed\": 7", "\"SprintSpeed\": 700"),
       "key \"running.SprintSpeed\" must be from 0 to 30 (is 700)"},
      {"a value left out", Edited("\"HeaderForce\": 20,", ""), "key \"tackling.HeaderForce\" is missing"},
      {"a misspelt key", Edited("\"UpForce\"", "\"UpFroce\""), "key \"dribbling.UpFroce\" is not a known key"},
      {"a group left out", "{}", "key \"running\" is missing"},
      {"a shot weaker than its minimum", Edited("\"ShootMaxForce\": 50", "\"ShootMaxForce\": 10"),
       "key \"shooting.ShootMaxForce\" must not be below \"ShootMinForce\""},
      {"a tap the wrong way round", Edited("\"TapMaxForce\": 30", "\"TapMaxForce\": 14"),
       "key \"dribbling.TapMaxForce\" must not be below \"TapMinForce\""},
      {"a curl that straightens as it charges", Edited("\"ShootMinCurve\": 0", "\"ShootMinCurve\": 2"),
       "key \"shooting.ShootMaxCurve\" must not be below \"ShootMinCurve\""},
      {"a word for a number", Edited("\"TackleSpeed\": 12", "\"TackleSpeed\": \"fast\""), "tackling.TackleSpeed"},
  };
  for (const Case& c : cases) {
    try {
      PlayerTuning::FromFile(DataFile::Parse(c.text, "data/player.json"));
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const DataError& e) {
      const std::string message = e.what();
      // rfind from position 0 can match only at the very start, so this checks that the message
      // begins with the file's name.
      EXPECT_EQ(message.rfind("data/player.json: ", 0), 0u) << c.what << ": " << message;
      EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
    }
  }
}

// A copy of data/ with a faster footballer: the human's footballer and the
// bots are built with the file's values, and the human runs at the new pace.
TEST(PlayerTuningData, TheFootballersOfAMatchPlayWithTheFilesValues) {
  // The process id keeps test runs going on at the same time out of each other's folder. A
  // leftover under the same name is removed before copying.
  const fs::path assets = fs::temp_directory_path() / ("player-tuning-" + std::to_string(::getpid()));
  fs::remove_all(assets);
  fs::copy(fs::path(SOCCER_DATA_DIR), assets, fs::copy_options::recursive);
  {
    // The stream has its own block so that it is flushed and closed before the match reads the
    // file.
    std::ofstream out(assets / "player.json", std::ios::binary | std::ios::trunc);
    out << Edited("\"SprintSpeed\": 7", "\"SprintSpeed\": 9.5");
  }
  {
    // The harness is destroyed at the end of this block, before its data folder is deleted.
    GameHarness net;
    net.assets = assets;
    net.botAllies = 1;
    net.AddPeer(ArenaScenes::kSinglePlayerArena);
    ASSERT_TRUE(net.Join(0, UIGameMenu::kSinglePlayer));
    net.StepSeconds(1.0);
    Player& me = net.local(0);
    EXPECT_EQ(me.tuning.SprintSpeed, 9.5f);
    int bots = 0;
    for (Player* p : net.world(0).FindObjectsOfType<Player>())
      if (p->isBot) {
        ++bots;
        EXPECT_EQ(p->tuning.SprintSpeed, 9.5f);
      }
    // Without at least one bot the loop above would have checked nothing.
    EXPECT_GE(bots, 1);

    // Running towards Red's goal from near Blue's, with a full bar and no sprint.
    me.moveController->Teleport({35, 0, 0});
    net.world(0).Service<InputService>().SetAxis("Vertical", 1.0f);
    // At 9.5 a second this covers at most 28.5 units, so a start at 35 leaves room to reach and
    // hold full speed.
    net.StepSeconds(3.0);
    const Vector3 v = me.moveController->RealVelocity();
    EXPECT_NEAR(Vector3(v.x, 0, v.z).Magnitude(), 9.5f, 0.1f);
  }
  fs::remove_all(assets);
}

}  // namespace
}  // namespace soccer::gametest
