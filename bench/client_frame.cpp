// CPU cost of one client frame: stepping a World with twelve animated
// footballers (the rig's thirteen boxes and a hair each), the ball and a
// stadium, gathering it into batches, submitting the GL calls and painting a
// full head-up display. Reports draw calls per frame (goal: at most 150) and
// CPU milliseconds (goal: at most 4).
//
// Needs a display; without one it re-runs itself under xvfb-run, or else
// tries SDL's off-screen GL, and when neither works it says so and skips
// the frame benchmarks (the batching one needs no GL).

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "client/DemoScene.h"
#include "client/GlyphSet.h"
#include "client/RenderQueue.h"
#include "client/Renderer.h"
#include "client/UiDrawer.h"
#include "client/Window.h"
#include "engine/anim/Animator.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"

namespace soccer {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Runs each footballer round a small circle, so transforms change as they
// do in a match (the animator moves the limbs).
class Wander : public Component {
 public:
  void Update() override {
    const float t = static_cast<float>(world().time().time) * 0.8f + phase;
    transform().SetPosition(home + Vector3{std::sin(t), 0, std::cos(t)} * 2.0f);
    transform().SetEulerAngles({0, t * Mathf::Rad2Deg + 90.0f, 0});
  }
  Vector3 home;
  float phase = 0.0f;
};

void BuildMatch(World& world) {
  DemoScene::Build(world);  // stadium, four footballers, ball, lights, camera
  for (int i = 0; i < 8; ++i) {
    const bool red = i % 2 == 0;
    DemoScene::AddFootballer(world, red ? "<color=#FF3A30>红队球员</color>" : "<color=#307AFF>蓝队球员</color>",
                             {static_cast<float>(i * 3 - 12), 0, red ? -10.0f : 10.0f}, red ? 0.0f : 180.0f,
                             red ? Color{0.86f, 0.18f, 0.16f, 1} : Color{0.16f, 0.40f, 0.92f, 1},
                             {0.1f, 0.1f, 0.1f, 1}, {0.8f, 0.6f, 0.2f, 1}, {0.9f, 0.75f, 0.6f, 1});
  }
  int n = 0;
  for (Animator* animator : world.FindObjectsOfType<Animator>()) {
    Wander& wander = animator->gameObject().AddComponent<Wander>();
    wander.home = animator->transform().Position();
    wander.phase = static_cast<float>(n++);
  }
}

// A match screen's worth of UI on top of the demo's own (score, notices,
// options widgets): eight touch buttons with labels and cooldown sweeps, the
// joystick, the stamina bar, the timer, a goal notice and the ping.
struct Hud {
  std::vector<Image*> cooldowns;
  Image* stamina = nullptr;
  Text* timer = nullptr;
  RectTransform* knob = nullptr;

