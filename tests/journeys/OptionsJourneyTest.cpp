// Options are the player's from the first frame of every launch, whether or
// not the Options screen is ever opened.

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/input/InputService.h"
#include "engine/platform/QualitySettings.h"
#include "engine/platform/Screen.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/input/Options.h"
#include "game/input/PlayerInput.h"
#include "game/match/GameManager.h"
#include "game/player/Player.h"
#include "journeys/Journey.h"

namespace soccer::journey {
namespace {

// The view's heading in degrees at the end of a launch: where the player's camera looks.
float CameraYaw(const Launch& l) {
  const GameManager* gm = l.Instance<GameManager>();
  if (!gm || !gm->localPlayer || !gm->localPlayer->CameraPivot) {
    ADD_FAILURE() << "no camera of the player's";
    return 0.0f;
  }
  return gm->localPlayer->CameraPivot->Rotation().EulerAngles().y;
}

TEST_F(JourneyTest, FirstLaunchTurnsTheCameraWithTheMouse) {
  // Two first launches into a match, one of them with the mouse moved right
  // once the footballer is on the pitch, as the window reports a move.
  constexpr float kPixels = 200.0f;
  const std::filesystem::path script = DataDir() / "mouse.jsonl";
  std::ofstream(script) << "{\"t\": 3.0, \"MouseMovement\": [" << kPixels << ", 0]}\n";
  HeadlessOptions moved = Options(FirstVisit({"SinglePlayerButton"}));
  moved.dataDir = (DataDir() / "moved").string();
  moved.inputScript = script.string();
  HeadlessOptions still = Options(FirstVisit({"SinglePlayerButton"}));
  still.dataDir = (DataDir() / "still").string();
  std::filesystem::create_directories(moved.dataDir);
  std::filesystem::create_directories(still.dataDir);

  const Launch a = Run(moved);
  ASSERT_EQ(a.code, 0) << a.err;
  const Launch b = Run(still);
  ASSERT_EQ(b.code, 0) << b.err;
  GameManager* gm = a.Instance<GameManager>();
  ASSERT_TRUE(gm && gm->localPlayer && gm->localPlayer->playerInput) << "no footballer of the player's";
  // Zero here is a camera that never turns with the mouse or the look pad.
  EXPECT_EQ(gm->localPlayer->playerInput->sensX, Options::kDefaultSensitivity);
  EXPECT_EQ(gm->localPlayer->playerInput->sensY, Options::kDefaultSensitivity);
  const float expected = kPixels * a.world().Service<InputService>().mouseAxisScale * Options::kDefaultSensitivity;
  const float turned = std::remainder(CameraYaw(a) - CameraYaw(b), 360.0f);
  EXPECT_NEAR(turned, expected, 0.5f) << "the camera did not turn with the mouse";
}

TEST_F(JourneyTest, ShadowsAndResolutionLeftLastTimeHoldWithoutOpeningOptions) {
  {
    const Launch l = Play(FirstVisit({"OptionsButton", "Shadows"}));
    ASSERT_EQ(l.code, 0) << l.err;
    EXPECT_FALSE(l.world().Service<QualitySettings>().ShadowsEnabled());
    // The low resolution, as the drop-down (drawn by the window) would leave it.
    l.world().Service<PlayerPrefs>().SetInt("ResolutionIndex", 0);
  }
  const Launch l = Play({"SinglePlayerButton"});
  ASSERT_EQ(l.code, 0) << l.err;
  EXPECT_FALSE(l.world().Service<QualitySettings>().ShadowsEnabled());
  EXPECT_EQ(l.world().Service<Screen>().Width(), 640);
  EXPECT_EQ(l.world().Service<Screen>().Height(), 360);
}

TEST_F(JourneyTest, OpeningOptionsOrLaunchingLeavesTheWindowModeAlone) {
  // A window the player keeps in a window stays one; only F11 or the
  // window's own controls change that.
  const Launch l = Play(FirstVisit({"OptionsButton"}));
  ASSERT_EQ(l.code, 0) << l.err;
  EXPECT_FALSE(l.world().Service<Screen>().FullScreen());
  EXPECT_EQ(l.world().Service<Screen>().Width(), 1280) << "the stored size is still applied";
}

}  // namespace
}  // namespace soccer::journey
