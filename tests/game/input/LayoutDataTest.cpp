/*
 * Checks how layout numbers are written and read as text, and how the HUD layout data reports
 * faults. Formatted numbers must come back with the same bits, text that is not one whole finite
 * number must be refused, and splitting must undo the joining of fields. The later tests load the
 * shipped layout through a World, then pass hand-built JSON through DataFile and
 * HudLayoutData::Read and search the DataError text for the key at fault.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/data/DataError.h"
#include "engine/data/DataFile.h"
#include "game/input/HudControls.h"
#include "game/input/HudLayoutData.h"
#include "game/input/LayoutText.h"

namespace soccer {
namespace {

TEST(LayoutText, NumbersReadBackBitForBit) {
  const std::vector<float> values = {0.0f,    -0.0f, 1.0f, -35.5f, 0.1f, 1.0f / 3.0f, 1e-8f, -1.4901161e-08f,
                                     3.4e38f, std::numeric_limits<float>::denorm_min(), 1280.75f};
  for (const float v : values) {
    const std::string text = LayoutText::FormatNumber(v);
    SCOPED_TRACE(text);
    // A separator inside a number would split it into two fields and shift those that follow.
    EXPECT_EQ(text.find(LayoutText::kSeparator), std::string::npos);
    const std::optional<float> back = LayoutText::ParseNumber(text);
    ASSERT_TRUE(back.has_value());
    // Comparing bits tells -0.0f from 0.0f, which compare equal as floats.
    EXPECT_EQ(std::bit_cast<uint32_t>(*back), std::bit_cast<uint32_t>(v));
  }
  EXPECT_EQ(LayoutText::FormatNumber(120.0f), "120");
  EXPECT_EQ(LayoutText::FormatNumber(-35.5f), "-35.5");
}

TEST(LayoutText, OnlyWholeFiniteNumbersParse) {
  // 1e50 is well formed but too large for a float, so it is refused like the infinities.
  const std::vector<std::pair<const char*, std::optional<float>>> cases = {
      {"2", 2.0f},          {" 2.5 ", 2.5f},         {"+3", 3.0f},         {"-0.25", -0.25f},
      {"1e3", 1000.0f},     {"", std::nullopt},      {" ", std::nullopt},  {"abc", std::nullopt},
      {"1.5x", std::nullopt}, {"1,5", std::nullopt}, {"nan", std::nullopt}, {"inf", std::nullopt},
      {"-infinity", std::nullopt}, {"1e50", std::nullopt}, {"+-1", std::nullopt}, {"--1", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(LayoutText::ParseNumber(text), expected) << '"' << text << '"';
}

TEST(LayoutText, SplitDropsOnlyTheEndAfterTheLastSeparator) {
  using Fields = std::vector<std::string_view>;
  // Each separator ends a field, so the text after a final one is not a field of its own; a last
  // field without its separator still counts.
  EXPECT_EQ(LayoutText::Split("1I2I3I"), (Fields{"1", "2", "3"}));
  EXPECT_EQ(LayoutText::Split("1I2I3"), (Fields{"1", "2", "3"}));
  EXPECT_EQ(LayoutText::Split("IIx"), (Fields{"", "", "x"}));
  // Two separators end two empty fields, and no third follows.
  EXPECT_EQ(LayoutText::Split("II"), (Fields{"", ""}));
  EXPECT_EQ(LayoutText::Split(""), Fields{});
}

TEST(HudLayoutData, TheShippedLayoutLoads) {
  World world;
  const HudLayoutData data = HudLayoutData::Load(world);
  EXPECT_EQ(data.Of(HudControl::JoystickMove).anchor, (Vector2{0.0f, 0.0f}));
  for (const HudControlData& c : data.controls) EXPECT_GT(c.scale, 0.0f);
}

TEST(HudLayoutData, FaultsNameTheKey) {
  // Turns the outcome into text: the error's message, or "loaded" when nothing is thrown, so
  // success and failure are compared the same way.
  const auto fault = [](const std::string& text) -> std::string {
    try {
      HudLayoutData::Read(DataFile::Parse(text, "data/hud_layout.json").Root());
    } catch (const DataError& e) {
      return e.what();
    }
    return "loaded";
  };
  const std::string control = R"({"label": "", "anchor": [0, 0], "position": [1, 2], "size": [10, 10], "scale": 1})";
  const auto file = [&](const std::string& joystick, const std::string& extra = "") {
    std::string controls = R"("JoystickMove": )" + joystick;
    // Starts at 1 because the JoystickMove entry is already written above with the caller's own
    // JSON.
    for (size_t i = 1; i < kHudControlCount; ++i)
      controls += ", \"" + std::string(kHudControls[i].editorName) + "\": " + control;
    return R"({"referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5, "joystickRadius": 75, )" + extra +
           R"("controls": {)" + controls +
           R"(}, "editor": {"selectionSize": [1, 1], "smaller": "-", "bigger": "+", "reset": "r", "save": "s", "back": "b"}})";
  };
  EXPECT_EQ(fault(file(control)), "loaded");
  EXPECT_NE(fault(file(R"({"label": "", "anchor": [2, 0], "position": [1, 2], "size": [10, 10], "scale": 1})"))
                .find("key \"controls.JoystickMove.anchor\" must have both numbers from 0 to 1"),
            std::string::npos);
  EXPECT_NE(fault(file(R"({"label": "", "anchor": [0, 0], "position": [1, 2], "size": [10, 10], "scale": -1})"))
                .find("key \"controls.JoystickMove.scale\" must be from"),
            std::string::npos);
  // An unknown key must be reported too, or a misspelt setting would go unnoticed.
  EXPECT_NE(fault(file(control, R"("joystickRaduis": 3, )")).find("joystickRaduis"), std::string::npos);
  std::string missing = file(control);
  missing.replace(missing.find("\"Sprint\""), 6, "\"Sprnt");
  EXPECT_NE(fault(missing).find("Sprnt"), std::string::npos);
}

}  // namespace
}  // namespace soccer
