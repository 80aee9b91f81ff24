#pragma once

#include <span>

#include "engine/core/Component.h"
#include "game/menus/AdvertProvider.h"

namespace soccer {

class Button;
class GameObject;
class Text;

// Our own advertising provider: adverts that "load" after a short delay and
// play as a full-screen UI-model panel (the client draws it like any menu)
// with a close button. An interstitial can be closed after a moment; a
// rewarded advert can be closed at any time but raises its earned event
// only once it has run its full time. Headless runs drive it like the
// player would, by pressing the close button.
//
// Lives on the ad manager's object, so its panel survives scene loads with it.
class AdvertLocalProvider : public Component, public AdvertProvider {
 public:
  enum class State { Empty, Loading, Loaded, Showing };

  float loadSeconds = 1.5f;
  float interstitialCloseAfterSeconds = 2.0f;
  float rewardedSeconds = 5.0f;

  bool IsLoaded(AdvertKind kind) const override { return StateOf(kind) == State::Loaded; }
  void Load(AdvertKind kind) override;
  bool Show(AdvertKind kind) override;

  State StateOf(AdvertKind kind) const { return kind == AdvertKind::Interstitial ? interstitial_ : rewarded_; }
  bool IsShowing() const { return showing_; }
  // A rewarded advert on screen that has not yet been watched long enough to pay.
  bool RewardPending() const { return showing_ && showingKind_ == AdvertKind::Rewarded && !earned_; }
  // The full-screen panel and its close button (shown while an advert plays).
  GameObject* Panel() const { return panel_; }
  Button* CloseButton() const { return close_; }

  std::span<const NamedMethod> Methods() const override;

 protected:
  void Awake() override;
  void Update() override;

 private:
  void BuildPanel();
  void FinishLoadingInterstitial();
  void FinishLoadingRewarded();
  void OnClosePressed();
  void Refresh();
  State& StateRef(AdvertKind kind) { return kind == AdvertKind::Interstitial ? interstitial_ : rewarded_; }

  State interstitial_ = State::Empty;
  State rewarded_ = State::Empty;
  bool showing_ = false;
  AdvertKind showingKind_ = AdvertKind::Interstitial;
  float shownFor_ = 0.0f;
  bool earned_ = false;

  GameObject* panel_ = nullptr;
  Text* title_ = nullptr;
  Text* countdown_ = nullptr;
  Button* close_ = nullptr;
};

}  // namespace soccer
