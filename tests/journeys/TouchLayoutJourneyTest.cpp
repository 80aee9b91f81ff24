// A touch layout the player saved comes back at the next match, even when
// one of its numbers has been damaged.

#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/RectTransform.h"
#include "game/input/LayoutText.h"
#include "game/input/Settings.h"
#include "journeys/Journey.h"

namespace soccer::journey {
namespace {

std::string Joined(const std::vector<std::string>& fields) {
  std::string text;
  for (const std::string& f : fields) text += f + "I";
  return text;
}

TEST_F(JourneyTest, ASavedLayoutWithOneBadFieldLoadsThatFieldAsZeroAndKeepsTheRest) {
  std::vector<std::string> fields;
  {
    const Launch l = Play(FirstVisit({"SinglePlayerButton"}), 3.0);
    ASSERT_EQ(l.code, 0) << l.err;
    PlayerPrefs& prefs = l.world().Service<PlayerPrefs>();
    const std::string stored = prefs.GetString(Settings::kLayoutKey);
    for (std::string_view f : LayoutText::Split(stored)) fields.emplace_back(f);
    ASSERT_GE(fields.size(), 6u);
    // The player's own layout: the first control moved, then one number damaged.
    fields[0] = "123.5";
    fields[1] = "12x";
    fields[3] = "-40";
    prefs.SetString(Settings::kLayoutKey, Joined(fields));
    prefs.SetInt(Settings::kChangedKey, 1);
  }
  const Launch l = Play({"SinglePlayerButton", "SinglePlayerButton"}, 2.0);
  ASSERT_EQ(l.code, 0) << l.err;
  Settings* settings = l.world().FindObjectOfType<Settings>(true);
  ASSERT_TRUE(settings && settings->UIGame.size() >= 2);
  RectTransform* first = settings->UIGame[0].Get();
  RectTransform* second = settings->UIGame[1].Get();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->AnchoredPosition(), (Vector2{123.5f, 0.0f}));
  EXPECT_EQ(second->AnchoredPosition().x, -40.0f);
}

}  // namespace
}  // namespace soccer::journey
