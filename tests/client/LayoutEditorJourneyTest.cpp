// A player opens the touch layout editor from the game menu in the real
// window (under a virtual X display), picks every control in turn and drags
// it with a finger, saves, and goes back to the menu. What they keep is the
// saved layout: every control where its finger left it.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/VirtualDisplay.h"
#include "engine/log/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/input/HudControls.h"
#include "game/input/LayoutText.h"

namespace soccer {
namespace {

namespace fs = std::filesystem;

// Where the window's finger moves each control: right and up, in window points.
constexpr float kDragX = 10.0f, kDragY = -30.0f;

std::string Quote(const std::string& s) { return "'" + s + "'"; }

TEST(LayoutEditorJourney, FromTheMenuEveryControlIsPickedDraggedAndSaved) {
  if (!HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
  const VirtualDisplay display;
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  const fs::path dir = fs::temp_directory_path() / ("soccer-layout-journey-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path png = dir / "editor.png", log = dir / "editor.log";

  std::string clicks = "--click OK --click LayoutButton";
  for (const HudControlInfo& c : kHudControls) {
    const std::string name(c.editorName);
    clicks += " --click " + name + " --click " + Quote(name + ">" + std::to_string(kDragX) + "," + std::to_string(kDragY));
  }
  clicks += " --click Save --click Back";
  const std::string command = "DISPLAY=" + display.Name() + " SDL_AUDIODRIVER=dummy timeout 180 " +
                              Quote(std::string(SOCCER_BINARY_DIR) + "/soccer") + " --data-dir " +
                              Quote((dir / "data").string()) + " --screenshot " + Quote(png.string()) +
                              " --scene 2 " + clicks + " --frames 900 >" + Quote(log.string()) + " 2>&1";
  const int status = std::system(command.c_str());
  std::stringstream output;
  output << std::ifstream(log).rdbuf();
  ASSERT_EQ(status, 0) << command << "\n" << output.str();

  // Back on the menu: its editor button is drawn again.
  std::ifstream texts(png.string() + ".texts");
  std::string line, drawn;
  while (std::getline(texts, line)) drawn += line + "\n";
  EXPECT_NE(drawn.find("触控布局"), std::string::npos) << "the menu did not come back:\n" << drawn;

  // The saved layout against the authored one, control by control.
  std::ifstream dataFile(fs::path(SOCCER_SOURCE_DIR) / "data/hud_layout.json");
  const nlohmann::json data = nlohmann::json::parse(dataFile);
  Log prefsLog;
  prefsLog.SetEcho(false);
  PlayerPrefs prefs(dir / "data" / PlayerPrefs::kFileName, prefsLog);
  EXPECT_EQ(prefs.GetInt("ChangedHUD", 0), 1);
  const std::string saved = prefs.GetString("HUDLayout2", "");
  const std::vector<std::string_view> fields = LayoutText::Split(saved);
  ASSERT_EQ(fields.size(), 3 * kHudControlCount) << saved;
  for (size_t i = 0; i < kHudControlCount; ++i) {
    const std::string name(kHudControls[i].editorName);
    SCOPED_TRACE(name);
    const nlohmann::json& authored = data["controls"][name]["position"];
    EXPECT_NEAR(LayoutText::ParseNumber(fields[3 * i]).value_or(-1e6f), authored[0].get<float>() + kDragX, 1.5f);
    EXPECT_NEAR(LayoutText::ParseNumber(fields[3 * i + 1]).value_or(-1e6f), authored[1].get<float>() - kDragY, 1.5f);
  }
  if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

}  // namespace
}  // namespace soccer
