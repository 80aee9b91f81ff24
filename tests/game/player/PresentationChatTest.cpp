#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/render/TextLabel.h"
#include "game/GameHarness.h"
#include "game/player/QuickChat.h"

namespace soccer::gametest {
namespace {

// Two peers in one room; peer 0's footballer chats, peer 1 sees it.
class QuickChatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 2; ++i) {
      net.AddPeer();
      ASSERT_TRUE(net.Join(i, UIGameMenu::kPublicRoom, "chat"));
    }
    ASSERT_TRUE(net.StepUntil([&] { return net.FootballerOf(0, 1) != nullptr; }));
    ASSERT_NE(Sender(), nullptr);
    ASSERT_NE(Seen(), nullptr);
  }
  QuickChat* Sender() { return net.local(0).GetComponent<QuickChat>(); }
  QuickChat* Seen() { return net.FootballerOf(0, 1)->GetComponent<QuickChat>(); }
  // One tick of the sender's chat with these number keys.
  void Tick(bool a1, bool a2, bool a3) {
    GameplayInput input;
    input.A1 = a1;
    input.A2 = a2;
    input.A3 = a3;
    World::Scope scope(net.world(0));
    Sender()->CommsUpdate(input);
  }
  bool Shows(const std::string& text) {
    return net.StepUntil([&] { return Seen()->commsText->text == text; }, 120);
  }

  GameHarness net;
};

TEST_F(QuickChatTest, EachKeyHasItsMessageOnEveryPeerTheSenderIncluded) {
  Tick(true, false, false);
  EXPECT_EQ(Sender()->commsText->text, "传球");
  EXPECT_TRUE(Shows("传球"));
  net.StepSeconds(2.1);
  Tick(false, true, false);
  EXPECT_TRUE(Shows("很好"));
  net.StepSeconds(2.1);
  Tick(false, false, true);
  EXPECT_TRUE(Shows("抱歉"));
  // The message goes after a while on every peer.
  net.StepSeconds(QuickChat::kShowSeconds + 0.2);
  EXPECT_EQ(Seen()->commsText->text, "");
  EXPECT_EQ(Sender()->commsText->text, "");
}

TEST_F(QuickChatTest, TwoKeysInOneTickBothSendAndTheNextMessageWaitsTwoSeconds) {
  Tick(true, true, false);
  // The second key's message went too: the cooldown the first one set does
  // not hold back a key of the same tick. Messages arrive in order.
  EXPECT_EQ(Sender()->commsText->text, "很好");
  EXPECT_FLOAT_EQ(Sender()->commCD, QuickChat::kCooldown);
  EXPECT_TRUE(Shows("很好"));

  // Within the cooldown a press sends nothing (each tick takes its share off).
  Sender()->commsText->text.clear();
  for (int tick = 0; tick < 10; ++tick) Tick(true, false, false);
  EXPECT_EQ(Sender()->commsText->text, "");
  // Once two seconds of ticks have passed, it sends again.
  Sender()->commCD = 0.01f;
  Tick(false, false, true);
  EXPECT_EQ(Sender()->commsText->text, "抱歉");
  EXPECT_TRUE(Shows("抱歉"));
}

// The bubble on the receiving peer lives by its "PlayComm" animation: it
// rises in see-through, holds, fades, and goes when the state ends (before
// the plain timer would have cleared it); a new message starts it over.
TEST_F(QuickChatTest, TheBubbleFollowsItsPlayCommAnimation) {
  QuickChat& seen = *Seen();
  ASSERT_NE(seen.commsAnim, nullptr);
  Tick(true, false, false);
  ASSERT_TRUE(Shows("传球"));
  const AnimatorStateInfo state = seen.commsAnim->GetCurrentStateInfo(0);
  ASSERT_TRUE(state.IsName(QuickChat::kShowState));
  const float length = state.length;
  ASSERT_LT(length + 0.3f, QuickChat::kShowSeconds);
  Transform& bubble = seen.commsText->transform();
  EXPECT_LT(seen.commsText->color.a, 0.5f) << "the bubble pops in rather than appearing at once";
  EXPECT_LT(bubble.LocalPosition().y, -0.1f) << "it starts below its place";

  net.StepSeconds(0.5);
  EXPECT_FLOAT_EQ(seen.commsText->color.a, 1.0f);
  EXPECT_NEAR(bubble.LocalPosition().y, 0.0f, 0.03f);  // the keys are splined: near, not on

  net.StepSeconds(length - 0.7);  // into the fade
  EXPECT_EQ(seen.commsText->text, "传球");
  EXPECT_GT(seen.commsText->color.a, 0.1f);
  EXPECT_LT(seen.commsText->color.a, 0.9f);
  EXPECT_GT(bubble.LocalPosition().y, 0.01f) << "it lifts away as it fades";

  net.StepSeconds(0.3);  // the state is over, the timer would still be running
  EXPECT_EQ(seen.commsText->text, "");

  Tick(false, true, false);
  Sender()->commCD = 0.0f;
  ASSERT_TRUE(Shows("很好"));
  net.StepSeconds(1.0);
  Tick(false, false, true);
  ASSERT_TRUE(Shows("抱歉"));
  EXPECT_LT(seen.commsAnim->GetCurrentStateInfo(0).normalizedTime * length, 0.3f) << "a new message starts the show over";
}

}  // namespace
}  // namespace soccer::gametest
