// Options are the player's from the first frame of every launch, whether or
// not the Options screen is ever opened.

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

TEST_F(JourneyTest, FirstLaunchLooksAroundAtTheDefaultSensitivity) {
  const Launch l = Play(FirstVisit({"SinglePlayerButton"}));
  ASSERT_EQ(l.code, 0) << l.err;
  GameManager* gm = l.Instance<GameManager>();
  ASSERT_TRUE(gm && gm->localPlayer && gm->localPlayer->playerInput) << "no footballer of the player's";
  // Zero here is a camera that never turns with the mouse or the look pad.
  EXPECT_EQ(gm->localPlayer->playerInput->sensX, Options::kDefaultSensitivity);
  EXPECT_EQ(gm->localPlayer->playerInput->sensY, Options::kDefaultSensitivity);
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

}  // namespace
}  // namespace soccer::journey
