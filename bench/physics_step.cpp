// The physics baseline: one fixed step of an arena with a ball, twelve
// running footballers and the stadium's static colliders, and the batch of
// overlap queries the game makes per tick. Later figures compare to these.
//
//   BM_PhysicsStep            World::Step(1/60): twelve controller moves, the
//                             ball's ground ray and kick, the simulation step;
//                             sim_s_per_wall_s is simulated seconds per second
//   BM_ControllerMoves        24 moves of the twelve controllers, nothing else
//   BM_OverlapBatch           one tick's 29 queries (reach and tackle spheres,
//                             goal and goalkeeper boxes, the ground ray)
//   BM_OverlapSphereNearWall  one sphere by the ball in a corner of the pitch,
//                             on the ball's layer and on every layer

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "physics/BoxCollider.h"
#include "physics/CharacterController.h"
#include "physics/MeshCollider.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody.h"
#include "physics/SphereCollider.h"

#include "Runner.h"

namespace soccer {
namespace {

constexpr float kDt = 1.0f / 60.0f;
enum Layer : int { kDefault = 0, kGround = 6, kWall = 7, kFootballer = 8, kBall = 9, kBallReach = 10, kGoal = 11 };

void Box(World& w, const char* name, const Vector3& center, const Vector3& size, int layer,
         const Quaternion& rotation = Quaternion::Identity(), bool trigger = false) {
  GameObject& o = w.CreateObject(name);
  o.layer = layer;
  o.transform().SetPositionAndRotation(center, rotation);
  o.AddComponent<BoxCollider>(size).SetTrigger(trigger);
}

// A goal at x = side·52: posts, bar, net, and the volume the goal box watches.
void Goal(World& w, float side) {
  const float x = side * 52.0f;
  Box(w, "post", {x, 1.22f, -3.66f}, {0.12f, 2.44f, 0.12f}, kWall);
  Box(w, "post", {x, 1.22f, 3.66f}, {0.12f, 2.44f, 0.12f}, kWall);
  Box(w, "bar", {x, 2.44f, 0}, {0.12f, 0.12f, 7.44f}, kWall);
  Box(w, "net back", {x + side * 2.0f, 1.22f, 0}, {0.02f, 2.44f, 7.32f}, kWall);
  Box(w, "net top", {x + side * 1.0f, 2.44f, 0}, {2.0f, 0.02f, 7.32f}, kWall);
  Box(w, "net side", {x + side * 1.0f, 1.22f, -3.66f}, {2.0f, 2.44f, 0.02f}, kWall);
  Box(w, "net side", {x + side * 1.0f, 1.22f, 3.66f}, {2.0f, 2.44f, 0.02f}, kWall);
  Box(w, "in goal", {x + side * 1.0f, 1.2f, 0}, {1.9f, 2.4f, 7.2f}, kGoal, Quaternion::Identity(), true);
}

// A stand as a triangle mesh: rows of steps along one side.
void Stand(World& w, const Vector3& at, float yaw) {
  std::vector<Vector3> v;
  std::vector<int> idx;
  for (int row = 0; row < 10; ++row) {
    const float y = row * 0.5f, z = row * 0.8f;
    const int base = static_cast<int>(v.size());
    v.insert(v.end(), {{-50, y, z}, {50, y, z}, {50, y, z + 0.8f}, {-50, y, z + 0.8f}, {-50, y + 0.5f, z + 0.8f},
                       {50, y + 0.5f, z + 0.8f}});
    idx.insert(idx.end(), {base, base + 2, base + 1, base, base + 3, base + 2, base + 3, base + 5, base + 2, base + 3,
                           base + 4, base + 5});
  }
  GameObject& o = w.CreateObject("stand");
  o.layer = kWall;
  o.transform().SetPositionAndRotation(at, Quaternion::Euler(0, yaw, 0));
  o.AddComponent<MeshCollider>(std::move(v), std::move(idx));
}

// The ball: kicked somewhere new every two seconds, braked harder on the ground.
class Kicker : public Component {
 public:
  Kicker(Rigidbody& rb, PhysicsWorld& physics) : rb_(rb), physics_(physics) {}
  void FixedUpdate() override {
    const bool onGround = physics_.Raycast(rb_.Position(), Vector3::Down(), 0.2f, LayerMask::Layer(kGround)).has_value();
    rb_.drag = onGround ? 1.5f : 1.0f;
    if (world().time().fixedStepCount % 120 == 0) {
      const float a = world().random().Range(0.0f, 6.2831f);
      rb_.SetVelocity({std::cos(a) * 18.0f, 6.0f, std::sin(a) * 18.0f});
    }
    const Vector3 p = rb_.Position();
    if (std::fabs(p.x) > 51 || std::fabs(p.z) > 30) rb_.SetPosition({0, 1, 0});
  }

 private:
  Rigidbody& rb_;
  PhysicsWorld& physics_;
};

struct Arena {
  World world;
  PhysicsWorld& physics = world.Service<PhysicsWorld>();
  Rigidbody* ball = nullptr;
  std::vector<CharacterController*> footballers;

