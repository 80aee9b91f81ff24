/*
 * Decides when an advert may play and what follows it, while the provider does the loading and
 * showing. A show request plays an advert only if one is already loaded; otherwise it just starts
 * a load, and the caller has to ask again later. Closing an advert loads the next one of its kind,
 * and an earned reward is paid into the coin balance.
 */
#include "game/menus/AdManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/menus/AdvertLocalProvider.h"
#include "game/progression/CurrencyManager.h"
#include "game/progression/GameSettings.h"

namespace soccer {

namespace {
constexpr std::string_view kReviewKey = "Review";
}  // namespace

AdManager& AdManager::Create(World& world, const GameSettings& settings) {
  if (AdManager* existing = world.GetInstance<AdManager>()) return *existing;
  GameObject& o = world.CreateObject("AdManager");
  // Kept inactive while it is assembled, so that Awake finds the provider already set and does not
  // fall back to its own choice.
  o.SetActive(false);
  AdvertLocalProvider& local = o.AddComponent<AdvertLocalProvider>();
  local.loadSeconds = settings.advertLoadSeconds;
  local.interstitialCloseAfterSeconds = settings.interstitialCloseAfterSeconds;
  local.rewardedSeconds = settings.rewardedSeconds;
  AdManager& manager = o.AddComponent<AdManager>();
  manager.provider = &local;
  o.SetActive(true);
  return manager;
}

void AdManager::Awake() {
  AdManager* existing = world().GetInstance<AdManager>();
  if (existing && existing != this) {
    // Removed next frame: freeing the object now would pull it out from
    // under the code that is still adding this component.
    duplicate_ = true;
    // Until the removal next frame the copy stays disabled, and the early return leaves the
    // existing instance registered.
    SetEnabled(false);
    world().scheduler().NextFrame(this, [this] { DestroyDuplicate(); });
    return;
  }
  world().SetInstance(this);
  world().DontDestroyOnLoad(gameObject());
  if (!provider) {
    auto* local = GetComponent<AdvertLocalProvider>();
    provider = local ? local : &gameObject().AddComponent<AdvertLocalProvider>();
  }
}

void AdManager::DestroyDuplicate() { world().Destroy(gameObject()); }

void AdManager::Start() { adShowed = 0; }

void AdManager::OnDestroy() {
  // A duplicate returned from Awake before registering itself, so it has no registration to undo.
  if (duplicate_) return;
  world().ClearInstance(this);
  if (provider) {
    provider->interstitialClosed.Remove(this);
    provider->rewardedClosed.Remove(this);
    provider->rewardedEarned.Remove(this);
  }
}

void AdManager::ShowAd() {
  world().log().Info("Show");
  if (adShowed == 1) return;
  PlayerPrefs& prefs = world().Service<PlayerPrefs>();
  // Counted before the load check, so a request that finds nothing loaded still counts, while one
  // stopped by adShowed does not.
  prefs.SetInt(kReviewKey, prefs.GetInt(kReviewKey, 0) + 1);
  if (!provider->IsLoaded(AdvertKind::Interstitial)) {
    LoadAd();
    return;
  }
  adShowed = 1;
  // Add replaces this owner's earlier handler, so repeated adverts still give one call per close.
  provider->interstitialClosed.Add(this, [this] { OnInterstitialAdClosedEvent(); });
  provider->Show(AdvertKind::Interstitial);
}

void AdManager::LoadAd() {
  if (!provider->IsLoaded(AdvertKind::Interstitial)) provider->Load(AdvertKind::Interstitial);
}

void AdManager::OnInterstitialAdClosedEvent() { LoadAd(); }

void AdManager::ShowRewardedAd() {
  if (!provider->IsLoaded(AdvertKind::Rewarded)) {
    LoadRewardAd();
    return;
  }
  provider->rewardedClosed.Add(this, [this] { OnRewardedAdClosed(); });
  provider->rewardedEarned.Add(this, [this] { OnRewardEarned(); });
  provider->Show(AdvertKind::Rewarded);
}

void AdManager::LoadRewardAd() {
  if (!provider->IsLoaded(AdvertKind::Rewarded)) provider->Load(AdvertKind::Rewarded);
}

void AdManager::OnRewardEarned() {
  // With no currency manager present, the coins go straight to the stored balance, so the reward
  // does not depend on which scene is running.
  if (CurrencyManager* currency = world().GetInstance<CurrencyManager>())
    currency->AddMoneyCode(kRewardCoins);
  else
    CurrencyManager::AddToStoredBalance(world(), kRewardCoins, true);
}

void AdManager::OnRewardedAdClosed() { LoadRewardAd(); }

}  // namespace soccer
