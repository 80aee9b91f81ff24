/*
 * Loads the settings once and builds the menu's progression screens from them on a shared canvas,
 * collecting the results for the caller. The order of the calls is the drawing order, so a screen
 * moved up here ends up beneath the later ones.
 */
#include "game/progression/screens/ProgressionScreens.h"

#include "engine/core/World.h"
#include "game/menus/AdManager.h"
#include "game/progression/CosmeticsData.h"
#include "game/progression/GameSettings.h"
#include "game/progression/LoadoutData.h"
#include "game/progression/screens/UnlockPromptScreen.h"

namespace soccer {

ProgressionScreens::Built ProgressionScreens::Build(World& world, Transform& canvas) {
  const GameSettings settings = GameSettings::Load(world);
  Built built;
  built.currency = CurrencyScreen::Build(world, canvas);
  // The preview stands in Blue's half, clear of the ball on the centre spot.
  const Vector3 previewSpot{0.0f, 0.0f, -20.0f};
  built.customization =
      CustomizationScreen::Build(world, canvas, CosmeticsData::Load(world), LoadoutData::Load(world), previewSpot);
  // Hidden here, unlike the options and redeem screens, which hide themselves in their own Build.
  built.customization.root->SetActive(false);
  built.options = OptionsScreen::Build(world, canvas, settings);
  built.redeem = RedeemScreen::Build(world, canvas, settings);
  built.unlockPrompt = &UnlockPromptScreen::Build(world, canvas);
  built.ads = &AdManager::Create(world, settings);
  return built;
}

}  // namespace soccer
