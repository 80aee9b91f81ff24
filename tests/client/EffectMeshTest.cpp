#include <gtest/gtest.h>

#include "client/EffectMesh.h"

namespace soccer {
namespace {

TEST(EffectMesh, BillboardsLieInTheCameraPlane) {
  EffectMesh mesh;
  const Vector3 right{1, 0, 0}, up{0, 0.6f, 0.8f};  // a camera looking down at the pitch
  mesh.AddBillboard({2, 1, 3}, 0.5f, 30.0f, Color::Red(), right, up);
  ASSERT_EQ(mesh.Vertices().size(), 4u);
  ASSERT_EQ(mesh.Indices().size(), 6u);
  const Vector3 view = Vector3::Cross(right, up);
  Vector3 centre;
  for (const EffectVertex& v : mesh.Vertices()) {
    EXPECT_NEAR(Vector3::Dot(v.position - Vector3{2, 1, 3}, view), 0.0f, 1e-5f);
    centre += v.position / 4.0f;
  }
  EXPECT_TRUE(Vector3::Approximately(centre, {2, 1, 3}));
  // Side length is the size, whatever the roll.
  EXPECT_NEAR(Vector3::Distance(mesh.Vertices()[0].position, mesh.Vertices()[1].position), 0.5f, 1e-5f);
  mesh.AddBillboard({0, 0, 0}, 0.0f, 0, Color::Red(), right, up);  // nothing to see
  EXPECT_EQ(mesh.Vertices().size(), 4u);
}

TEST(EffectMesh, RibbonsFaceTheEyeWithTheirWidths) {
  EffectMesh mesh;
  const std::vector<Vector3> points{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  mesh.AddRibbon(points, {0.4f, 0.2f, 0.0f}, {Color::White(), Color::White(), Color::Clear()}, {1, 10, 0});
  ASSERT_EQ(mesh.Vertices().size(), 6u);
  EXPECT_EQ(mesh.Indices().size(), 12u);
  const auto& v = mesh.Vertices();
  // Seen from above, the ribbon spreads along z, flat to the eye.
  EXPECT_NEAR(Vector3::Distance(v[0].position, v[1].position), 0.4f, 1e-5f);
  EXPECT_NEAR(v[0].position.y, 0.0f, 1e-5f);
  EXPECT_NEAR(std::fabs(v[0].position.z), 0.2f, 1e-5f);
  EXPECT_NEAR(Vector3::Distance(v[4].position, v[5].position), 0.0f, 1e-5f);
  EXPECT_EQ(v[4].color, Color::Clear());
  // One point, or widths missing: nothing.
  mesh.Clear();
  mesh.AddRibbon({{0, 0, 0}}, {1}, {Color::White()}, {0, 1, 0});
  mesh.AddRibbon(points, {1}, {Color::White()}, {0, 1, 0});
  EXPECT_TRUE(mesh.Empty());
}

}  // namespace
}  // namespace soccer
