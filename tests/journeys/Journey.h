#pragma once

// A player's journey through the game's own frame: `soccer --headless
// --click ...` in this process, so the World it leaves can be looked at.
// Every launch is a new World on the same data folder, as a restart is;
// nothing is handed to the game but its command line.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/headless/HeadlessClient.h"
#include "game/headless/HeadlessOptions.h"

namespace soccer::journey {

struct Launch {
  int code = -1;
  std::string err;
  std::unique_ptr<HeadlessClient> client;

  World& world() const { return *client->GetWorld(); }
  template <class T>
  T* Instance() const {
    return world().GetInstance<T>();
  }
  // An object by its name, shown or not.
  GameObject* Object(std::string_view name) const {
    for (const auto& o : world().Objects())
      if (o->Name() == name) return o.get();
    return nullptr;
  }
};

// The way into the single-player arena on a fresh profile: the first visit
// greets the player with the starting coins, and that notice is closed first.
inline std::vector<std::string> FirstVisit(std::initializer_list<const char*> then = {}) {
  std::vector<std::string> clicks = {"SinglePlayerButton", "EarnedPrompt/OK"};
  for (const char* c : then) clicks.emplace_back(c);
  return clicks;
}

// A fresh data folder for one test, removed after it.
class JourneyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dataDir_ = std::filesystem::temp_directory_path() /
               ("soccer-journey-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" +
                std::to_string(::getpid()));
    std::filesystem::remove_all(dataDir_);
    std::filesystem::create_directories(dataDir_);
  }
  void TearDown() override { std::filesystem::remove_all(dataDir_); }

  // Launches the game, presses `clicks` in turn from the main menu, and
  // plays on until `seconds` of simulated time have passed.
  Launch Play(std::vector<std::string> clicks, double seconds = 4.0, bool autopilot = false) const {
    return Run(Options(std::move(clicks), seconds, autopilot));
  }
  // The command line Play runs, for a launch that needs more of it.
  HeadlessOptions Options(std::vector<std::string> clicks, double seconds = 4.0, bool autopilot = false) const {
    HeadlessOptions options;
    options.dataDir = dataDir_.string();
    options.clicks = std::move(clicks);
    options.seconds = seconds;
    options.autopilot = autopilot;
    options.trace = TracePath().string();
    return options;
  }

  // The trace of the last Play, one kind of event, in order.
  std::vector<nlohmann::json> Events(std::string_view kind) const {
    std::vector<nlohmann::json> out;
    std::ifstream in(TracePath());
    for (std::string line; std::getline(in, line);) {
      nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
      if (!j.is_discarded() && j.is_object() && j.value("ev", "") == kind) out.push_back(std::move(j));
    }
    return out;
  }
  std::filesystem::path TracePath() const { return dataDir_ / "trace.jsonl"; }

  // A launch with options of its own (its data folder among them).
  static Launch Run(HeadlessOptions options) {
    Launch launch;
    launch.client = std::make_unique<HeadlessClient>(std::move(options));
    std::ostringstream out, err;
    launch.code = launch.client->Run(out, err);
    launch.err = err.str();
    return launch;
  }

  const std::filesystem::path& DataDir() const { return dataDir_; }

  // A copy of the game's data with the redeem table's address pointed at
  // `url`, as an operator would configure it (for --assets).
  std::filesystem::path AssetsWithRedeemTable(const std::string& url) const {
    const std::filesystem::path assets = dataDir_ / "assets";
    std::filesystem::copy(SOCCER_SOURCE_DIR "/data", assets, std::filesystem::copy_options::recursive);
    std::ifstream in(assets / "settings.json");
    nlohmann::json settings = nlohmann::json::parse(in);
    settings["redeem"]["sheetURL"] = url;
    std::ofstream(assets / "settings.json") << settings.dump(2);
    return assets;
  }

 private:
  std::filesystem::path dataDir_;
};

}  // namespace soccer::journey