  explicit Hud(World& world) {
    Canvas& canvas = UiBuilder::AddCanvas(world, "Match HUD", 1);
    Transform& root = canvas.transform();
    static const char* kButtons[] = {"射门", "传球", "抢球", "盘带", "技能1", "技能2", "冲刺", "跳"};
    for (int i = 0; i < 8; ++i) {
      Image& button = UiBuilder::AddImage(root, kButtons[i], {}, {88, 88}, {0, 0, 0, 0.35f}, "Circle");
      button.rectTransform().SetAnchors({1, 0}, {1, 0});
      button.rectTransform().SetAnchoredPosition({-90.0f - (i % 4) * 110.0f, 300.0f + (i / 4) * 110.0f});
      UiBuilder::AddImage(button.transform(), "Rim", {}, {88, 88}, {1, 1, 1, 0.8f}, "Ring");
      Image& sweep = UiBuilder::AddImage(button.transform(), "Cooldown", {}, {80, 80}, {1, 0.8f, 0.2f, 0.5f}, "Circle");
      sweep.type = ImageType::Filled;
      cooldowns.push_back(&sweep);
      Text& label = UiBuilder::AddText(button.transform(), "Text", kButtons[i], {}, {88, 88}, 20);
      label.alignment = TextAnchor::MiddleCenter;
    }
    Image& stick = UiBuilder::AddImage(root, "Joystick", {}, {180, 180}, {0, 0, 0, 0.25f}, "Circle");
    stick.rectTransform().SetAnchors({0, 0}, {0, 0});
    stick.rectTransform().SetAnchoredPosition({560, 140});
    UiBuilder::AddImage(stick.transform(), "Rim", {}, {180, 180}, {1, 1, 1, 0.6f}, "Ring");
    knob = &UiBuilder::AddImage(stick.transform(), "Knob", {}, {80, 80}, {1, 1, 1, 0.7f}, "Circle").rectTransform();
    Image& bar = UiBuilder::AddImage(root, "Stamina", {}, {300, 16}, {0, 0, 0, 0.5f}, "Rounded");
    bar.rectTransform().SetAnchors({0.5f, 0}, {0.5f, 0});
    bar.rectTransform().SetAnchoredPosition({0, 32});
    stamina = &UiBuilder::AddImage(bar.transform(), "Fill", {}, {296, 12}, {0.3f, 0.9f, 0.4f, 1});
    stamina->type = ImageType::Filled;
    stamina->fillMethod = FillMethod::Horizontal;
    timer = &UiBuilder::AddText(root, "Timer", "03:10", {0, 0}, {200, 30}, 22);
    timer->rectTransform().SetAnchors({0.5f, 1}, {0.5f, 1});
    timer->rectTransform().SetAnchoredPosition({0, -80});
    timer->alignment = TextAnchor::MiddleCenter;
    Text& notice = UiBuilder::AddText(root, "Goal", "进球 +400\n\n进球: \n<color=#307AFF>蓝队球员</color>\n85", {0, 0},
                                      {320, 160}, 20);
    notice.rectTransform().SetAnchors({1, 1}, {1, 1});
    notice.rectTransform().SetAnchoredPosition({-180, -160});
    notice.alignment = TextAnchor::UpperRight;
    Text& ping = UiBuilder::AddText(root, "Ping", "Ping 42ms", {0, 0}, {160, 24}, 16);
    DemoScene::PlaceTopLeft(ping.rectTransform(), 12, 12);
  }

  // What a match changes every frame.
  void Animate(int frame) {
    for (size_t i = 0; i < cooldowns.size(); ++i)
      cooldowns[i]->SetFillAmount(std::fmod(static_cast<float>(frame) * 0.01f + static_cast<float>(i) * 0.13f, 1.0f));
    stamina->SetFillAmount(0.5f + 0.5f * std::sin(static_cast<float>(frame) * 0.05f));
    timer->text = "03:" + std::to_string(10 + frame % 50);
    knob->SetAnchoredPosition({30.0f * std::sin(static_cast<float>(frame) * 0.1f), 20});
  }
};

struct Client {
  Window window;
  Renderer renderer;
  UiDrawer ui;
  std::unique_ptr<World> world;
  std::unique_ptr<Hud> hud;
  bool ready = false;
  std::string problem;

  Client() {
    WindowSettings settings;
    settings.title = "client frame benchmark";
    settings.vsync = false;
    settings.resizable = false;
    settings.allowOffscreen = true;  // no X display: SDL's off-screen GL will do for measuring
    if (!window.Open(settings)) {
      problem = window.Error();
      return;
    }
    std::string error;
    if (!renderer.Init(error)) {
      problem = error;
      return;
    }
    GlyphSet glyphs;
    for (const std::string& t : DemoScene::Texts()) glyphs.AddText(t);
    glyphs.AddText("红队球员蓝队球员进球射门传球抢球盘带技能冲刺跳龙凤鑫鹏燕鸿");
    std::string warning;
    if (!ui.Init(window, glyphs, warning)) {
      problem = "the UI could not start";
      return;
    }
    world = std::make_unique<World>();
    world->log().SetEcho(false);
    BuildMatch(*world);
    hud = std::make_unique<Hud>(*world);
    ready = true;
    // The driver compiles its shader variants in the first frames; they are not the steady cost.
    for (int i = 0; i < 5; ++i) {
      Frame(i);
      glFinish();
      window.Swap();
    }
  }

