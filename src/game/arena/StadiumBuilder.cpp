/*
 * Turns ArenaData into the objects of the stadium and returns pointers to the ones a match needs.
 * Build sets the layer rules first, then makes the grass, lines, walls and goals, then bare
 * transforms for volumes and points, and finally the camera, the keeper markers and the light.
 * Small helpers do the placing: Solid makes something to collide with, Line only paint, Volume and
 * Point only a pose. Built merely refers to objects created in the World.
 */
#include "game/arena/StadiumBuilder.h"

#include <cmath>
#include <string>

#include "engine/camera/CameraShaker.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "game/arena/ArenaData.h"
#include "game/player/GK.h"
#include "physics/BoxCollider.h"
#include "physics/PhysicsWorld.h"

namespace soccer {

namespace {

const Color kGrass{0.20f, 0.55f, 0.22f, 1.0f};
const Color kLine{0.95f, 0.95f, 0.95f, 1.0f};
const Color kWall{0.30f, 0.32f, 0.38f, 1.0f};
const Color kFrame{1.0f, 1.0f, 1.0f, 1.0f};
const Color kNet{0.9f, 0.9f, 0.9f, 0.35f};

// A solid box: a static collider with its surface, drawn in one colour.
GameObject& Solid(World& world, Transform& parent, std::string name, const Vector3& center, const Vector3& size,
                  int layer, float friction, float bounciness, const Color& color) {
  GameObject& go = world.CreateObject(std::move(name), &parent);
  go.layer = layer;
  go.transform().SetPosition(center);
  // The collider gets no size of its own, so this scale sizes both it and the drawn box.
  go.transform().SetLocalScale(size);
  BoxCollider& box = go.AddComponent<BoxCollider>();
  box.material.friction = friction;
  box.material.bounciness = bounciness;
  go.AddComponent<MeshRenderer>(PrimitiveType::Box, Material(color));
  return go;
}

// A painted line: drawn only, nothing to bump into.
void Line(World& world, Transform& parent, std::string name, const Vector3& center, const Vector3& size, float yaw = 0) {
  GameObject& go = world.CreateObject(std::move(name), &parent);
  go.transform().SetPosition(center);
  go.transform().SetRotation(Quaternion::Euler(0, yaw, 0));
  go.transform().SetLocalScale(size);
  MeshRenderer& r = go.AddComponent<MeshRenderer>(PrimitiveType::Box, Material(kLine, MaterialShader::Unlit));
  r.castShadows = false;
}

// A box volume the match queries: its position, rotation and scale are the box.
GameObject& Volume(World& world, Transform& parent, const ArenaBox& box) {
  GameObject& go = world.CreateObject(box.name, &parent);
  go.transform().SetPosition(box.center);
  go.transform().SetLocalScale(box.size);
  return go;
}

Transform& Point(World& world, Transform& parent, std::string name, const Vector3& at) {
  GameObject& go = world.CreateObject(std::move(name), &parent);
  go.transform().SetPosition(at);
  return go.transform();
}

void Goal(World& world, Transform& parent, const ArenaData& a, const ArenaGoal& goal, const char* team) {
  // The goal extends away from the pitch, on the side its line is on: with lineX = -50 the sign is
  // -1 and the depth runs toward smaller x.
  const float sign = goal.lineX < 0 ? -1.0f : 1.0f;
  const float x = goal.lineX;
  // goalWidth and goalHeight are the clear opening; the frame's thickness goes outside it. With
  // width 6 and posts 0.1 thick, the post centres sit at z = -3.05 and 3.05 and their inner faces
  // at -3 and 3; the crossbar is 6.2 long, so it caps both posts.
  const float hw = a.goalWidth * 0.5f, h = a.goalHeight, d = a.goalDepth, t = a.postThickness, n = a.netThickness;
  Transform& root = world.CreateObject(std::string(team) + "Goal", &parent).transform();
  const std::string p(team);
  // The frame stands on the goal line; the ball bounces off it.
  Solid(world, root, p + "PostLeft", {x, h * 0.5f, -hw - t * 0.5f}, {t, h, t}, 0, 0.3f, a.frameBounciness, kFrame);
  Solid(world, root, p + "PostRight", {x, h * 0.5f, hw + t * 0.5f}, {t, h, t}, 0, 0.3f, a.frameBounciness, kFrame);
  Solid(world, root, p + "Crossbar", {x, h + t * 0.5f, 0}, {t, t, a.goalWidth + 2 * t}, 0, 0.3f, a.frameBounciness,
        kFrame);
  // The net keeps a ball that went in, and takes the pace out of it.
  const float back = x + sign * (d + n * 0.5f);
  // With the line at -50, depth 2 and a net 0.1 thick, the back panel is centred at -52.05, so its
  // inner face is at -52; the side panels are centred at -51 and run from the line to that face.
  const float mid = x + sign * d * 0.5f;
  Solid(world, root, p + "NetBack", {back, h * 0.5f, 0}, {n, h + t, a.goalWidth + 2 * t}, 0, 0.8f, a.netBounciness,
        kNet);
  Solid(world, root, p + "NetLeft", {mid, h * 0.5f, -hw - t - n * 0.5f}, {d, h + t, n}, 0, 0.8f, a.netBounciness, kNet);
  Solid(world, root, p + "NetRight", {mid, h * 0.5f, hw + t + n * 0.5f}, {d, h + t, n}, 0, 0.8f, a.netBounciness, kNet);
  // Wider than the back panel by a net thickness on each side, so it reaches over the side panels,
  // which stand outside the posts.
  Solid(world, root, p + "NetTop", {mid, h + t + n * 0.5f, 0}, {d, n, a.goalWidth + 2 * t + 2 * n}, 0, 0.8f,
        a.netBounciness, kNet);
}

// The keeper area is painted on the grass as an outline, like the pitch's
// own lines: a filled patch would tint the play over it. Each line fades as
// the camera comes near the area's centre, so the keeper standing in it is
// not looking through paint.
constexpr float kKeeperLineWidth = 0.15f;

// Makes four thin bars under one object at the area's centre. Only the first bar's GK is returned;
// the reference is valid because `lines` is a fixed list that is never empty.
GK& KeeperMarker(World& world, Transform& parent, const std::string& name, const ArenaBox& area, const Color& color) {
  GameObject& go = world.CreateObject(name, &parent);
  // Bars 0.01 thick centred at 0.015 reach up to 0.02, above the pitch lines' top of 0.015, so
  // where the two overlap their upper faces do not share one height and flicker.
  go.transform().SetPosition({area.center.x, 0.015f, area.center.z});
  const float hx = area.size.x * 0.5f, hz = area.size.z * 0.5f, w = kKeeperLineWidth;
  // Hides the function Line inside this function.
  struct Line {
    const char* side;
    Vector3 at, size;
  };
  // The bars stay inside the area, and East and West are two widths shorter to fit between the
  // others. For an area 10 by 6, North is centred at z = 2.925 with its outer edge at 3, and East
  // is 5.7 long, so no corner is painted twice.
  const Line lines[] = {{"North", {0, 0, hz - w * 0.5f}, {area.size.x, 0.01f, w}},
                        {"South", {0, 0, -hz + w * 0.5f}, {area.size.x, 0.01f, w}},
                        {"East", {hx - w * 0.5f, 0, 0}, {w, 0.01f, area.size.z - 2 * w}},
                        {"West", {-hx + w * 0.5f, 0, 0}, {w, 0.01f, area.size.z - 2 * w}}};
  GK* first = nullptr;
  for (const Line& line : lines) {
    GameObject& part = world.CreateObject(name + line.side, &go.transform());
    part.transform().SetLocalPosition(line.at);
    part.transform().SetLocalScale(line.size);
    Material look(color, MaterialShader::Unlit);
    look.SetColor(GK::kTintColor, color);
    MeshRenderer& r = part.AddComponent<MeshRenderer>(PrimitiveType::Box, look);
    r.castShadows = false;
    GK& marker = part.AddComponent<GK>();
    // All four bars measure from the area's centre, not from their own place, so they fade
    // together.
    marker.refPos = &go.transform();
    if (!first) first = &marker;
  }
  return *first;
}

}  // namespace

// Only adds ignored pairs: a pair already ignored in this World stays so even if the data does not
// list it.
void StadiumBuilder::ApplyCollisionMatrix(World& world, const ArenaData& a) {
  PhysicsWorld& physics = world.Service<PhysicsWorld>();
  for (const auto& [l0, l1] : a.ignoredLayerPairs) physics.IgnoreLayerCollision(l0, l1, true);
}

StadiumBuilder::Built StadiumBuilder::Build(World& world, const ArenaData& a) {
  ApplyCollisionMatrix(world, a);
  Built built;
  Transform& root = world.CreateObject("Stadium").transform();

  Solid(world, root, "Pitch", a.ground.center, a.ground.size, a.groundLayer, a.groundFriction, a.groundBounciness,
        kGrass);
  const float L = a.halfLength, W = a.halfWidth, lw = a.lineWidth, y = 0.01f, th = 0.01f;
  // The extra line width closes the corners: with L = 50 and lw = 0.1 the touch line runs from
  // -50.05 to 50.05, the outer edges of the goal lines.
  Line(world, root, "TouchLineNorth", {0, y, W}, {2 * L + lw, th, lw});
  Line(world, root, "TouchLineSouth", {0, y, -W}, {2 * L + lw, th, lw});
  Line(world, root, "GoalLineWest", {-L, y, 0}, {lw, th, 2 * W + lw});
  Line(world, root, "GoalLineEast", {L, y, 0}, {lw, th, 2 * W + lw});
  Line(world, root, "HalfwayLine", {0, y, 0}, {lw, th, 2 * W});
  Line(world, root, "CentreSpot", {0, y, 0}, {0.3f, th, 0.3f});
  constexpr int kSegments = 32;
  // Straight pieces stand in for the arc, made 5% longer so that neighbours overlap instead of
  // leaving notches on the outer edge: radius 9 gives 56.55 / 32 = 1.77, stretched to 1.86.
  const float segment = 2.0f * Mathf::PI * a.centreCircleRadius / kSegments * 1.05f;
  for (int i = 0; i < kSegments; ++i) {
    // Half a step in, so angle 0 falls on a join: the pieces sit at 5.625, 16.875 and so on to
    // 354.375 degrees, counted from +z toward +x.
    const float angle = (i + 0.5f) * 360.0f / kSegments;
    const float rad = angle * Mathf::Deg2Rad;
    Line(world, root, "CentreCircle" + std::to_string(i),
         {a.centreCircleRadius * std::sin(rad), y, a.centreCircleRadius * std::cos(rad)}, {segment, th, lw},
         angle);  // a yaw of `angle` turns the segment's length (x) along the circle
  }
  for (const ArenaBox& w : a.walls)
    Solid(world, root, w.name, w.center, w.size, 0, a.wallFriction, a.wallBounciness, kWall)
        .transform()
        .SetEulerAngles(w.euler);

  Goal(world, root, a, a.redGoal, "Red");
  Goal(world, root, a, a.blueGoal, "Blue");

  Transform& volumes = world.CreateObject("Volumes", &root).transform();
  built.redGoalInside = &Volume(world, volumes, a.redGoal.inside);
  built.blueGoalInside = &Volume(world, volumes, a.blueGoal.inside);
  built.redKeeperArea = &Volume(world, volumes, a.redGoal.keeperArea);
  built.blueKeeperArea = &Volume(world, volumes, a.blueGoal.keeperArea);

  Transform& points = world.CreateObject("Points", &root).transform();
  for (size_t i = 0; i < a.blueKickOff.size(); ++i)
    built.blueKickOff.push_back(&Point(world, points, "BlueKickOff" + std::to_string(i), a.blueKickOff[i]));
  for (size_t i = 0; i < a.redKickOff.size(); ++i)
    built.redKickOff.push_back(&Point(world, points, "RedKickOff" + std::to_string(i), a.redKickOff[i]));
  built.blueBallSpot = &Point(world, points, "BlueBallSpot", a.blueBallSpot);
  built.redBallSpot = &Point(world, points, "RedBallSpot", a.redBallSpot);
  built.startingSpawn = &Point(world, points, "StartingSpawn", a.spawnCenter);
  built.endCamera = &Point(world, points, "GameEndCamPos", a.endCameraPosition);
  built.endCamera->SetEulerAngles(a.endCameraEuler);

  // The main camera sits under a shaker under a holder, as the footballer's
  // camera rig expects; until a footballer takes it, it overlooks the pitch.
  GameObject& holder = world.CreateObject("CameraHolder");
  // Tilted 28 degrees down from a height of 22, the view meets the ground 22 / tan 28 = 41.4
  // ahead, at z = 3.4, near the centre spot.
  holder.transform().SetPosition({0, 22, -38});
  holder.transform().SetEulerAngles({28, 0, 0});
  built.cameraHolder = &holder;
  GameObject& shake = world.CreateObject("CameraShake", &holder.transform());
  shake.AddComponent<CameraShaker>();
  GameObject& camera = world.CreateObject("Main Camera", &shake.transform());
  camera.tag = Camera::kMainCameraTag;
  camera.AddComponent<Camera>().fieldOfView = 55.0f;

  // After the camera: each marker finds it when it is made.
  built.redKeeperMarker = &KeeperMarker(world, root, "RedKeeperMarker", a.redGoal.keeperArea, {1.0f, 0.35f, 0.3f, 1.0f});
  built.blueKeeperMarker =
      &KeeperMarker(world, root, "BlueKeeperMarker", a.blueGoal.keeperArea, {0.3f, 0.5f, 1.0f, 1.0f});

  GameObject& sun = world.CreateObject("Sun");
  sun.transform().SetEulerAngles({50, -30, 0});
  sun.AddComponent<Light>();
  return built;
}

}  // namespace soccer
