/*
 * Follows a locked item from the padlock to ownership. A tap on the lock opens the shared prompt
 * and previews the item, Confirm pays through the currency manager, and the id then goes into the
 * stored UnlockedItems list, which removes the lock from each toggle with that id. Buying never
 * selects the item; that takes another tap. Balances are set by spending down from the starting
 * 2000, and the taps go through the UI system.
 */
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/progression/UnlockableItem.h"
#include "game/progression/UnlockedItems.h"
#include "MenuFixture.h"

namespace soccer::testing {
namespace {

class Unlock : public MenuFixture {
 protected:
  Toggle& Glasses(int i) { return *cm().glassesToggles.at(static_cast<size_t>(i)); }
  Toggle& Celebration(int i) { return *cm().CelebrationsToggles.at(static_cast<size_t>(i)); }
  // Dereferences without a check, so pass just toggles that carry an UnlockableItem.
  UnlockableItem& Item(Toggle& t) { return *t.GetComponent<UnlockableItem>(); }
  // Taps the padlock where the player sees it, through the UI's raycast.
  void TapLock(Toggle& t) {
    GameObject* lock = Item(t).lockOverlay;
    ASSERT_NE(lock, nullptr);
    ASSERT_TRUE(lock->ActiveInHierarchy());
    // Clicking a screen position rather than the lock itself also proves that nothing else covers
    // it. A failed assertion above leaves this helper but not the calling test.
    ui().Click(RectTransform::Of(*lock).ScreenRect().Center());
  }
  // Gives the index of the first visible preview, or -1 when no glasses are shown.
  int ShownGlasses() {
    for (size_t i = 0; i < cm().glassesPreviews.size(); ++i)
      if (cm().glassesPreviews[i]->ActiveSelf()) return static_cast<int>(i);
    return -1;
  }
  void Confirm() { ASSERT_TRUE(ui().Click(*prompt->confirmButton)); }
  void Cancel() { ASSERT_TRUE(ui().Click(*prompt->cancelButton)); }
};

TEST_F(Unlock, BuyingAtExactlyThePrice) {
  StartMenu();
  currency.notice->SetActive(false);
  ASSERT_TRUE(ui().Click(Glasses(1)));  // wearing the free square frames
  Toggle& shades = Glasses(2);
  ASSERT_TRUE(Item(shades).lockOverlay->ActiveSelf());
  // Leaves exactly 400, the price of the shades, so a comparison that demanded more than the price
  // would fail here.
  ASSERT_TRUE(money().SpendMoney(2000 - 400));

  TapLock(shades);
  EXPECT_TRUE(prompt->IsOpen());
  EXPECT_EQ(prompt->promptText->text, "解锁 墨镜 需要 400 金币");
  EXPECT_EQ(ShownGlasses(), 2) << "the shades are previewed";
  EXPECT_FALSE(shades.IsOn()) << "the tap went to the padlock, not the toggle";

  Confirm();
  EXPECT_EQ(money().currentMoney, 0);
  EXPECT_FALSE(prompt->IsOpen());
  EXPECT_FALSE(Item(shades).lockOverlay->ActiveSelf());
  EXPECT_EQ(secure().GetString("UnlockedItems"), "墨镜");
  EXPECT_EQ(ShownGlasses(), 2) << "the preview stays on what was bought";
  // Three things are kept apart: the list says the shades are owned, the preview shows them, but
  // the saved choice is still pair 1.
  EXPECT_EQ(secure().GetInt("Glasses", 0), 1) << "the choice changes only with another tap";
  ASSERT_TRUE(ui().Click(shades));
  EXPECT_EQ(secure().GetInt("Glasses", 0), 2);

  Restart();
  world().Step(kFrame);
  EXPECT_FALSE(Item(Glasses(2)).lockOverlay->ActiveSelf());
  // Pair 3 has a different id and must stay locked, which shows that the purchase did not open
  // everything.
  EXPECT_TRUE(Item(Glasses(3)).lockOverlay->ActiveSelf());
  EXPECT_EQ(money().currentMoney, 0);
}

TEST_F(Unlock, TooFewCoinsPaysNothingAndKeepsThePromptOpen) {
  StartMenu();
  currency.notice->SetActive(false);
  // Leaves 399, one coin short of the price.
  ASSERT_TRUE(money().SpendMoney(2000 - 399));
  TapLock(Glasses(2));
  Confirm();
  EXPECT_EQ(prompt->promptText->text, "金币不足!");
  EXPECT_TRUE(prompt->IsOpen());
  EXPECT_EQ(money().currentMoney, 399);
  EXPECT_TRUE(Item(Glasses(2)).lockOverlay->ActiveSelf());
  // A refused payment must not create the list at all.
  EXPECT_FALSE(secure().HasKey("UnlockedItems"));

  // Cancelling puts the preview back to the saved choice (none).
  EXPECT_EQ(ShownGlasses(), 2);
  Cancel();
  EXPECT_FALSE(prompt->IsOpen());
  EXPECT_EQ(ShownGlasses(), -1);
  // The cost is cleared on closing, so no price is carried over from the cancelled item.
  EXPECT_EQ(prompt->currentCost, 0);
}

TEST_F(Unlock, ACelebrationIsStoredUnderItsStateName) {
  StartMenu();
  ShowPage("Celebrations");
  world().Step(kFrame);  // the page's items start
  Toggle& knee = Celebration(4);
  EXPECT_EQ(Item(knee).itemId, "滑跪");
  TapLock(knee);
  EXPECT_EQ(prompt->promptText->text, "解锁 滑跪 需要 800 金币");
  // The pending FinishCelebrate call is the sign that a preview celebration is running.
  EXPECT_TRUE(cm().IsInvoking("FinishCelebrate")) << "the celebration is previewed";
  Confirm();
  EXPECT_EQ(money().currentMoney, 1200);
  EXPECT_EQ(secure().GetString("UnlockedItems"), "滑跪");
  // Owning the celebration does not add it to the chosen ones.
  EXPECT_FALSE(knee.IsOn());
}

TEST_F(Unlock, LockedHairCannotBeWornByTappingItsLabel) {
  StartMenu();
  world().Step(kFrame);
  Toggle& spiky = *cm().hairToggles[2];
  Text* label = spiky.gameObject().GetComponentInChildren<Text>(true);
  // The label belongs to the toggle, so an unlocked toggle would switch on from this tap. While
  // locked it must not react, or hair could be worn without paying.
  ui().Click(RectTransform::Of(label->gameObject()).ScreenRect().Center());
  EXPECT_FALSE(spiky.IsOn());
  EXPECT_EQ(cm().selectedHairIndex, 0);
  TapLock(spiky);
  EXPECT_EQ(prompt->promptText->text, "解锁 刺猬头 需要 150 金币");
  Confirm();
  ui().Click(RectTransform::Of(label->gameObject()).ScreenRect().Center());
  EXPECT_EQ(cm().selectedHairIndex, 2) << "once bought the label takes taps again";
}

TEST_F(Unlock, ItemsSharingAnIdUnlockTogether) {
  StartMenu();
  world().Step(kFrame);
  // A second toggle selling the same pair (a shop page, say).
  Toggle& copy = UiBuilder::AddToggle(canvas->transform(), "ShadesAgain", "墨镜", {0, -300}, {200, 36});
  UnlockableItem& item = copy.gameObject().AddComponent<UnlockableItem>();
  // Set before the next step, so the flag is in place when the item starts. No itemId is given;
  // the toggle's label matches the shades and supplies the shared id.
  item.isGlasses = true;
  world().Step(kFrame);
  ASSERT_TRUE(item.lockOverlay->ActiveSelf());
  TapLock(Glasses(2));
  Confirm();
  // This toggle was never tapped. Its lock goes because the purchase is recorded by id, not by
  // toggle.
  EXPECT_FALSE(item.lockOverlay->ActiveSelf());
  EXPECT_FALSE(Item(Glasses(2)).lockOverlay->ActiveSelf());
}

TEST_F(Unlock, StoredListLosesOnlyBlankPieces) {
  StartMenu();
  // Splitting at the commas gives five pieces, of which the empty one and the single space are
  // dropped, leaving three.
  secure().SetString("UnlockedItems", "墨镜,, ,跳舞 , x");
  // A new World without a menu is enough, since the list is read from the store by the service
  // itself.
  NewWorld();
  UnlockedItems& set = world().Service<UnlockedItems>();
  EXPECT_EQ(set.Ids().size(), 3u);
  EXPECT_TRUE(set.Contains("墨镜"));
  EXPECT_TRUE(set.Contains("跳舞 ")) << "pieces are kept as stored";
  EXPECT_TRUE(set.Contains(" x"));
  // A comma separates ids in the stored text, so an id containing one would come back as two and
  // is refused.
  EXPECT_FALSE(set.Add("a,b"));
}

}  // namespace
}  // namespace soccer::testing
