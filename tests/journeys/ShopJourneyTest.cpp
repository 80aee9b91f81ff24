// Buying a cosmetic from the customization screen, the way a player does.

#include <set>
#include <string>

#include "engine/ui/Text.h"
#include "game/progression/CurrencyManager.h"
#include "game/progression/UIUnlockPrompt.h"
#include "game/progression/UnlockableItem.h"
#include "game/progression/UnlockedItems.h"
#include "journeys/Journey.h"

namespace soccer::journey {
namespace {


std::set<std::string> Owned(const Launch& l) {
  const auto& ids = l.world().Service<UnlockedItems>().Ids();
  return {ids.begin(), ids.end()};
}

TEST_F(JourneyTest, PadlockPromptConfirmBuysAndBothSurviveARestart) {
  {
    // The celebrations on sale, cheapest first as the screen lists them: 600, 800, 1000.
    const Launch l =
        Play(FirstVisit({"CustomizeButton", "TabCelebrations", "Lock", "Confirm", "Lock", "Confirm"}));
    ASSERT_EQ(l.code, 0) << l.err;
    EXPECT_EQ(Owned(l), (std::set<std::string>{"嘘声", "滑跪"}));
    ASSERT_NE(l.Instance<CurrencyManager>(), nullptr);
    EXPECT_EQ(l.Instance<CurrencyManager>()->currentMoney, CurrencyManager::kStartingMoney - 600 - 800);
  }
  // A restart: both the coins and the items are as they were left. The
  // next padlock asks 1000 of the 600 left, and nothing changes.
  const Launch l = Play({"SinglePlayerButton", "CustomizeButton", "TabCelebrations", "Lock", "Confirm"});
  ASSERT_EQ(l.code, 0) << l.err;
  EXPECT_EQ(Owned(l), (std::set<std::string>{"嘘声", "滑跪"}));
  ASSERT_NE(l.Instance<CurrencyManager>(), nullptr);
  EXPECT_EQ(l.Instance<CurrencyManager>()->currentMoney, 600);
  UIUnlockPrompt* prompt = l.Instance<UIUnlockPrompt>();
  ASSERT_NE(prompt, nullptr);
  EXPECT_TRUE(prompt->IsOpen());
  ASSERT_NE(prompt->promptText, nullptr);
  EXPECT_EQ(prompt->promptText->text, "金币不足!");
}

}  // namespace
}  // namespace soccer::journey
