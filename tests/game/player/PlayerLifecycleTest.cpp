/*
 * Joins real matches through the harness and checks what a footballer carries from the menu and
 * the stored preferences into play, and what other peers then see of it. Single-player tests read
 * the local footballer after joining; two-peer tests first wait until each remote copy exists,
 * since replication takes some ticks. FootballerOf takes the owner's peer first and the peer that
 * looks at it second. Values meant to travel with the footballer, such as name, hair and rating,
 * are put in place before Join. The round-trip test stands apart and calls its conversion
 * directly.
 */
#include <gtest/gtest.h>

#include <climits>

#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/SecurePlayerPrefs.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/InputField.h"
#include "game/GameHarness.h"
#include "engine/render/MeshRenderer.h"
#include "game/match/RoundTrip.h"
#include "game/player/PlayerLooks.h"
#include "game/progression/CustomizationManager.h"

namespace soccer::gametest {
namespace {

TEST(PlayerLifecycle, ASinglePlayerFootballerJoinsBlueAFifthOfASecondAfterSpawning) {
  GameHarness net;
  net.AddPeer(ArenaScenes::kSinglePlayerArena);
  // A value other than 0, so that the 0 read back at the end must have been written while joining.
  // The default of -1 there also tells a stored 0 from a missing key.
  net.world(0).Service<PlayerPrefs>().SetInt("Retry", 3);
  net.menu(0).NicknameText->SetText("阿强");
  ASSERT_TRUE(net.Join(0, UIGameMenu::kSinglePlayer));
  net.StepSeconds(1.0);
  const auto spawns = net.Events(0, "spawn");
  const auto teams = net.Events(0, "team");
  ASSERT_EQ(teams.size(), 1u);
  EXPECT_NE(teams[0].find("\"team\":\"Blue\""), std::string::npos);
  EXPECT_NE(spawns.back().find("\"kind\":\"Player\",\"name\":\"阿强\""), std::string::npos) << spawns.back();
  // Event times fall on frames, so the gap of 0.2 seconds may be off by up to one and a half
  // frames.
  EXPECT_NEAR(TimeOf(teams[0]) - TimeOf(spawns.back()), 0.2, 1.5 * GameHarness::kFrame);
  Player& me = net.local(0);
  EXPECT_EQ(me.TeamID, Team::Blue);
  EXPECT_EQ(me.Nickname.Get().Value(), "阿强");
  EXPECT_FALSE(me.NameTag->gameObject().ActiveSelf());  // nobody reads their own name
  EXPECT_TRUE(me.ImpactFrameCanvas->ActiveSelf());
  EXPECT_FALSE(net.gm(0).TeamSelectionUI->ActiveSelf());
  EXPECT_EQ(net.world(0).Service<PlayerPrefs>().GetInt("Retry", -1), 0);
  // At the first Blue kick-off point.
  EXPECT_NEAR(me.transform().Position().x, Arena()->blueKickOff[0].x, 1e-3f);
  EXPECT_NEAR(me.transform().Position().z, Arena()->blueKickOff[0].z, 1e-3f);
}

TEST(PlayerLifecycle, ALongStoredNameKeepsItsFirstSixteenCharacters) {
  GameHarness net;
  net.AddPeer(ArenaScenes::kSinglePlayerArena);
  net.menu(0).NicknameText->characterLimit = 0;  // as if stored by an older build
  // Ten Chinese characters and ten letters, twenty in all. Keeping sixteen leaves the ten and
  // "abcdef". The Chinese ones take three bytes each in UTF-8, so a cut that counted bytes would
  // end within the sixth of them.
  net.menu(0).NicknameText->SetText("一二三四五六七八九十abcdefghij");
  ASSERT_TRUE(net.Join(0, UIGameMenu::kSinglePlayer));
  EXPECT_EQ(net.local(0).Nickname.Get().Value(), "一二三四五六七八九十abcdef");
}

TEST(PlayerLifecycle, OthersSeeTheNameTagAndThePanelWaitsForAChoice) {
  GameHarness net;
  for (int i = 0; i < 2; ++i) {
    net.AddPeer();
    net.menu(i).NicknameText->SetText(i == 0 ? "Alpha" : "Beta");
    ASSERT_TRUE(net.Join(i, UIGameMenu::kPublicRoom, "names"));
  }
  // Both directions are awaited, because each peer receives the other's footballer in its own time
  // and either pointer may still be null.
  ASSERT_TRUE(net.StepUntil([&] { return net.FootballerOf(1, 0) && net.FootballerOf(0, 1); }));
  net.Step(2);
  Player& betaOnAlpha = *net.FootballerOf(1, 0);
  EXPECT_TRUE(betaOnAlpha.NameTag->gameObject().ActiveSelf());
  EXPECT_EQ(betaOnAlpha.NameTag->text, "Beta");
  EXPECT_EQ(net.FootballerOf(0, 1)->NameTag->text, "Alpha");
  // Online nobody is put in a team: the panel stays until a button is pressed.
  net.StepSeconds(1.0);
  EXPECT_EQ(net.local(0).TeamID, Team::None);
  EXPECT_TRUE(net.gm(0).TeamSelectionUI->ActiveSelf());
  // The owner's ping reaches the others.
  net.StepSeconds(4.0);
  const int ping = net.FootballerOf(0, 1)->playerPing;
  EXPECT_GE(ping, 0);
  EXPECT_EQ(ping, static_cast<int>(net.local(0).playerPing));
}

TEST(PlayerLifecycle, RoundTripsBecomeWholeMillisecondsAndUnknownOnesTheSmallestInteger) {
  // Seconds become milliseconds with the fraction dropped: 0.0459 is 45.9 and gives 45.
  EXPECT_EQ(RoundTripMillis(0.0459), 45);
  EXPECT_EQ(RoundTripMillis(0.0), 0);
  EXPECT_EQ(RoundTripMillis(std::numeric_limits<double>::infinity()), INT32_MIN);
  EXPECT_EQ(RoundTripMillis(std::nan("")), INT32_MIN);
  // 3.0e6 seconds are 3.0e9 milliseconds, above the 2147483647 a 32-bit integer can hold, so the
  // result is the same marker as for infinity and NaN.
  EXPECT_EQ(RoundTripMillis(3.0e6), INT32_MIN);
}

TEST(PlayerLifecycle, ATeamOutsideTheThreeIsIgnored) {
  GameHarness net;
  net.AddPeer(ArenaScenes::kSinglePlayerArena);
  ASSERT_TRUE(net.Join(0, UIGameMenu::kSinglePlayer));
  net.StepSeconds(0.5);
  World::Scope scope(net.world(0));
  // The cast makes a value that is none of None, Blue and Red. The footballer must keep the Blue
  // it got after spawning.
  net.local(0).RPC_SetTeam(static_cast<Team>(7));
  EXPECT_EQ(net.local(0).TeamID, Team::Blue);
}

}  // namespace
}  // namespace soccer::gametest

