/*
 * Checks the engine's rendering parts by numbers alone, without opening a window: matrices, camera
 * projection, materials, generated meshes, the mesh library and the boxes of a rig. Many checks
 * reach one answer by two routes, such as a matrix against the transform chain or a projection
 * against its inverse; others compare with values worked out by hand. Tests share no state, and
 * the fixture gives its camera tests a new world with the same view each time. Computed floats get
 * a tolerance, while values that are only stored and read back are mostly compared exactly.
 */
#include <gtest/gtest.h>

#include "support/ExpectNear.h"

#include <cmath>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Matrix4x4.h"
#include "engine/render/MeshLibrary.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RigSolids.h"
#include "engine/anim/AnimationRig.h"

namespace soccer {
namespace {

TEST(Matrix4x4, LocalToWorldAgreesWithTheTransformChain) {
  World world;
  GameObject& parent = world.CreateObject("parent");
  parent.transform().SetPosition({3, -1, 2});
  parent.transform().SetEulerAngles({20, 130, -15});
  parent.transform().SetLocalScale({2, 2, 2});
  GameObject& child = world.CreateObject("child", &parent.transform());
  child.transform().SetLocalPosition({0.5f, 1, -2});
  child.transform().SetLocalEulerAngles({-40, 10, 75});
  child.transform().SetLocalScale({1, 3, 0.5f});

  const Matrix4x4 m = Matrix4x4::LocalToWorld(child.transform());
  // The origin shows the translation alone, the unit x adds one column of the matrix, and the last
  // point mixes all three.
  for (const Vector3 p : {Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0.3f, -2, 5}})
    ExpectNear(m.MultiplyPoint3x4(p), child.transform().TransformPoint(p), 1e-3f);
  ExpectNear((m.Inverse() * m).MultiplyPoint3x4({4, 5, 6}), {4, 5, 6}, 1e-3f);
  // Rotations leave the determinant alone, so it is the product of the scales: 8 from the parent
  // times 1 × 3 × 0.5 from the child is 12. Mirroring one axis makes it -12, so the sign tells
  // whether a matrix mirrors.
  EXPECT_GT(m.Determinant3x3(), 0.0f);
  child.transform().SetLocalScale({-1, 3, 0.5f});
  EXPECT_LT(Matrix4x4::LocalToWorld(child.transform()).Determinant3x3(), 0.0f);
}

// The references are taken from world, which therefore has to be declared first. The camera stands
// off-centre and looks down at an angle, so swapped axes or a wrong sign would show.
struct CameraFixture : ::testing::Test {
  World world;
  GameObject& object = world.CreateObject("cam");
  Camera& camera = object.AddComponent<Camera>();
  CameraFixture() {
    object.transform().SetPosition({2, 8, -15});
    object.transform().LookAt({0, 0, 5});
    camera.SetPixelSize(1280, 720);
  }
};

TEST_F(CameraFixture, WorldToScreenAndBackIsTheSamePoint) {
  for (const Vector3 p : {Vector3{0, 0, 5}, Vector3{-10, 0, 20}, Vector3{7, 3, 0}, Vector3{0, 1.8f, -4}}) {
    // Screen z carries the depth; without it a pixel would stand for a whole ray and could not be
    // turned back into one point.
    const Vector3 s = camera.WorldToScreenPoint(p);
    EXPECT_GT(s.z, 0.0f);
    ExpectNear(camera.ScreenToWorldPoint(s), p, 1e-3f);
  }
  // The point looked at lands in the centre of the screen, bottom-left origin.
  const Vector3 centre = camera.WorldToScreenPoint({0, 0, 5});
  EXPECT_NEAR(centre.x, 640.0f, 0.01f);
  EXPECT_NEAR(centre.y, 360.0f, 0.01f);
  // On the view axis the depth equals the straight distance: the offset (-2, -8, 20) has length
  // √468, about 21.6.
  EXPECT_NEAR(centre.z, Vector3::Distance({2, 8, -15}, {0, 0, 5}), 1e-3f);
  // Up in the world is up on screen, right is right.
  EXPECT_GT(camera.WorldToScreenPoint({0, 1, 5}).y, centre.y);
  EXPECT_GT(camera.WorldToScreenPoint(Vector3{0, 0, 5} + object.transform().Right()).x, centre.x);
}

TEST_F(CameraFixture, ScreenPointToRayPassesThroughTheScreenPoint) {
  const Vector3 target{-6, 0.5f, 12};
  const Vector3 s = camera.WorldToScreenPoint(target);
  const Ray ray = camera.ScreenPointToRay({s.x, s.y});
  // The direction must have unit length for GetPoint below to take a distance in world units.
  EXPECT_NEAR(ray.direction.Magnitude(), 1.0f, 1e-5f);
  // The ray starts on the near plane and reaches the target.
  EXPECT_NEAR(Vector3::Dot(ray.origin - object.transform().Position(), object.transform().Forward()),
              camera.nearClipPlane, 1e-4f);
  // The distance is measured from the ray's own origin on the near plane; measured from the camera
  // it would overshoot the target.
  ExpectNear(ray.GetPoint(Vector3::Distance(ray.origin, target)), target, 2e-3f);
}

TEST_F(CameraFixture, ProjectionMapsTheNearAndFarPlanesToTheDepthRange) {
  const Vector3 eye = object.transform().Position();
  const Vector3 f = object.transform().Forward();
  const Matrix4x4 vp = camera.ViewProjectionMatrix();
  // MultiplyPoint divides by w, which a projection needs and the affine MultiplyPoint3x4 leaves
  // out. Depth then runs from -1 at the near plane to 1 at the far one, as in OpenGL.
  EXPECT_NEAR(vp.MultiplyPoint(eye + f * camera.nearClipPlane).z, -1.0f, 1e-4f);
  EXPECT_NEAR(vp.MultiplyPoint(eye + f * camera.farClipPlane).z, 1.0f, 1e-3f);
  // A point behind the camera reports a negative distance.
  EXPECT_LT(camera.WorldToScreenPoint(eye - f * 3.0f).z, 0.0f);
}

TEST(Camera, MainPrefersTheTaggedCameraThenTheLowestDepth) {
  World world;
  EXPECT_EQ(Camera::Main(world), nullptr);
  Camera& a = world.CreateObject("a").AddComponent<Camera>();
  a.depth = 2;
  Camera& b = world.CreateObject("b").AddComponent<Camera>();
  b.depth = -1;
  EXPECT_EQ(Camera::Main(world), &b);
  GameObject& taggedObject = world.CreateObject("tagged");
  taggedObject.tag = Camera::kMainCameraTag;
  Camera& tagged = taggedObject.AddComponent<Camera>();
  // The highest depth of the three, so only the tag can make this camera win.
  tagged.depth = 5;
  EXPECT_EQ(Camera::Main(world), &tagged);
  // An inactive object and, below, a disabled component both take a camera out of the choice,
  // which then falls back to the lowest depth left.
  taggedObject.SetActive(false);
  EXPECT_EQ(Camera::Main(world), &b);
  b.SetEnabled(false);
  EXPECT_EQ(Camera::Main(world), &a);
}

TEST(Camera, IgnoresAnEmptyPixelSize) {
  World world;
  Camera& c = world.CreateObject("c").AddComponent<Camera>();
  c.SetPixelSize(0, 0);  // a minimised window
  // The empty size is dropped whole and the camera keeps the shape it started with; taking it
  // would make the aspect 0 / 0.
  EXPECT_FLOAT_EQ(c.Aspect(), 1280.0f / 720.0f);
}

TEST(Material, NamedPropertiesWithFallbacks) {
  Material m(Color{0.2f, 0.3f, 0.4f, 1}, MaterialShader::Gradient);
  EXPECT_FALSE(m.HasFloat("_MinY"));
  EXPECT_EQ(m.GetFloat("_MinY", -7.0f), -7.0f);
  m.SetFloat("_MinY", 0.4f);
  m.SetFloat("_MaxY", 0.5f);
  m.SetFloat("_MinY", 0.3f);  // replaces, does not add
  EXPECT_EQ(m.GetFloat("_MinY"), 0.3f);
  EXPECT_EQ(m.GetFloat("_MaxY"), 0.5f);

  const Color top{1, 0, 0, 1}, bottom{0, 0, 1, 1};
  m.SetColor("_TopColor", top);
  m.SetColor("_BottomColor", bottom);
  EXPECT_EQ(m.GetColor("_TopColor"), top);
  EXPECT_EQ(m.GetColor("_BottomColor"), bottom);
  EXPECT_EQ(m.GetColor("_Missing", Color::Green()), Color::Green());
  // "_Color" is the main colour.
  EXPECT_TRUE(m.HasColor("_Color"));
  m.SetColor("_Color", top);
  // The name reaches the color field itself rather than a second stored value, so the two cannot
  // disagree.
  EXPECT_EQ(m.color, top);

  EXPECT_TRUE(m.GetTexture("_MainTex").empty());
  m.SetTexture("_MainTex", "Grass");
  EXPECT_EQ(m.GetTexture("_MainTex"), "Grass");
  EXPECT_FALSE(m.IsTransparent());
  // Transparency follows the main colour's alpha, with no separate flag to keep in step.
  m.color.a = 0.5f;
  EXPECT_TRUE(m.IsTransparent());

  EXPECT_EQ(Material::ParseShader("Gradient"), MaterialShader::Gradient);
  EXPECT_EQ(Material::ParseShader("Unlit"), MaterialShader::Unlit);
  // Names match by exact case, and an unknown one gives no value instead of a default shader.
  EXPECT_FALSE(Material::ParseShader("gradient").has_value());
}

TEST(Material, CopiesAreIndependent) {
  Material a;
  a.SetFloat("_MinY", 1);
  // The copy must own its named properties; a shared store would let the write to b show up in a.
  Material b = a;
  b.SetFloat("_MinY", 2);
  EXPECT_EQ(a.GetFloat("_MinY"), 1.0f);
}

struct PrimitiveCase {
  PrimitiveType type;
  Vector3 min, max;
};

TEST(PrimitiveMesh, ShapesHaveTheirSizesAndOutwardFacingTriangles) {
  const PrimitiveCase cases[] = {
      {PrimitiveType::Box, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {PrimitiveType::Sphere, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {PrimitiveType::Capsule, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
      {PrimitiveType::Cylinder, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
      {PrimitiveType::Plane, {-5, 0, -5}, {5, 0, 5}},
      {PrimitiveType::Quad, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}},
      {PrimitiveType::Cone, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
  };
  // Ties the table to the number of shapes, so raising the count without adding a row stops the
  // build.
  static_assert(std::size(cases) == PrimitiveMesh::kCount);
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    const Mesh m = PrimitiveMesh::Build(c.type);
    ASSERT_TRUE(m.IsValid());
    ASSERT_GT(m.indices.size(), 0u);
    // The tolerance leaves room for round shapes, whose facets may stop slightly short of the true
    // surface.
    ExpectNear(m.BoundsMin(), c.min, 0.01f);
    ExpectNear(m.BoundsMax(), c.max, 0.01f);
    int degenerate = 0;
    for (size_t i = 0; i < m.indices.size(); i += 3) {
      const Vector3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
                    d = m.vertices[m.indices[i + 2]].position;
      // The winding order decides which way this points. For a = (0, 0, 0), b = (0, 0, 1), d = (1,
      // 0, 0) it is (0, 1, 0), a floor facing up; swapping b and d would turn it down.
      const Vector3 face = Vector3::Cross(b - a, d - a);
      // A triangle without area has no direction to test, so it is counted here and the count must
      // end at zero.
      if (face.SqrMagnitude() < 1e-12f) {
        ++degenerate;
        continue;
      }
      // Every shape is convex around its origin (flat ones face their normal).
      const Vector3 centroid = (a + b + d) / 3.0f;
      // A flat shape's centroid lies in the plane of its faces, so its dot product with the face
      // would be zero whatever the winding; the vertex normal stands in.
      const Vector3 outward = centroid.SqrMagnitude() > 1e-8f && c.type != PrimitiveType::Plane &&
                                      c.type != PrimitiveType::Quad
                                  ? centroid
                                  : m.vertices[m.indices[i]].normal;
      EXPECT_GT(Vector3::Dot(face, outward), 0.0f) << "triangle " << i / 3;
    }
    EXPECT_EQ(degenerate, 0);
  }
  EXPECT_EQ(PrimitiveMesh::Parse("Capsule"), PrimitiveType::Capsule);
  EXPECT_FALSE(PrimitiveMesh::Parse("Torus").has_value());
}

TEST(MeshLibrary, KeepsNamedMeshesAndRefusesBrokenOnes) {
  World world;
  // The refused mesh below logs an error on purpose; with echo off the log still records it for
  // the check at the end.
  world.log().SetEcho(false);
  auto& library = world.Service<MeshLibrary>();
  EXPECT_EQ(library.Find("net"), nullptr);
  EXPECT_EQ(library.Version("net"), 0u);
  ASSERT_TRUE(library.Set("net", PrimitiveMesh::Build(PrimitiveType::Quad)));
  const uint64_t first = library.Version("net");
  ASSERT_TRUE(library.Set("net", PrimitiveMesh::Build(PrimitiveType::Box)));
  // A name never set has version 0, and replacing its mesh raises the number, so a holder of the
  // old one can tell that the mesh changed.
  EXPECT_GT(library.Version("net"), first);
  EXPECT_EQ(library.Find("net")->vertices.size(), PrimitiveMesh::Build(PrimitiveType::Box).vertices.size());

  Mesh broken = PrimitiveMesh::Build(PrimitiveType::Quad);
  // The extra index points past the quad's vertices and also leaves a count that no longer divides
  // into triangles.
  broken.indices.push_back(999);
  EXPECT_FALSE(library.Set("broken", broken));
  EXPECT_EQ(library.Find("broken"), nullptr);
  EXPECT_TRUE(world.log().Contains(LogLevel::Error, "broken"));
}

TEST(RigSolids, EachBoxedBoneGetsAChildBoxInItsSlotsMaterial) {
  AnimationRig rig;
  // The number after the name is the parent's index in this list, -1 for none. The flag says
  // whether the bone is boxed, and the two vectors after it are the box's size and its offset from
  // the bone.
  rig.bones.push_back({"Hips", -1, {0, 1, 0}, {}, true, {0.3f, 0.2f, 0.2f}, {0, 0.05f, 0}, "shorts"});
  rig.bones.push_back({"Spine", 0, {0, 0.1f, 0}, {}, true, {0.4f, 0.5f, 0.2f}, {0, 0.25f, 0}, "kit"});
  rig.bones.push_back({"SkillCam", 1, {0, 1, -2}, {}, false, {}, {}, ""});
  World world;
  GameObject& root = world.CreateObject("root");
  const auto bones = rig.Build(world, root.transform());
  const auto boxes = RigSolids::Build(rig, bones, [](std::string_view slot) {
    return Material(slot == "kit" ? Color::Red() : Color::Black());
  });
  // SkillCam has no box, so this list is shorter than bones; the two line up by index here only
  // because the unboxed bone comes last.
  ASSERT_EQ(boxes.size(), 2u);
  const GameObject& spineBox = boxes[1]->gameObject();
  EXPECT_EQ(spineBox.Name(), "SpineBox");
  EXPECT_EQ(spineBox.transform().Parent(), &bones[1]->transform());
  // The box mesh is one unit along each side, so the size serves directly as the scale.
  EXPECT_EQ(spineBox.transform().LocalScale(), (Vector3{0.4f, 0.5f, 0.2f}));
  EXPECT_EQ(spineBox.transform().LocalPosition(), (Vector3{0, 0.25f, 0}));
  EXPECT_EQ(boxes[1]->material.color, Color::Red());
  EXPECT_EQ(boxes[0]->material.color, Color::Black());
  // The bone keeps its own scale, so the bones below it are not stretched.
  EXPECT_EQ(bones[1]->transform().LocalScale(), Vector3::One());
  EXPECT_EQ(bones[2]->transform().ChildCount(), 0u);
}

}  // namespace
}  // namespace soccer
