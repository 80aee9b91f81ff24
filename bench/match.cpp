// A whole single-player match against the bare physics of the same bodies.
//
//   BM_WholeMatch   the headless game in this process: the player on
//                   autopilot with two allied bots against three, seed 1,
//                   from the menu to the end of the match and the leave;
//                   sim_s_per_wall_s is simulated seconds per wall second
//                   (one thread: the game's own); us_per_step is the wall
//                   time of a 1/60 s frame. The steady state is the match
//                   from its first kick-off to its end (goals, their pauses
//                   and the kick-offs after them included; the spawning
//                   before and the end scene and despawning after left
//                   out), marked by the trace's "kickoff" and "end" lines;
//                   steady_allocs is the heap allocations made in it,
//                   counted by this program's own operator new, and
//                   allocs_per_frame that over its frames.
//                   --alloc_sites (this program's own flag) also prints
//                   the call stacks of the steady state's allocations.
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

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <execinfo.h>
#include <filesystem>
#include <link.h>
#include <new>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"
#include "game/arena/ArenaData.h"
#include "game/arena/StadiumBuilder.h"
#include "game/headless/HeadlessClient.h"
#include "game/trace/Trace.h"
#include "physics/CharacterController.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody.h"
#include "physics/SphereCollider.h"

#include "Runner.h"

// Every heap allocation of this program is counted (the game's included).
std::atomic<uint64_t> g_allocations{0};
// Set between a match's first kick-off and its end.
std::atomic<bool> g_steady{false};
std::atomic<uint64_t> g_steadyAllocations{0};

// --alloc_sites: the distinct call stacks of the steady state's allocations,
// in a fixed table so that keeping them allocates nothing.
namespace alloc_sites {
constexpr int kDepth = 14;
constexpr int kSlots = 4096;
struct Site {
  void* pcs[kDepth];
  int depth;
  uint64_t count;
};
bool g_on = false;
Site g_sites[kSlots];
thread_local bool t_inside = false;

void Record() {
  if (t_inside) return;
  t_inside = true;
  void* pcs[kDepth + 2];
  const int n = backtrace(pcs, kDepth + 2) - 2;  // less Record and operator new
  if (n > 0) {
    uint64_t h = 1469598103934665603ull;
    for (int i = 0; i < n; ++i) h = (h ^ reinterpret_cast<uintptr_t>(pcs[i + 2])) * 1099511628211ull;
    for (int probe = 0; probe < kSlots; ++probe) {
      Site& s = g_sites[(h + probe) % kSlots];
      if (s.count == 0) {
        std::memcpy(s.pcs, pcs + 2, sizeof(void*) * n);
        s.depth = n;
      } else if (s.depth != n || std::memcmp(s.pcs, pcs + 2, sizeof(void*) * n) != 0) {
        continue;
      }
      ++s.count;
      break;
    }
  }
  t_inside = false;
}

// The stacks, most frequent first, named by addr2line.
void Print() {
  std::vector<const Site*> sites;
  for (const Site& s : g_sites)
    if (s.count > 0) sites.push_back(&s);
  std::sort(sites.begin(), sites.end(), [](const Site* a, const Site* b) { return a->count > b->count; });
  uintptr_t base = 0;
  dl_iterate_phdr([](dl_phdr_info* info, size_t, void* out) {
    *static_cast<uintptr_t*>(out) = info->dlpi_addr;  // the program itself comes first
    return 1;
  }, &base);
  std::printf("allocation sites of the steady state: %zu\n", sites.size());
  for (const Site* s : sites) {
    std::printf("-- %llu allocations\n", static_cast<unsigned long long>(s->count));
    std::string cmd = "addr2line -C -f -p -e /proc/" + std::to_string(getpid()) + "/exe";
    for (int i = 0; i < s->depth; ++i) {
      char a[32];
      // A return address; one less names the call's line.
      std::snprintf(a, sizeof a, " 0x%llx",
                    static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(s->pcs[i]) - base - 1));
      cmd += a;
    }
    std::fflush(stdout);
    if (std::system(cmd.c_str()) != 0) std::printf("   (addr2line failed)\n");
  }
}
}  // namespace alloc_sites

void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (g_steady.load(std::memory_order_relaxed)) {
    g_steadyAllocations.fetch_add(1, std::memory_order_relaxed);
    if (alloc_sites::g_on) alloc_sites::Record();
  }
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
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
  uint64_t steadyFrames = 0, frames = 0;
  g_steadyAllocations = 0;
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
    bool kickedOff = false, ended = false;
    client.OnSetup([&](World& w) {
      Trace::Of(w).SetWatcher([&](const std::string& line) {
        if (!kickedOff && line.find("\"ev\":\"kickoff\"") != std::string::npos) {
          kickedOff = true;
          g_steady = true;
        } else if (line.find("\"ev\":\"end\"") != std::string::npos) {
          ended = true;
          g_steady = false;
        }
      });
    });
    client.OnFrame([&](const World&) {
      ++frames;
      if (kickedOff && !ended) ++steadyFrames;
    });
    std::ostringstream out, err;
    const auto start = std::chrono::steady_clock::now();
    const int code = client.Run(out, err);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    simulated += client.SimulatedSeconds();
    g_steady = false;
    if (code != 0) state.SkipWithError(("the match did not end: " + err.str()).c_str());
    if (!kickedOff || !ended) state.SkipWithError("no kick-off or no end in the trace");
  }
  std::filesystem::remove_all(data);
  g_matchSimPerWall = wall > 0.0 ? simulated / wall : 0.0;
  const double iterations = static_cast<double>(state.iterations());
  state.counters["sim_s"] = simulated / iterations;
  state.counters["sim_s_per_wall_s"] = g_matchSimPerWall;
  if (frames > 0) state.counters["us_per_step"] = wall * 1e6 / static_cast<double>(frames);
  state.counters["steady_frames"] = static_cast<double>(steadyFrames) / iterations;
  state.counters["steady_allocs"] = static_cast<double>(g_steadyAllocations.load()) / iterations;
  if (steadyFrames > 0)
    state.counters["allocs_per_frame"] =
        static_cast<double>(g_steadyAllocations.load()) / static_cast<double>(steadyFrames);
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
  state.counters["us_per_step"] = wall * 1e6 / static_cast<double>(state.iterations());
  state.counters["queries_per_tick"] = 25;
  if (g_matchSimPerWall > 0.0) state.counters["full_game_cost_x"] = rate / g_matchSimPerWall;
}
BENCHMARK(BM_BarePhysics);

}  // namespace
}  // namespace soccer

int main(int argc, char** argv) {
  // Our own flag goes before the library sees the rest.
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--alloc_sites") == 0)
      alloc_sites::g_on = true;
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  if (alloc_sites::g_on) {
    void* warm[4];
    backtrace(warm, 4);  // its first call loads the unwinder, which allocates
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (alloc_sites::g_on) alloc_sites::Print();
  return 0;
}