  // One frame's CPU work; returns the draw calls it issued.
  int Frame(int frame) {
    hud->Animate(frame);
    world->Step(kFrame);
    renderer.Draw(*world, window.DrawableWidth(), window.DrawableHeight());
    ui.BeginFrame();
    ui.DrawLabels(renderer.queue());
    ui.DrawUi(*world, renderer.queue().camera());
    ui.EndFrame();
    return renderer.LastStats().drawCalls + ui.LastDrawCalls();
  }
};

Client* TheClient() {
  static Client* client = new Client();  // lives until exit: GL teardown at exit is not measured
  return client;
}

void BM_ClientFrame(benchmark::State& state) {
  Client& c = *TheClient();
  if (!c.ready) {
    state.SkipWithError(("no window: " + c.problem).c_str());
    return;
  }
  int frame = 0, drawCalls = 0;
  for (auto _ : state) {
    drawCalls = c.Frame(frame++);
    // The GPU's (here llvmpipe's) own work is not the client's CPU cost.
    state.PauseTiming();
    glFinish();
    c.window.Swap();
    state.ResumeTiming();
  }
  const Renderer::Stats& s = c.renderer.LastStats();
  state.counters["draw_calls"] = drawCalls;
  state.counters["3d_calls"] = s.drawCalls;
  state.counters["shadow_calls"] = s.shadowDrawCalls;
  state.counters["ui_calls"] = c.ui.LastDrawCalls();
  state.counters["instances"] = s.instances;
  state.counters["shadows"] = s.shadows ? 1 : 0;
}
BENCHMARK(BM_ClientFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same frame without any GL call: the World's step, the batching and
// the UI's draw lists. What the client itself costs, apart from the driver
// (which, under Xvfb, is Mesa's software GL doing the GPU's vertex work on
// this thread).
void BM_ClientFrameWithoutDriver(benchmark::State& state) {
  Client& c = *TheClient();
  if (!c.ready) {
    state.SkipWithError(("no window: " + c.problem).c_str());
    return;
  }
  RenderQueue queue;
  int frame = 0;
  for (auto _ : state) {
    c.hud->Animate(frame++);
    c.world->Step(kFrame);
    queue.Build(*c.world);
    c.ui.BeginFrame();
    c.ui.DrawLabels(queue);
    c.ui.DrawUi(*c.world, queue.camera());
    ImGui::Render();  // builds the vertex lists; nothing is submitted
    benchmark::DoNotOptimize(ImGui::GetDrawData());
  }
  int vertices = 0;
  const ImDrawData* data = ImGui::GetDrawData();
  for (int i = 0; i < data->CmdListsCount; ++i) vertices += data->CmdLists[i]->VtxBuffer.Size;
  state.counters["ui_vertices"] = vertices;
}
BENCHMARK(BM_ClientFrameWithoutDriver)->Unit(benchmark::kMillisecond);

// The part of the frame that is ours alone: walking the World into batches.
void BM_RenderQueueBuild(benchmark::State& state) {
  World world;
  world.log().SetEcho(false);
  BuildMatch(world);
  world.Step(kFrame);
  RenderQueue queue;
  for (auto _ : state) {
    queue.Build(world);
    benchmark::DoNotOptimize(queue.Instances().data());
  }
  state.counters["instances"] = static_cast<double>(queue.Instances().size());
  state.counters["batches"] = static_cast<double>(queue.OpaqueBatches().size() + queue.TransparentBatches().size());
}
BENCHMARK(BM_RenderQueueBuild)->Unit(benchmark::kMicrosecond);

bool CanOpenDisplay() { return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"); }

}  // namespace
}  // namespace soccer

int main(int argc, char** argv) {
  if (!soccer::CanOpenDisplay()) {
    if (!std::getenv("SOCCER_BENCH_UNDER_XVFB") && std::system("command -v xvfb-run >/dev/null 2>&1") == 0) {
      setenv("SOCCER_BENCH_UNDER_XVFB", "1", 1);
      setenv("SDL_AUDIODRIVER", "dummy", 0);
      std::vector<char*> args{const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                              const_cast<char*>("-screen 0 1280x720x24")};
      for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
      args.push_back(nullptr);
      execvp("xvfb-run", args.data());
    }
    // Otherwise SDL's off-screen driver may still give a GL context.
  }
  benchmark::Initialize(&argc, argv);
  if (soccer::TheClient()->ready)
    benchmark::AddCustomContext("gl_renderer", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  else
    std::printf("bench_client_frame: no window (%s); the frame benchmarks are skipped\n",
                soccer::TheClient()->problem.c_str());
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