namespace soccer::gametest {
namespace {

TEST(PlayerLooks, AChosenTeamRecoloursTheKitOnEveryPeerAndKeepsTheSkin) {
  GameHarness net;
  for (int i = 0; i < 2; ++i) {
    net.AddPeer();
    ASSERT_TRUE(net.Join(i, UIGameMenu::kPublicRoom, "kits"));
  }
  ASSERT_TRUE(net.StepUntil([&] { return net.FootballerOf(0, 1) != nullptr; }));
  const CustomizationManager& looks = *net.world(1).GetInstance<CustomizationManager>();
  // If the two materials had the same colour, the checks below would pass without any recolouring.
  ASSERT_NE(looks.redMat.color, looks.whiteMat.color);
  Player& remote = *net.FootballerOf(0, 1);
  const PlayerLooks& body = *remote.GetComponent<PlayerLooks>();
  ASSERT_FALSE(body.kit.empty());
  ASSERT_FALSE(body.skin.empty());
  net.Step(2);
  EXPECT_EQ(body.kit[0]->material.color, looks.whiteMat.color);  // no team yet
  const Color skin = body.skin[0]->material.color;
  // Set on the owner's peer only. The remote copy must first receive the team, and one more step
  // then lets its materials follow.
  net.local(0).TeamID = Team::Red;
  ASSERT_TRUE(net.StepUntil([&] { return remote.TeamID == Team::Red; }));
  net.Step();
  for (const MeshRenderer* r : body.kit) EXPECT_EQ(r->material.color, looks.redMat.color);
  for (const MeshRenderer* r : body.darkKit) EXPECT_EQ(r->material.color, looks.redDarkMat.color);
  EXPECT_EQ(body.skin[0]->material.color, skin);
  // And on the owner's own peer.
  EXPECT_EQ(net.local(0).GetComponent<PlayerLooks>()->kit[0]->material.color,
            net.world(0).GetInstance<CustomizationManager>()->redMat.color);
}

TEST(PlayerLooks, TheOwnerCopiesItsLooksAndRatingIntoTheReplicatedState) {
  GameHarness net;
  net.AddPeer(ArenaScenes::kSinglePlayerArena);
  CustomizationManager& c = *net.world(0).GetInstance<CustomizationManager>();
  // Everything is written before Join, because the checks run straight after it with no step in
  // between. Hair, skin and rating come from the customization manager, the glasses from the
  // secure preferences and the gradient from the plain ones.
  c.selectedHairIndex = 2;
  c.color1 = Color(0.1f, 0.2f, 0.3f, 1.0f);
  c.color2 = Color(0.9f, 0.8f, 0.7f, 1.0f);
  c.curSkinIndex = 1;
  c.curOVR = 77;
  net.world(0).Service<SecurePlayerPrefs>().SetInt("Glasses", 3);
  net.world(0).Service<PlayerPrefs>().SetFloat("Gradient", 0.4f);
  ASSERT_TRUE(net.Join(0, UIGameMenu::kSinglePlayer));
  Player& me = net.local(0);
  EXPECT_EQ(me.hairIndex, 2);
  EXPECT_EQ(me.hairColor.Get(), c.color1);
  EXPECT_EQ(me.hairColor2.Get(), c.color2);
  EXPECT_EQ(me.skinColor, 1);
  EXPECT_EQ(me.ovr, 77);
  EXPECT_EQ(me.glassesIndex, 3);
  EXPECT_FLOAT_EQ(me.hairGradient, 0.4f);
  EXPECT_EQ(static_cast<int>(me.abilities), c.GetCombinedAbilities());
}

}  // namespace
}  // namespace soccer::gametest
