// A whole single-player match against the bare physics of the same bodies.
//
//   BM_WholeMatch   the headless game in this process: the player on
//                   autopilot with two allied bots against three, seed 1,
//                   from the menu to the end of the match and the leave;
//                   sim_s_per_wall_s is simulated seconds per wall second
//                   (one thread: the game's own); allocs_per_frame is the
//                   heap allocations of a frame of play (one 1/60 s tick),
//                   the mean over simulated seconds 30 to 150, counted by
//                   this program's own operator new
//   BM_BarePhysics  the same stadium (data/arena.json's pitch, walls, goal
//                   frames and nets), six footballer capsules moved by their
//                   character controllers and the ball, stepped at 1/60 s,
//                   plus the queries the rules make per tick. The queries
//                   are counted from the code paths, as an upper bound: for
//                   each of the six footballers its reach and tackle spheres
//                   and its possession sphere (12 + 6), both goal insides and
//                   both keeper areas (4), both goal boxes' volume checks (2)
//                   and the ball's ground ray (1): 25 a tick.
//                   full_game_cost_x is how many times the whole game's
//                   step costs the bare one (BM_WholeMatch must run first).

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>
#include <filesystem>
#include <sstream>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"
#include "game/arena/ArenaData.h"
#include "game/arena/StadiumBuilder.h"
#include "game/headless/HeadlessClient.h"
#include "physics/CharacterController.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody.h"
#include "physics/SphereCollider.h"

#include "Runner.h"

// Every heap allocation of this program is counted (the game's included).
std::atomic<uint64_t> g_allocations{0};

void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
// GCC sees the free() of what its own operator new gave and takes it for
// a mismatch; here both are ours.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace soccer {
namespace {

constexpr float kDt = 1.0f / 60.0f;
double g_matchSimPerWall = 0.0;

void BM_WholeMatch(benchmark::State& state) {
  const std::filesystem::path data = std::filesystem::temp_directory_path() / "soccer-bench-match";
  double simulated = 0.0, wall = 0.0;
  uint64_t windowAllocations = 0, windowFrames = 0;
  for (auto _ : state) {
    std::filesystem::remove_all(data);  // the same fresh stores each time: the same match
    HeadlessOptions options;
    options.mode = HeadlessMode::Single;
    options.allies = 2;
    options.enemies = 3;
    options.autopilot = true;
    options.untilEnd = true;
    options.seconds = HeadlessOptions::kUntilEndCap;
    options.seed = 1;
    options.dataDir = data.string();
    HeadlessClient client(options);
    // Allocations of the frames whose end lies in the window of play.
    uint64_t last = 0;
    client.OnFrame([&](const World& w) {
      const uint64_t now = g_allocations.load(std::memory_order_relaxed);
      const double t = w.time().time;
      if (t > 30.0 && t <= 150.0) {
        windowAllocations += now - last;
        ++windowFrames;
      }
      last = now;
    });
    std::ostringstream out, err;
    const auto start = std::chrono::steady_clock::now();
    const int code = client.Run(out, err);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    simulated += client.SimulatedSeconds();
    if (code != 0) state.SkipWithError(("the match did not end: " + err.str()).c_str());
  }
  std::filesystem::remove_all(data);
  g_matchSimPerWall = wall > 0.0 ? simulated / wall : 0.0;
  state.counters["sim_s"] = simulated / static_cast<double>(state.iterations());
  state.counters["sim_s_per_wall_s"] = g_matchSimPerWall;
  if (windowFrames > 0)
    state.counters["allocs_per_frame"] = static_cast<double>(windowAllocations) / static_cast<double>(windowFrames);
}
BENCHMARK(BM_WholeMatch)->Unit(benchmark::kSecond)->Iterations(2);

// The ball, kicked somewhere new every two seconds like a match would.
class Kicker : public Component {
 public:
  explicit Kicker(Rigidbody& rb) : rb_(rb) {}
  void FixedUpdate() override {
    if (world().time().fixedStepCount % 120 == 0) {
      const float a = world().random().Range(0.0f, 6.2831f);
      rb_.SetVelocity({std::cos(a) * 18.0f, 6.0f, std::sin(a) * 18.0f});
    }
  }