  Arena() {
    world.log().SetEcho(false);
    physics.IgnoreLayerCollision(kFootballer, kBallReach);
    physics.IgnoreLayerCollision(kFootballer, kGoal);
    Box(world, "pitch", {0, -0.5f, 0}, {120, 1, 80}, kGround);
    Box(world, "wall", {0, 2, -31}, {106, 4, 0.5f}, kWall);
    Box(world, "wall", {0, 2, 31}, {106, 4, 0.5f}, kWall);
    Box(world, "wall", {-55, 2, 0}, {0.5f, 4, 62}, kWall);
    Box(world, "wall", {55, 2, 0}, {0.5f, 4, 62}, kWall);
    Goal(world, -1.0f);
    Goal(world, 1.0f);
    Stand(world, {0, 0, 32}, 0.0f);
    Stand(world, {0, 0, -32}, 180.0f);
    for (int i = 0; i < 4; ++i)
      Box(world, "flag", {i < 2 ? -51.0f : 51.0f, 0.75f, i % 2 ? -30.0f : 30.0f}, {0.05f, 1.5f, 0.05f}, kWall);

    GameObject& b = world.CreateObject("ball");
    b.layer = kBall;
    b.transform().SetPosition({0, 1, 0});
    b.AddComponent<SphereCollider>(0.11f).material.bounciness = 0.6f;
    ball = &b.AddComponent<Rigidbody>(0.43f);
    GameObject& reach = world.CreateObject("ball reach", &b.transform());
    reach.layer = kBallReach;
    reach.AddComponent<SphereCollider>(0.3f).SetTrigger(true);
    b.AddComponent<Kicker>(*ball, physics);

    for (int i = 0; i < 12; ++i) {
      GameObject& f = world.CreateObject("footballer");
      f.layer = kFootballer;
      const float x = -35.0f + (i % 6) * 14.0f, z = i < 6 ? -8.0f : 8.0f;
      f.transform().SetPosition({x, 0.02f, z});
      CharacterController& cc = f.AddComponent<CharacterController>();
      f.AddComponent<Runner>(cc, i * 0.5f, i % 6 == 2 ? ball : nullptr);
      footballers.push_back(&cc);
    }
    world.RunFor(3.0f, kDt);  // settle: everyone grounded, the ball in play
  }
};

void BM_PhysicsStep(benchmark::State& state) {
  Arena arena;
  for (auto _ : state) arena.world.Step(kDt);
  state.counters["sim_s_per_wall_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kDt, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PhysicsStep);

// Only the twelve controllers' moves (the biggest part of the step).
void BM_ControllerMoves(benchmark::State& state) {
  Arena arena;
  for (auto _ : state) {
    for (CharacterController* cc : arena.footballers) cc->Move({5, 0, 0.5f}, 0.0f, kDt);
    for (CharacterController* cc : arena.footballers) cc->Move({-5, 0, -0.5f}, 0.0f, kDt);
  }
  state.SetItemsProcessed(state.iterations() * 24);
}
BENCHMARK(BM_ControllerMoves);

// One tick's queries: reach and tackle spheres per footballer on the ball
// layers, both goal volumes and both goalkeeper boxes, the ball's ground ray.
void BM_OverlapBatch(benchmark::State& state) {
  Arena arena;
  PhysicsWorld& physics = arena.physics;
  std::vector<Collider*> found;
  const LayerMask ballLayers = LayerMask::Layer(kBall) | LayerMask::Layer(kBallReach);
  int hits = 0;
  for (auto _ : state) {
    for (CharacterController* cc : arena.footballers) {
      const Vector3 p = cc->Position();
      hits += physics.OverlapSphereNonAlloc(p + cc->RealVelocity() * 0.1f, 2.0f, found, ballLayers);
      hits += physics.OverlapSphereNonAlloc(p + Vector3{0, 0.3f, 0}, 0.5f, found, ballLayers);
    }
    for (float side : {-1.0f, 1.0f}) {
      hits += physics.OverlapBoxNonAlloc({side * 53, 1.2f, 0}, {0.95f, 1.2f, 3.6f}, Quaternion::Identity(), found,
                                         LayerMask::Layer(kBall));
      hits += physics.OverlapBoxNonAlloc({side * 47, 1.5f, 0}, {5.5f, 1.5f, 9.0f}, Quaternion::Identity(), found,
                                         LayerMask::Layer(kFootballer));
    }
    hits += physics.Raycast(arena.ball->Position(), Vector3::Down(), 0.2f, LayerMask::Layer(kGround)) ? 1 : 0;
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * 29);
}
BENCHMARK(BM_OverlapBatch);

// The same sphere by the ball near the pitch and a wall, on the ball's layer
// and on every layer: what filtering before the narrow phase saves.
void BM_OverlapSphereNearWall(benchmark::State& state) {
  Arena arena;
  const LayerMask mask = state.range(0) ? LayerMask::Layer(kBall) : LayerMask::Everything();
  arena.ball->SetKinematic(true);
  arena.ball->SetPosition({50.5f, 0.11f, 29.5f});
  std::vector<Collider*> found;
  for (auto _ : state) benchmark::DoNotOptimize(arena.physics.OverlapSphereNonAlloc({50.5f, 0.3f, 29.5f}, 1.5f, found, mask));
  state.SetLabel(state.range(0) ? "ball layer" : "every layer");
}
BENCHMARK(BM_OverlapSphereNearWall)->Arg(1)->Arg(0);

}  // namespace
}  // namespace soccer

BENCHMARK_MAIN();
