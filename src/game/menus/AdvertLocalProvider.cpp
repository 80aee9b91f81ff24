/*
 * Plays adverts on a full-screen panel of its own, timed by the world's clock. Each kind moves
 * through its own states, Empty, Loading, Loaded, Showing and back to Empty, but both share one
 * panel, so only one advert shows at a time. Load starts a timer, Show opens the panel, Update
 * advances the countdown and raises the reward, and the close button ends the showing and raises
 * the closed event.
 */
#include "game/menus/AdvertLocalProvider.h"

#include <array>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"

namespace soccer {

namespace {
// Above every menu and the head-up display.
constexpr int kAdvertSortingOrder = 1000;
}  // namespace

std::span<const NamedMethod> AdvertLocalProvider::Methods() const {
  // Load schedules these methods by name through Invoke, so the strings here and there must match.
  static constexpr std::array<NamedMethod, 2> kMethods{
      Named<&AdvertLocalProvider::FinishLoadingInterstitial>("FinishLoadingInterstitial"),
      Named<&AdvertLocalProvider::FinishLoadingRewarded>("FinishLoadingRewarded"),
  };
  return kMethods;
}

// Show and Refresh use the panel pointers unchecked, so the panel has to be built before the first
// advert is shown.
void AdvertLocalProvider::Awake() { BuildPanel(); }

void AdvertLocalProvider::BuildPanel() {
  GameObject& canvasObject = world().CreateObject("AdvertCanvas", &transform());
  Canvas& canvas = canvasObject.AddComponent<Canvas>();
  canvas.sortingOrder = kAdvertSortingOrder;
  Image& panel = UiBuilder::AddImage(canvasObject.transform(), "Advert", {}, {}, {0.02f, 0.02f, 0.05f, 1.0f});
  UiBuilder::Stretch(panel.rectTransform());
  Text& title = UiBuilder::AddText(panel.transform(), "Title", "", {0.0f, 60.0f}, {800.0f, 80.0f}, 40);
  title.alignment = TextAnchor::MiddleCenter;
  title.color = Color::White();
  Text& countdown = UiBuilder::AddText(panel.transform(), "Countdown", "", {0.0f, -40.0f}, {800.0f, 40.0f}, 20);
  countdown.alignment = TextAnchor::MiddleCenter;
  countdown.color = {0.8f, 0.8f, 0.8f, 1.0f};
  Button& close = UiBuilder::AddButton(panel.transform(), "Close", "关闭", {}, {120.0f, 44.0f});
  close.rectTransform().SetAnchors({1.0f, 1.0f}, {1.0f, 1.0f});
  close.rectTransform().SetAnchoredPosition({-80.0f, -40.0f});
  close.onClick.AddListener(*this, [this] { OnClosePressed(); });
  panel.gameObject().SetActive(false);
  panel_ = &panel.gameObject();
  title_ = &title;
  countdown_ = &countdown;
  close_ = &close;
}

void AdvertLocalProvider::Load(AdvertKind kind) {
  State& state = StateRef(kind);
  // A repeated request while loading, loaded or showing does nothing, so one load has one timer.
  if (state != State::Empty) return;
  state = State::Loading;
  Invoke(kind == AdvertKind::Interstitial ? "FinishLoadingInterstitial" : "FinishLoadingRewarded", loadSeconds);
}

void AdvertLocalProvider::FinishLoadingInterstitial() {
  if (interstitial_ == State::Loading) interstitial_ = State::Loaded;
}

void AdvertLocalProvider::FinishLoadingRewarded() {
  if (rewarded_ == State::Loading) rewarded_ = State::Loaded;
}

bool AdvertLocalProvider::Show(AdvertKind kind) {
  // Refuses without changing any state, so a loaded advert stays available while another kind is
  // on screen.
  if (showing_ || StateOf(kind) != State::Loaded) {
    world().log().Warning(std::string("Advert: no ") + std::string(AdvertKindName(kind)) + " advert ready to show");
    return false;
  }
  StateRef(kind) = State::Showing;
  showing_ = true;
  showingKind_ = kind;
  shownFor_ = 0.0f;
  earned_ = false;
  title_->text = kind == AdvertKind::Interstitial ? "足球街机 · 新赛季开始!" : "看完广告, 领取金币!";
  panel_->SetActive(true);
  // Sets the countdown and close button at once; they would otherwise keep what the previous
  // advert left until the next Update.
  Refresh();
  return true;
}

void AdvertLocalProvider::Update() {
  if (!showing_) return;
  shownFor_ += world().time().deltaTime;
  if (showingKind_ == AdvertKind::Rewarded && !earned_ && shownFor_ >= rewardedSeconds) {
    // Marked before the event goes out, and cleared only by Show, so one showing pays at most
    // once.
    earned_ = true;
    rewardedEarned.Raise();
  }
  Refresh();
}

void AdvertLocalProvider::Refresh() {
  if (showingKind_ == AdvertKind::Interstitial) {
    const bool closable = shownFor_ >= interstitialCloseAfterSeconds;
    close_->gameObject().SetActive(closable);
    // Rounded up so that the count does not reach 0 early: with a limit of 5 seconds and 1.2
    // shown, 3.8 left reads as 4.
    const int left = static_cast<int>(std::ceil(interstitialCloseAfterSeconds - shownFor_));
    countdown_->text = closable ? "" : std::to_string(left) + " 秒后可关闭";
  } else {
    // A rewarded advert can be closed at any time, but closing before rewardedSeconds stops the
    // clock in Update, and no reward is raised.
    close_->gameObject().SetActive(true);
    const int left = static_cast<int>(std::ceil(rewardedSeconds - shownFor_));
    countdown_->text = earned_ ? "已获得奖励!" : std::to_string(left) + " 秒后获得奖励";
  }
}

void AdvertLocalProvider::OnClosePressed() {
  if (!showing_) return;
  showing_ = false;
  panel_->SetActive(false);
  // The state must be Empty before the event is raised: a handler may call Load right away to
  // fetch the next advert, and Load ignores any other state.
  StateRef(showingKind_) = State::Empty;
  (showingKind_ == AdvertKind::Interstitial ? interstitialClosed : rewardedClosed).Raise();
}

}  // namespace soccer
