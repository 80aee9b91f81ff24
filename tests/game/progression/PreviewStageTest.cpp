#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/progression/screens/PreviewStage.h"
#include "support/ExpectNear.h"

namespace soccer {
namespace {

// The preview footballer stands on the pitch only while its screen shows,
// with the camera in front of it, and the camera goes back when it closes.
TEST(PreviewStage, ShowsThePreviewInFrontOfTheCameraWhileItsScreenShows) {
  World world;
  world.log().SetEcho(false);
  GameObject& holder = world.CreateObject("CameraHolder");
  holder.transform().SetPosition({0, 22, -38});
  holder.transform().SetEulerAngles({28, 0, 0});
  GameObject& preview = world.CreateObject("PreviewModel");
  preview.transform().SetPosition({0, 0, -20});
  preview.SetActive(false);
  GameObject& screen = world.CreateObject("CustomizationScreen");
  screen.SetActive(false);
  PreviewStage& stage = screen.AddComponent<PreviewStage>();
  stage.holder = holder.Id();
  stage.preview = preview.Id();

  screen.SetActive(true);
  EXPECT_TRUE(preview.ActiveSelf());
  const Vector3 toPreview = (preview.transform().Position() + Vector3(0, stage.lookHeight, 0)) - holder.transform().Position();
  EXPECT_LT(toPreview.Magnitude(), 6.0f);
  // Looking straight at it.
  EXPECT_GT(Vector3::Dot(holder.transform().Rotation() * Vector3::Forward(), toPreview.Normalized()), 0.999f);

  screen.SetActive(false);
  EXPECT_FALSE(preview.ActiveSelf());
  ExpectNear(holder.transform().Position(), Vector3(0, 22, -38), 1e-4f);
  ExpectNear(holder.transform().EulerAngles(), Vector3(28, 0, 0), 1e-2f);
}

}  // namespace
}  // namespace soccer
