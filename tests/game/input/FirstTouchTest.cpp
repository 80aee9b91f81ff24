// The first finger of a match, on a player's phone: it lands on a touch
// control and must work that control at once, not turn the view.

#include <gtest/gtest.h>

#include <string>

#include "engine/input/InputService.h"
#include "engine/prefs/SecurePlayerPrefs.h"
#include "engine/ui/RectTransform.h"
#include "game/GameHarness.h"
#include "game/input/HudControls.h"
#include "game/input/PlayerInput.h"

namespace soccer::gametest {
namespace {

Vector2 CentreOf(World& world, std::string_view name) {
  for (const auto& o : world.Objects())
    if (!o->IsDestroyed() && o->Name() == name) {
      const Rect r = o->GetComponent<RectTransform>()->ScreenRect();
      return {r.x + 0.5f * r.width, r.y + 0.5f * r.height};
    }
  ADD_FAILURE() << "no " << name;
  return {};
}

// No finger has touched the screen yet this match. The first one comes down
// on the joystick and pushes it forward: the footballer runs, the view stays.
TEST(FirstTouch, TheFirstFingerOnTheJoystickMovesTheFootballerAndDoesNotTurnTheView) {
  GameHarness net;
  World& world = net.AddPeer(ArenaScenes::kSinglePlayerArena);
  world.Service<UiSystem>().SetScreenSize({1280, 720});
  // A finger on the look pad would turn the view at the options' sensitivity.
  world.Service<SecurePlayerPrefs>().SetFloat("SensX", 3.0f);
  world.Service<SecurePlayerPrefs>().SetFloat("SensY", 3.0f);
  ASSERT_TRUE(net.Join(0, UIGameMenu::kSinglePlayer));
  net.StepSeconds(6.0);  // the team taken, past the kick-off and its movement lock
  Player& me = net.local(0);
  const Vector3 before = me.transform().Position();
  const Vector2 look = me.playerInput->CurrentInput().LookRotation;

  InputService& input = world.Service<InputService>();
  const Vector2 stick = CentreOf(world, InfoOf(HudControl::JoystickMove).gameName);
  input.TouchDown(1, stick);
  net.Step();
  for (int f = 1; f <= 6; ++f) {
    input.TouchMove(1, stick + Vector2(0.0f, 12.0f * static_cast<float>(f)));
    net.Step();
  }
  net.StepSeconds(1.0);
  const Vector3 moved = me.transform().Position() - before;
  input.TouchUp(1, stick + Vector2(0.0f, 72.0f));
  net.Step();

  EXPECT_GT(Vector3(moved.x, 0.0f, moved.z).Magnitude(), 2.0f) << "the footballer did not run";
  const Vector2 after = me.playerInput->CurrentInput().LookRotation;
  EXPECT_FLOAT_EQ(after.x, look.x) << "the finger turned the view";
  EXPECT_FLOAT_EQ(after.y, look.y) << "the finger turned the view";
}

}  // namespace
}  // namespace soccer::gametest
