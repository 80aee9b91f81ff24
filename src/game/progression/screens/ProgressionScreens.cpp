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
  built.customization =
      CustomizationScreen::Build(world, canvas, CosmeticsData::Load(world), LoadoutData::Load(world));
  built.customization.root->SetActive(false);
  built.options = OptionsScreen::Build(world, canvas, settings);
  built.unlockPrompt = &UnlockPromptScreen::Build(world, canvas);
  built.ads = &AdManager::Create(world, settings);
  return built;
}

}  // namespace soccer
