#pragma once

#include <string_view>

#include "game/menus/AdvertEvent.h"

namespace soccer {

enum class AdvertKind { Interstitial, Rewarded };

constexpr std::string_view AdvertKindName(AdvertKind kind) {
  return kind == AdvertKind::Interstitial ? "interstitial" : "rewarded";
}

// The place of an advertising SDK: what the ad manager asks of it. Our own
// local provider implements it; a real SDK's adapter can replace it without
// the ad manager changing. Every event is raised on the main thread.
class AdvertProvider {
 public:
  virtual ~AdvertProvider() = default;

  // True when Show would play an advert of this kind at once.
  virtual bool IsLoaded(AdvertKind kind) const = 0;
  // Starts loading one in the background; nothing when one is loaded or loading.
  virtual void Load(AdvertKind kind) = 0;
  // Plays the loaded advert full screen; false (and nothing shown) when none is loaded.
  virtual bool Show(AdvertKind kind) = 0;

  // Raised once when the player closes an interstitial.
  AdvertEvent interstitialClosed;
  // Raised once when the player closes a rewarded advert (earned or not).
  AdvertEvent rewardedClosed;
  // Raised once per rewarded advert that has run its full time.
  AdvertEvent rewardedEarned;
};

}  // namespace soccer
