#pragma once

#include "engine/core/Component.h"

namespace soccer {

class AdvertProvider;
class World;
struct GameSettings;

// The game's one wrapper around the advertising provider, for the whole
// run (it survives scene loads; copies made by reloaded scenes remove
// themselves). The game menu asks for an interstitial on its first frame;
// at most one plays per run start and per match, since spawning the local
// footballer re-arms it (adShowed = 0). The rewarded advert pays 200 coins
// when the provider says it was watched to the end. Every interstitial
// attempt counts towards the review request ("Review"). It is reached through
// its own World (World::GetInstance), never through whichever World is
// current: one process may run several.
class AdManager : public Component {
 public:
  static constexpr int kRewardCoins = 200;

  // The run's ad manager with our local provider timed by the settings; a
  // scene that calls this again gets the one that already exists.
  static AdManager& Create(World& world, const GameSettings& settings);

  // 1 once an interstitial has been shown since the manager was last armed.
  int adShowed = 0;
  // Set before activating to use another provider; otherwise our local one
  // is added to this object.
  AdvertProvider* provider = nullptr;

  void ShowAd();
  void ShowRewardedAd();

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void LoadAd();
  void LoadRewardAd();
  void OnInterstitialAdClosedEvent();
  void OnRewardEarned();
  void OnRewardedAdClosed();
  void DestroyDuplicate();

  bool duplicate_ = false;
};

}  // namespace soccer
