// The in-match HUD of a single-player match as the UI model lays it out on a
// 16:9 desktop window: nothing a player reads or presses covers anything
// else, with the keyboard hints or with the touch controls.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/GameHarness.h"
#include "game/input/HudControls.h"
#include "game/input/HudLayoutMode.h"
#include "game/progression/CustomizationManager.h"

namespace soccer::gametest {
namespace {

// Everything of the match screen that is read or pressed. Left out on
// purpose: the banners (they come and go over the view), the team and
// locked-slot panels (they ask for a choice while play waits) and the
// markers that follow the ball and the aim.
const char* const kElements[] = {
    "ScoreBoard",   "PingText",      "RoomCode",        "Coins",           "StaminaSlider", "HoldTimerSlider",
    "TackleButton", "GKreturnButton", "SkillButton",    "SkillButton2",    "KeyHints",      "JoystickMoveGame",
    "ShootGame",    "Shoot2Game",     "TackleGame",     "DribbleGame",     "Skill1Game",    "Skill2Game",
    "SprintGame",
};

GameObject* Named(World& world, const std::string& name) {
  for (const auto& o : world.Objects())
    if (!o->IsDestroyed() && o->Name() == name) return o.get();
  return nullptr;
}

// Whether anything of the element is drawn: an enabled, not see-through
// graphic on it or under it.
bool Drawn(const GameObject& go) {
  if (!go.ActiveInHierarchy()) return false;
  for (const Graphic* g : go.GetComponentsInChildren<Graphic>())
    if (g->Enabled() && g->color.a > 0.0f) return true;
  return false;
}

struct Shown {
  std::string name;
  Rect rect;
};

class InMatchHud : public ::testing::TestWithParam<Vector2> {
 protected:
  void SetUp() override {
    World& w = net.AddPeer(ArenaScenes::kSinglePlayerArena);
    w.Service<UiSystem>().SetScreenSize(GetParam());
    // Two skills equipped through the loadout's toggles, so both skill buttons are on the screen.
    for (const CustomizationManager::ToggleSkillPair& pair : w.GetInstance<CustomizationManager>()->skillToggles)
      if (pair.skill == SkillFlags::PowerShot || pair.skill == SkillFlags::SpeedBurst) pair.toggle->SetIsOn(true);
    ASSERT_TRUE(net.Join(0, UIGameMenu::kSinglePlayer));
    net.Step(30);  // the team is taken by itself and the HUD settles
  }
  World& world() { return net.world(0); }

  std::vector<Shown> ShownElements() {
    // The charge bar shows whenever a shot is held, so it must fit in at any time.
    if (GameObject* hold = Named(world(), "HoldTimerSlider")) hold->SetActive(true);
    net.Step();
    std::vector<Shown> shown;
    for (const char* name : kElements) {
      GameObject* go = Named(world(), name);
      if (!go || !Drawn(*go)) continue;
      shown.push_back({name, go->GetComponent<RectTransform>()->ScreenRect()});
    }
    return shown;
  }

  void ExpectNoOverlapOnScreen(const std::vector<Shown>& shown) {
    const Vector2 screen = GetParam();
    for (size_t i = 0; i < shown.size(); ++i) {
      const Rect& a = shown[i].rect;
      EXPECT_TRUE(a.x >= 0.0f && a.y >= 0.0f && a.x + a.width <= screen.x + 0.01f && a.y + a.height <= screen.y + 0.01f)
          << shown[i].name << " leaves the screen";
      for (size_t j = i + 1; j < shown.size(); ++j) {
        const Rect& b = shown[j].rect;
        const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
        const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
        EXPECT_FALSE(w > 0.5f && h > 0.5f) << shown[i].name << " overlaps " << shown[j].name;
      }
    }
  }

  static bool Has(const std::vector<Shown>& shown, const std::string& name) {
    for (const Shown& s : shown)
      if (s.name == name) return true;
    return false;
  }

  GameHarness net;
};

TEST_P(InMatchHud, KeyboardHintsUntilAFingerThenTheTouchControlsAndNothingOverlaps) {
  std::vector<Shown> shown = ShownElements();
  EXPECT_TRUE(Has(shown, "KeyHints"));
  EXPECT_TRUE(Has(shown, "SkillButton"));
  EXPECT_TRUE(Has(shown, "TackleButton"));
  EXPECT_FALSE(Has(shown, "ShootGame")) << "touch controls show before any finger";
  ExpectNoOverlapOnScreen(shown);

  InputService& input = world().Service<InputService>();
  input.TouchDown(3, GetParam() * 0.5f);
  net.Step(2);
  input.TouchUp(3, GetParam() * 0.5f);
  net.Step(2);
  shown = ShownElements();
  EXPECT_FALSE(Has(shown, "KeyHints"));
  for (const char* control : {"JoystickMoveGame", "ShootGame", "Shoot2Game", "DribbleGame", "SprintGame"})
    EXPECT_TRUE(Has(shown, control)) << control;
  // The skill and tackle controls show through the HUD's faces on them.
  EXPECT_FALSE(Has(shown, "Skill1Game"));
  EXPECT_TRUE(Has(shown, "SkillButton"));
  ExpectNoOverlapOnScreen(shown);
}

INSTANTIATE_TEST_SUITE_P(Desktop, InMatchHud, ::testing::Values(Vector2{1280, 720}, Vector2{1920, 1080}),
                         [](const ::testing::TestParamInfo<Vector2>& info) {
                           return std::to_string(static_cast<int>(info.param.x)) + "x" +
                                  std::to_string(static_cast<int>(info.param.y));
                         });

// A layout the player moved: the faces go with their controls.
TEST(InMatchHudFaces, FollowTheirTouchControlsWhereverTheLayoutPutsThem) {
  GameHarness net;
  World& w = net.AddPeer(ArenaScenes::kSinglePlayerArena);
  w.Service<UiSystem>().SetScreenSize({1280, 720});
  ASSERT_TRUE(net.Join(0, UIGameMenu::kSinglePlayer));
  GameObject* skill = Named(w, "Skill1Game");
  GameObject* tackle = Named(w, "TackleGame");
  ASSERT_TRUE(skill && tackle);
  RectTransform& skillRect = *skill->GetComponent<RectTransform>();
  skillRect.SetAnchoredPosition(skillRect.AnchoredPosition() + Vector2{-200.0f, 150.0f});
  skill->transform().SetLocalScale({1.3f, 1.3f, 1.0f});
  tackle->GetComponent<RectTransform>()->SetAnchoredPosition({-700.0f, 400.0f});
  net.Step();
  const struct {
    const char* face;
    GameObject* control;
  } pairs[] = {{"SkillButton", skill}, {"TackleButton", tackle}};
  for (const auto& p : pairs) {
    SCOPED_TRACE(p.face);
    GameObject* face = Named(w, p.face);
    ASSERT_NE(face, nullptr);
    const Rect f = face->GetComponent<RectTransform>()->ScreenRect();
    const Rect c = p.control->GetComponent<RectTransform>()->ScreenRect();
    EXPECT_NEAR(f.x, c.x, 0.5f);
    EXPECT_NEAR(f.y, c.y, 0.5f);
    EXPECT_NEAR(f.width, c.width, 0.5f);
    EXPECT_NEAR(f.height, c.height, 0.5f);
  }
}

}  // namespace
}  // namespace soccer::gametest
