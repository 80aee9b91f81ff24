/*
 * Tests how a name label finds the camera, scales with distance and turns toward it. The fixture
 * puts a camera at the origin and hangs the label as a child 2.2 m above a turned footballer, so
 * the label inherits movement and rotation it has to correct. The label picks up its camera after
 * about a second, which is why most tests first run 1.1 s. After that, a change of position shows
 * in the label once the world has stepped.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/TextLabel.h"
#include "game/audio/NameTag.h"

namespace soccer {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class NameTags : public ::testing::Test {
 protected:
  NameTags() {
    world.log().SetEcho(false);
    GameObject& cam = world.CreateObject("Main Camera");
    cam.tag = Camera::kMainCameraTag;
    camera = &cam.AddComponent<Camera>();
    // A footballer turned away from the camera, its label above its head.
    footballer = &world.CreateObject("Footballer");
    footballer->transform().SetEulerAngles({0, 135, 0});
    GameObject& label = world.CreateObject("NameTag", &footballer->transform());
    label.transform().SetLocalPosition({0, 2.2f, 0});
    label.AddComponent<TextLabel>().text = "球员 1";
    tag = &label.AddComponent<NameTag>();
  }
  // The camera stays at the origin; the label ends up `metres` in front of it.
  void Place(float metres) { footballer->transform().SetPosition(Vector3(0, -2.2f, metres)); }

  World world;
  Camera* camera = nullptr;
  GameObject* footballer = nullptr;
  NameTag* tag = nullptr;
};

TEST_F(NameTags, KeepsItsAuthoredPoseForTheFirstSecond) {
  Place(60);
  world.RunFor(0.9f, kFrame);
  EXPECT_EQ(tag->player, nullptr);
  // At 60 m a working label would already have scale 3, so a scale of one shows that nothing has
  // been applied yet.
  EXPECT_EQ(tag->transform().LocalScale(), Vector3::One());
  world.RunFor(0.2f, kFrame);
  EXPECT_EQ(tag->player, &camera->gameObject());
  EXPECT_EQ(world.log().Count(LogLevel::Error), 0u) << "FindPlayer resolves by name";
}

TEST_F(NameTags, ScaleGrowsWithDistanceBetweenTheLimits) {
  world.RunFor(1.1f, kFrame);
  struct Case {
    float metres, scale;
  };
  for (const Case& c : {Case{10, 1}, Case{60, 3}, Case{100, 5}, Case{120, 5}, Case{0.5f, 1}}) {
    Place(c.metres);
    world.Step(kFrame);
    const Vector3 s = tag->transform().LocalScale();
    // The size is the distance divided by 20, held between 1 and 5: 60 m gives 3, 10 m would give
    // 0.5 and becomes 1, 120 m would give 6 and becomes 5. The negative x mirrors the label.
    EXPECT_NEAR(s.x, -c.scale, 1e-4f) << c.metres;
    EXPECT_NEAR(s.y, c.scale, 1e-4f) << c.metres;
    EXPECT_NEAR(s.z, c.scale, 1e-4f) << c.metres;
  }
}

TEST_F(NameTags, AlwaysFacesTheCameraWhateverTheFootballerDoes) {
  world.RunFor(1.1f, kFrame);
  for (float yaw : {0.0f, 90.0f, 180.0f, 270.0f, 33.0f}) {
    footballer->transform().SetEulerAngles({0, yaw, 0});
    footballer->transform().SetPosition({yaw * 0.1f, 0, 30});
    world.Step(kFrame);
    const Vector3 toCamera = (camera->transform().Position() - tag->transform().Position()).Normalized();
    // A dot product of 0.999 allows about 2.6 degrees of error.
    EXPECT_GT(Vector3::Dot(tag->transform().Forward(), toCamera), 0.999f) << yaw;
  }
}

TEST_F(NameTags, AGoneCameraLeavesTheLabelAlone) {
  world.RunFor(1.1f, kFrame);
  Place(60);
  world.Step(kFrame);
  world.Destroy(camera->gameObject());
  Place(10);
  world.Step(kFrame);
  EXPECT_EQ(tag->player, nullptr);
  // The scale is still the 3 from 60 m; at 10 m a live camera would have brought it down to 1.
  EXPECT_NEAR(tag->transform().LocalScale().y, 3.0f, 1e-4f);
}

}  // namespace
}  // namespace soccer