 private:
  Rigidbody& rb_;
};

void BM_BarePhysics(benchmark::State& state) {
  World world;
  world.log().SetEcho(false);
  const ArenaData a = ArenaData::Load(world);
  const StadiumBuilder::Built stadium = StadiumBuilder::Build(world, a);
  PhysicsWorld& physics = world.Service<PhysicsWorld>();

  GameObject& b = world.CreateObject("ball");
  b.layer = a.ballLayer;
  b.transform().SetPosition(a.ballStart);
  Rigidbody& ball = b.AddComponent<Rigidbody>(a.ballMass);
  SphereCollider& sphere = b.AddComponent<SphereCollider>(a.ballRadius);
  sphere.material.friction = a.ballFriction;
  sphere.material.bounciness = a.ballBounciness;
  GameObject& reach = world.CreateObject("reach", &b.transform());
  reach.layer = a.ballReachLayer;
  reach.AddComponent<SphereCollider>(a.ballReachRadius).SetTrigger(true);
  b.AddComponent<Kicker>(ball);

  std::vector<CharacterController*> footballers;
  for (int i = 0; i < 6; ++i) {
    GameObject& f = world.CreateObject("footballer");
    f.layer = a.footballerLayer;
    f.transform().SetPosition({-20.0f + 8.0f * i, 0.02f, i % 2 ? -6.0f : 6.0f});
    CharacterController& cc =
        f.AddComponent<CharacterController>(a.footballerRadius, a.footballerHeight,
                                            Vector3(0.0f, a.footballerHeight * 0.5f, 0.0f));
    f.AddComponent<Runner>(cc, i * 0.7f, i % 3 == 0 ? &ball : nullptr);
    footballers.push_back(&cc);
  }
  world.RunFor(2.0f, kDt);

  const LayerMask ballLayer = LayerMask::Layer(a.ballLayer);
  const LayerMask reachLayer = LayerMask::Layer(a.ballReachLayer);
  const LayerMask footballerLayer = LayerMask::Layer(a.footballerLayer);
  const LayerMask groundLayer = LayerMask::Layer(a.groundLayer);
  auto box = [](const GameObject* g) -> const Transform& { return g->transform(); };
  std::vector<Collider*> found;
  int hits = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    world.Step(kDt);
    for (CharacterController* cc : footballers) {
      const Vector3 p = cc->Position();
      hits += physics.OverlapSphereNonAlloc(p + cc->RealVelocity() * 0.1f, 2.0f, found, reachLayer);
      hits += physics.OverlapSphereNonAlloc(p + Vector3{0, 0.3f, 0}, 0.5f, found, reachLayer);
      hits += physics.OverlapSphereNonAlloc(p, 1.0f, found, ballLayer);
    }
    for (const GameObject* g : {stadium.redGoalInside, stadium.blueGoalInside}) {
      const Transform& t = box(g);
      hits += physics.OverlapBoxNonAlloc(t.Position(), t.LossyScale() * 0.5f, t.Rotation(), found, ballLayer);
      hits += physics.OverlapBoxNonAlloc(t.Position(), t.LossyScale() * 0.5f, t.Rotation(), found, ballLayer);
    }
    for (const GameObject* g : {stadium.redKeeperArea, stadium.blueKeeperArea}) {
      const Transform& t = box(g);
      hits += physics.OverlapBoxNonAlloc(t.Position(), t.LossyScale() * 0.5f, t.Rotation(), found, footballerLayer);
    }
    hits += physics.Raycast(ball.Position(), Vector3::Down(), 0.3f, groundLayer) ? 1 : 0;
    benchmark::DoNotOptimize(hits);
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double rate = wall > 0.0 ? static_cast<double>(state.iterations()) * kDt / wall : 0.0;
  state.counters["sim_s_per_wall_s"] = rate;
  state.counters["queries_per_tick"] = 25;
  if (g_matchSimPerWall > 0.0) state.counters["full_game_cost_x"] = rate / g_matchSimPerWall;
}
BENCHMARK(BM_BarePhysics);

}  // namespace
}  // namespace soccer

BENCHMARK_MAIN();
