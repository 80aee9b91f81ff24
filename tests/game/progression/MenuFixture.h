#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/SecurePlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiBuilder.h"
#include "engine/ui/UiSystem.h"
#include "game/progression/CosmeticsData.h"
#include "game/progression/CurrencyManager.h"
#include "game/progression/CustomizationManager.h"
#include "game/progression/LoadoutData.h"
#include "game/progression/UIUnlockPrompt.h"
#include "game/progression/screens/CurrencyScreen.h"
#include "game/progression/screens/CustomizationScreen.h"
#include "game/progression/screens/UnlockPromptScreen.h"
#include "game/session/ISessionFacts.h"

namespace soccer::testing {

// Stands in for the session runner, which will implement the same interface.
struct TestSession : ISessionFacts {
  bool singlePlayer = false;
  int players = 2;
  bool IsSinglePlayer() const override { return singlePlayer; }
  int ActivePlayerCount() const override { return players; }
};

// One device: a World whose stores live in a fresh directory, with the
// menu's progression screens built from the shipped data. Restart() throws
// the World away and starts a new one on the same files, as a new run of
// the program would.
class MenuFixture : public ::testing::Test {
 protected:
  MenuFixture() {
    dir_ = std::filesystem::temp_directory_path() /
           ("soccer-progression-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  ~MenuFixture() override {
    scope_.reset();
    world_.reset();
    std::filesystem::remove_all(dir_);
  }

  // A World on this device's files, made current, with nothing built yet.
  World& NewWorld() {
    scope_.reset();
    world_.reset();
    world_ = std::make_unique<World>();
    world_->log().SetEcho(false);
    world_->Service<Application>().SetDataDirectory(dir_);
    scope_ = std::make_unique<World::Scope>(*world_);
    return *world_;
  }

  // The menu scene: balance and earned notice, customization, unlock prompt.
  void StartMenu() {
    World& w = NewWorld();
    canvas = &UiBuilder::AddCanvas(w, "Menu");
    currency = CurrencyScreen::Build(w, canvas->transform());
    custom = CustomizationScreen::Build(w, canvas->transform(), CosmeticsData::Load(w), LoadoutData::Load(w));
    prompt = &UnlockPromptScreen::Build(w, canvas->transform());
    w.Step(kFrame);
  }
  void Restart() { StartMenu(); }

  void JoinSession(bool singlePlayer, int players) {
    session.singlePlayer = singlePlayer;
    session.players = players;
    world().SetInstance<ISessionFacts>(&session);
  }

  // Opens a customization page by tapping its tab: "Looks", "Celebrations",
  // "Skills", "Abilities", "Statistics".
  void ShowPage(const std::string& page) {
    GameObject* tab = world().Find("Tab" + page);
    ASSERT_NE(tab, nullptr) << page;
    ASSERT_TRUE(ui().Click(*tab->GetComponent<Button>()));
  }

  void Run(float seconds) { world().RunFor(seconds, kFrame); }

  World& world() { return *world_; }
  PlayerPrefs& prefs() { return world().Service<PlayerPrefs>(); }
  SecurePlayerPrefs& secure() { return world().Service<SecurePlayerPrefs>(); }
  UiSystem& ui() { return world().Service<UiSystem>(); }
  CustomizationManager& cm() { return *custom.manager; }
  CurrencyManager& money() { return *currency.manager; }
  const std::filesystem::path& dir() const { return dir_; }

  static constexpr float kFrame = 1.0f / 60.0f;

  Canvas* canvas = nullptr;
  CurrencyScreen::Built currency;
  CustomizationScreen::Built custom;
  UIUnlockPrompt* prompt = nullptr;
  TestSession session;

 private:
  std::filesystem::path dir_;
  std::unique_ptr<World> world_;
  std::unique_ptr<World::Scope> scope_;
};

}  // namespace soccer::testing
