#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "client/DemoScene.h"
#include "client/RenderQueue.h"
#include "engine/core/World.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/TrailRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/render/TextLabel.h"
#include "game/audio/NameTag.h"

namespace soccer {
namespace {

struct QueueFixture : ::testing::Test {
  World world;
  RenderQueue queue;
  QueueFixture() {
    GameObject& cam = world.CreateObject("cam");
    cam.tag = Camera::kMainCameraTag;
    cam.AddComponent<Camera>();
  }
  MeshRenderer& Add(PrimitiveType shape, const Vector3& at, Material m = {}) {
    GameObject& go = world.CreateObject("thing");
    go.transform().SetPosition(at);
    return go.AddComponent<MeshRenderer>(shape, std::move(m));
  }
  size_t OpaqueInstances() const {
    size_t n = 0;
    for (const DrawBatch& b : queue.OpaqueBatches()) n += b.count;
    return n;
  }
};

TEST_F(QueueFixture, TwelveFootballersShareAHandfulOfBatches) {
  for (int i = 0; i < 12; ++i)
    DemoScene::AddFootballer(world, "p" + std::to_string(i), {static_cast<float>(i), 0, 0}, 0, Color::Red(),
                             Color::Black(), Color::White(), Color::White());
  queue.Build(world);
  const size_t renderers = world.FindObjectsOfType<MeshRenderer>().size();
  EXPECT_GE(renderers, 12u * 10u);
  EXPECT_EQ(OpaqueInstances(), renderers);
  // Boxes and spheres only: one batch per shape (the spheres, hair, in at
  // most two: near and far ones differ in detail).
  std::set<uint32_t> meshes;
  for (const DrawBatch& b : queue.OpaqueBatches()) meshes.insert(b.mesh);
  EXPECT_EQ(meshes.size(), 2u);
  EXPECT_LE(queue.OpaqueBatches().size(), 3u);
  EXPECT_EQ(queue.Labels().size(), 12u);
}

// Round shapes a few pixels across take the coarse facets, in a batch of
// their own; boxes and near spheres keep theirs.
TEST_F(QueueFixture, SmallRoundShapesFarAwayAreDrawnCoarse) {
  Camera& camera = *world.FindObjectOfType<Camera>();
  camera.SetPixelSize(1280, 720);
  const float focal = 360.0f / std::tan(camera.fieldOfView * Mathf::Deg2Rad * 0.5f);
  // A 0.25 m ball just nearer and just farther than where it spans the limit.
  const float limit = 0.25f * focal / RenderQueue::kCoarseBelowPixels;
  Add(PrimitiveType::Sphere, {0, 0, limit * 0.9f}).transform().SetLocalScale(Vector3::One() * 0.25f);
  Add(PrimitiveType::Sphere, {0, 0, limit * 1.1f}).transform().SetLocalScale(Vector3::One() * 0.25f);
  // A capsule is two units tall: at the far ball's distance it still spans enough.
  Add(PrimitiveType::Capsule, {1, 0, limit * 1.1f}).transform().SetLocalScale({0.2f, 0.2f, 0.2f});
  Add(PrimitiveType::Box, {0, 0, limit * 3.0f}).transform().SetLocalScale(Vector3::One() * 0.01f);
  queue.Build(world);
  int coarse = 0, full = 0;
  for (const DrawBatch& b : queue.OpaqueBatches()) {
    const bool round = PrimitiveMesh::IsRound(static_cast<PrimitiveType>(b.mesh));
    EXPECT_TRUE(round || !b.coarse) << "only round shapes have coarse facets";
    (b.coarse ? coarse : full) += static_cast<int>(b.count);
    if (b.coarse) {
      EXPECT_EQ(static_cast<PrimitiveType>(b.mesh), PrimitiveType::Sphere);
    }
  }
  EXPECT_EQ(coarse, 1);
  EXPECT_EQ(full, 3);
}

TEST_F(QueueFixture, InstancesCarryTheirWorldMatrixAndMaterial) {
  GameObject& parent = world.CreateObject("parent");
  parent.transform().SetPosition({10, 0, 0});
  parent.transform().SetLocalScale({2, 2, 2});
  GameObject& child = world.CreateObject("child", &parent.transform());
  child.transform().SetLocalPosition({1, 0, 0});
  Material hair(Color::White(), MaterialShader::Gradient);
  hair.SetColor(Material::kTopColor, Color::Red());
  hair.SetColor(Material::kBottomColor, Color::Blue());
  hair.SetFloat(Material::kMinY, 0.4f);
  hair.SetFloat(Material::kMaxY, 0.5f);
  child.AddComponent<MeshRenderer>(PrimitiveType::Sphere, hair).receiveShadows = false;
  queue.Build(world);
  ASSERT_EQ(queue.Instances().size(), 1u);
  const InstanceData& d = queue.Instances()[0];
  EXPECT_FLOAT_EQ(d.model[12], 12.0f);  // translation column: 10 + 2 × 1
  EXPECT_FLOAT_EQ(d.model[0], 2.0f);
  EXPECT_FLOAT_EQ(d.topColor[0], 1.0f);
  EXPECT_FLOAT_EQ(d.bottomColor[2], 1.0f);
  EXPECT_FLOAT_EQ(d.params[0], 0.4f);
  EXPECT_FLOAT_EQ(d.params[1], 0.5f);
  EXPECT_EQ(static_cast<uint32_t>(d.params[3]), InstanceFlag::kGradient);
}

TEST_F(QueueFixture, NormalsStayPerpendicularUnderNonUniformScale) {
  MeshRenderer& r = Add(PrimitiveType::Box, {});
  r.transform().SetEulerAngles({30, 45, 10});
  r.transform().SetLocalScale({4, 0.5f, -2});
  queue.Build(world);
  ASSERT_EQ(queue.Instances().size(), 1u);
  const InstanceData& d = queue.Instances()[0];
  Matrix4x4 model;
  std::copy(d.model, d.model + 16, model.m.begin());
  auto normalOf = [&](const Vector3& n) {
    return Vector3{d.normal[0] * n.x + d.normal[4] * n.y + d.normal[8] * n.z,
                   d.normal[1] * n.x + d.normal[5] * n.y + d.normal[9] * n.z,
                   d.normal[2] * n.x + d.normal[6] * n.y + d.normal[10] * n.z};
  };
  // The top face's normal stays at right angles to both of its edges, and
  // still points out of the box (away from its centre), mirrored or not.
  const Vector3 n = normalOf({0, 1, 0});
  EXPECT_NEAR(Vector3::Dot(n, model.MultiplyVector({1, 0, 0})), 0.0f, 1e-4f);
  EXPECT_NEAR(Vector3::Dot(n, model.MultiplyVector({0, 0, 1})), 0.0f, 1e-4f);
  EXPECT_GT(Vector3::Dot(n, model.MultiplyVector({0, 0.5f, 0})), 0.0f);
}

TEST_F(QueueFixture, HiddenThingsAreNotQueued) {
  Add(PrimitiveType::Box, {}).SetEnabled(false);
  GameObject& parent = world.CreateObject("off");
  parent.SetActive(false);
  GameObject& child = world.CreateObject("child", &parent.transform());
  child.AddComponent<MeshRenderer>(PrimitiveType::Box);
  child.AddComponent<TextLabel>().text = "hidden";
  Add(PrimitiveType::Box, {}).gameObject().AddComponent<TextLabel>();  // empty text: nothing to draw
  queue.Build(world);
  EXPECT_EQ(OpaqueInstances(), 1u);
  EXPECT_TRUE(queue.Labels().empty());
  world.Destroy(child);
  parent.SetActive(true);
  queue.Build(world);
  EXPECT_EQ(OpaqueInstances(), 1u);
}

TEST_F(QueueFixture, ShadowCastersComeFirstInsideTheirBatch) {
  Add(PrimitiveType::Box, {0, 0, 0}).castShadows = false;
  Add(PrimitiveType::Box, {1, 0, 0});
  Add(PrimitiveType::Box, {2, 0, 0}).castShadows = false;
  Add(PrimitiveType::Box, {3, 0, 0});
  queue.Build(world);
  ASSERT_EQ(queue.OpaqueBatches().size(), 1u);
  EXPECT_EQ(queue.OpaqueBatches()[0].count, 4u);
  EXPECT_EQ(queue.ShadowCasterCounts()[0], 2u);
  const auto& inst = queue.Instances();
  EXPECT_EQ(std::set<float>({inst[0].model[12], inst[1].model[12]}), std::set<float>({1.0f, 3.0f}));
}

TEST_F(QueueFixture, MirroredTexturedAndNamedMeshesGetTheirOwnBatches) {
  Add(PrimitiveType::Box, {});
  Add(PrimitiveType::Box, {}).transform().SetLocalScale({-1, 1, 1});
  Material grass;
  grass.SetTexture(Material::kMainTex, "Grass");
  Add(PrimitiveType::Box, {}, grass);
  Add(PrimitiveType::Box, {}).meshName = "Stand";
  Add(PrimitiveType::Sphere, {}).meshName = "Stand";
  queue.Build(world);
  ASSERT_EQ(queue.OpaqueBatches().size(), 4u);
  int mirrored = 0, textured = 0, named = 0;
  for (const DrawBatch& b : queue.OpaqueBatches()) {
    mirrored += b.mirrored;
    if (b.texture) {
      ++textured;
      EXPECT_EQ(queue.TextureName(b.texture), "Grass");
    }
    if (!queue.MeshName(b.mesh).empty()) {
      ++named;
      EXPECT_EQ(queue.MeshName(b.mesh), "Stand");
      EXPECT_EQ(b.count, 2u);  // the name wins over the primitive
    }
  }
  EXPECT_EQ(mirrored, 1);
  EXPECT_EQ(textured, 1);
  EXPECT_EQ(named, 1);
}

TEST_F(QueueFixture, TransparentThingsDrawFarToNearAfterTheRest) {
  world.FindObjectOfType<Camera>()->transform().SetPosition({0, 0, 0});
  const Material glass(Color{1, 1, 1, 0.5f});
  Add(PrimitiveType::Box, {0, 0, 5}, glass);
  Add(PrimitiveType::Sphere, {0, 0, 20}, glass);
  Add(PrimitiveType::Box, {0, 0, 10}, glass);
  Add(PrimitiveType::Box, {0, 0, 30}, glass).castShadows = true;
  queue.Build(world);
  EXPECT_TRUE(queue.OpaqueBatches().empty());
  std::vector<float> order;
  for (const DrawBatch& b : queue.TransparentBatches())
    for (uint32_t i = 0; i < b.count; ++i) order.push_back(queue.Instances()[b.first + i].model[14]);
  EXPECT_EQ(order, (std::vector<float>{30, 20, 10, 5}));
  // Box 30, sphere 20, boxes 10 and 5 together.
  EXPECT_EQ(queue.TransparentBatches().size(), 3u);
}

TEST_F(QueueFixture, TheBrightestSunAndTheNearestPointLightsLight) {
  auto addLight = [&](LightType type, float intensity, const Vector3& at) -> Light& {
    GameObject& go = world.CreateObject("light");
    go.transform().SetPosition(at);
    Light& l = go.AddComponent<Light>();
    l.type = type;
    l.intensity = intensity;
    return l;
  };
  addLight(LightType::Directional, 0.3f, {});
  Light& strong = addLight(LightType::Directional, 1.2f, {});
  strong.transform().SetEulerAngles({90, 0, 0});  // straight down
  strong.shadows = false;
  for (int i = 0; i < 6; ++i) addLight(LightType::Point, 1.0f, {0, 0, static_cast<float>(10 * (6 - i))});
  queue.Build(world);
  ASSERT_TRUE(queue.HasSun());
  EXPECT_NEAR(queue.SunDirection().y, -1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(queue.SunColor().r, 1.2f);
  EXPECT_FALSE(queue.SunCastsShadows());
  ASSERT_EQ(queue.PointLights().size(), RenderQueue::kMaxPointLights);
  for (const QueuedPointLight& p : queue.PointLights()) EXPECT_LE(p.position.z, 40.0f);
}

TEST_F(QueueFixture, ParticlesAndTrailsBecomeCameraFacingGeometry) {
  GameObject& fx = world.CreateObject("fx");
  auto& particles = fx.AddComponent<ParticleSystem>();
  particles.startColor = Color::Green();
  particles.Emit(5);
  GameObject& ball = world.CreateObject("ball");
  auto& trail = ball.AddComponent<TrailRenderer>();
  trail.minVertexDistance = 0.0f;
  trail.startWidth = 0.3f;
  for (int i = 0; i < 3; ++i) {
    ball.transform().SetPosition({static_cast<float>(i), 0, 5});
    trail.Sample(0.0);
  }
  queue.Build(world);
  EXPECT_EQ(queue.Effects().Vertices().size(), 5u * 4u + 3u * 2u);
  EXPECT_EQ(queue.Effects().Indices().size(), 5u * 6u + 2u * 6u);
  EXPECT_EQ(queue.Effects().Vertices()[0].color, Color::Green());
  // Without a camera there is nothing to face.
  world.Destroy(world.FindObjectOfType<Camera>()->gameObject());
  queue.Build(world);
  EXPECT_TRUE(queue.Effects().Empty());
}

TEST_F(QueueFixture, LabelsTakeTheirObjectsScale) {
  GameObject& tag = world.CreateObject("tag");
  tag.transform().SetPosition({0, 2, 50});     // far enough that the on-screen cap does not hold it
  tag.transform().SetLocalScale({-3, 3, 3});  // mirrored, as name tags are
  tag.AddComponent<TextLabel>().text = "<color=#307AFF>小明</color>";
  queue.Build(world);
  ASSERT_EQ(queue.Labels().size(), 1u);
  EXPECT_FLOAT_EQ(queue.Labels()[0].scale, 3.0f);
  EXPECT_FLOAT_EQ(queue.Labels()[0].position.y, 2.0f);
}

}  // namespace
}  // namespace soccer

namespace soccer {
namespace {

// A footballer's name label as the template builds it (a label turned and
// grown with distance by its NameTag) at a distance in front of the camera:
// its drawn line height in pixels.
struct LabelFixture : QueueFixture {
  TextLabel* label = nullptr;
  float PixelsAt(float distance) {
    if (!label) {
      GameObject& go = world.CreateObject("NameTag");
      label = &go.AddComponent<TextLabel>();
      label->text = "球员 1";
      go.AddComponent<NameTag>();
    }
    label->transform().SetPosition({0, 0, distance});
    world.Step(1.2f);  // past the NameTag's one-second look-up of the camera
    world.Step(0.02f);
    queue.Build(world);
    EXPECT_EQ(queue.Labels().size(), 1u);
    if (queue.Labels().empty()) return 0.0f;
    const QueuedLabel& q = queue.Labels().front();
    return queue.LabelPixels(*q.label, q.position, q.scale);
  }
};

TEST_F(LabelFixture, ANameLabelShrinksWithDistanceButIsNeverTallerThanTheCap) {
  Camera& camera = *Camera::Main(world);
  for (const float height : {720.0f, 1080.0f}) {
    SCOPED_TRACE(height);
    camera.SetPixelSize(height * 16.0f / 9.0f, height);
    const float cap = RenderQueue::kLabelMaxScreenShare * height;
    const float nearest = PixelsAt(1.0f), near = PixelsAt(4.0f), mid = PixelsAt(12.0f);
    // Up close the distance rule alone would give a banner; the cap holds it.
    EXPECT_NEAR(nearest, cap, 0.01f);
    EXPECT_NEAR(near, cap, 0.01f);
    // Past the cap's reach the label keeps the distance rule: smaller farther.
    EXPECT_LT(mid, cap);
    EXPECT_GT(mid, PixelsAt(18.0f));
    // Far away the label grows with distance and stays the same on screen.
    EXPECT_NEAR(PixelsAt(40.0f), PixelsAt(80.0f), 0.05f);
    EXPECT_GT(PixelsAt(80.0f), 0.0f);
  }
}

}  // namespace
}  // namespace soccer
