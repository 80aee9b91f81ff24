#pragma once

#include "game/progression/screens/CurrencyScreen.h"
#include "game/progression/screens/CustomizationScreen.h"
#include "game/progression/screens/OptionsScreen.h"
#include "game/progression/screens/RedeemScreen.h"

namespace soccer {

class AdManager;
class Transform;
class UIUnlockPrompt;
class World;

// Everything of progression a menu scene needs, in drawing order on one
// canvas: the balance and earned-coins notice, the customization screen
// (hidden until opened), the options and redeem-code screens (hidden until
// opened), the unlock prompt on top; and the run's ad manager. Data comes from data/.
// The game menu shows the screens and calls ShowAd, StartMatch and the rest.
class ProgressionScreens {
 public:
  struct Built {
    CurrencyScreen::Built currency;
    CustomizationScreen::Built customization;
    OptionsScreen::Built options;
    RedeemScreen::Built redeem;
    UIUnlockPrompt* unlockPrompt = nullptr;
    AdManager* ads = nullptr;
  };

  static Built Build(World& world, Transform& canvas);
};

}  // namespace soccer
