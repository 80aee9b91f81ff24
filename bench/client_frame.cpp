// CPU cost of one client frame of a real match: the single-player arena
// with twelve footballers (the player, its two allies, three enemies and six
// more bots, all playing), the match's whole head-up display and touch
// controls, and the game menu open over it. Reports draw calls per frame
// (goal: at most 150) and the game's own CPU milliseconds per frame outside
// the GL driver (goal: at most 1): the World's step, the batching, the UI's
// draw lists. The full frame, driver included, is reported beside it.
//
// Needs a display; without one it re-runs itself under xvfb-run, or else
// tries SDL's off-screen GL, and when neither works it says so and skips
// the frame benchmarks (the batching one needs no GL).

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "client/GlyphSet.h"
#include "client/RenderQueue.h"
#include "client/Renderer.h"
#include "client/Screenshot.h"
#include "client/UiDrawer.h"
#include "client/Window.h"
#include "engine/audio/AudioClipBank.h"
#include "engine/core/World.h"
#include "engine/input/InputService.h"
#include "engine/platform/DataLocator.h"
#include "engine/platform/Screen.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/UiSystem.h"
#include "game/arena/ArenaScenes.h"
#include "game/bots/SpawnBots.h"
#include "game/match/GameManager.h"
#include "game/menus/UIGameMenu.h"
#include "game/player/Player.h"
#include "net/NetworkRunner.h"

namespace soccer {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWidth = 1280, kHeight = 720;
constexpr int kFootballers = 12;

void Step(World& world) {
  InputService& in = world.Service<InputService>();
  in.BeginFrame();
  world.Service<UiSystem>().ProcessInput(in);
  world.Step(kFrame);
}

void Choose(Dropdown* dropdown, int n) {
  if (!dropdown) return;
  for (size_t o = 0; o < dropdown->Options().size(); ++o)
    if (dropdown->Options()[o].text == std::to_string(n)) dropdown->SetValue(static_cast<int>(o));
}

// The single-player match as the menu starts it, past the kick-off, with
// bots added up to twelve footballers and the game menu opened. Empty
// when it did not get that far, with the reason.
std::string BuildMatch(World& world) {
  world.Service<AudioClipBank>().SetSynthesizeSamples(false);
  world.Service<Screen>().SetWindowSize(kWidth, kHeight, false);
  world.Service<UiSystem>().SetScreenSize({static_cast<float>(kWidth), static_cast<float>(kHeight)});
  ArenaScenes::Register(world);
  world.LoadScene(ArenaScenes::kSinglePlayerArena);
  Step(world);
  SpawnBots* spawner = world.FindObjectOfType<SpawnBots>(true);
  UIGameMenu* menu = world.FindObjectOfType<UIGameMenu>(true);
  if (!spawner || !menu) return "the arena has no bot spawner or game menu";
  Choose(spawner->allyNumberDropDown, SpawnBots::kMaxAllies);
  Choose(spawner->enemyNumberDropDown, SpawnBots::kMaxEnemies);
  menu->StartGame(UIGameMenu::kSinglePlayer);
  for (int f = 0; f < 600 && !(NetworkRunner::Find(world) && NetworkRunner::Find(world)->IsRunning()); ++f) Step(world);
  if (!NetworkRunner::Find(world)) return "the single-player session did not start";
  for (int f = 0; f < 60; ++f) Step(world);
  for (int i = static_cast<int>(world.FindObjectsOfType<Player>().size()); i < kFootballers; ++i)
    spawner->SpawnBot(false, i % 2 == 0 ? Team::Blue : Team::Red);
  for (int f = 0; f < 300; ++f) Step(world);  // the kick-off, and everyone on the move
  const size_t footballers = world.FindObjectsOfType<Player>().size();
  if (footballers != kFootballers) return std::to_string(footballers) + " footballers instead of twelve";
  menu->TogglePanelVisibility();
  Step(world);
  if (!menu->PanelGroup || !menu->PanelGroup->gameObject().ActiveInHierarchy()) return "the game menu did not open";
  return {};
}

struct Client {
  Window window;
  Renderer renderer;
  UiDrawer ui;
  std::unique_ptr<World> world;
  bool ready = false;
  std::string problem;

  Client() {
    WindowSettings settings;
    settings.title = "client frame benchmark";
    settings.width = kWidth;
    settings.height = kHeight;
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
    std::vector<std::string> errors;
    glyphs.AddJsonFolder(DataLocator::ForThisProgram(), errors);
    std::string warning;
    if (!ui.Init(window, glyphs, warning)) {
      problem = "the UI could not start";
      return;
    }
    WorldSettings ws;
    ws.name = "client frame benchmark";
    world = std::make_unique<World>(ws);
    world->log().SetEcho(false);
    problem = BuildMatch(*world);
    if (!problem.empty()) return;
    ready = true;
    // The driver compiles its shader variants, and the atlas takes in the
    // HUD's characters, in the first frames; they are not the steady cost.
    for (int i = 0; i < 40; ++i) {
      Frame();
      glFinish();
      // CLIENT_FRAME_SHOT=FILE.png: a picture of the frame that is measured, to look at.
      if (const char* shot = std::getenv("CLIENT_FRAME_SHOT"); shot && i == 39)
        if (std::string e; !Screenshot::Write(shot, window.DrawableWidth(), window.DrawableHeight(), e))
          std::fprintf(stderr, "bench_client_frame: %s\n", e.c_str());
      window.Swap();
    }
  }

  // One frame's CPU work; returns the draw calls it issued.
  int Frame() {
    Step(*world);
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
  int drawCalls = 0;
  for (auto _ : state) {
    drawCalls = c.Frame();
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
// the UI's draw lists. What the game itself costs, apart from the driver
// (which, under Xvfb, is Mesa's software GL doing the GPU's vertex work on
// this thread). Goal: at most 1 ms.
void BM_ClientFrameWithoutDriver(benchmark::State& state) {
  Client& c = *TheClient();
  if (!c.ready) {
    state.SkipWithError(("no window: " + c.problem).c_str());
    return;
  }
  RenderQueue queue;
  for (auto _ : state) {
    Step(*c.world);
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
  state.counters["ui_items"] = static_cast<double>(c.world->Service<UiSystem>().DrawList().size());
  state.counters["labels"] = static_cast<double>(queue.Labels().size());
}
BENCHMARK(BM_ClientFrameWithoutDriver)->Unit(benchmark::kMillisecond);

// The part of the frame that is ours alone: walking the World into batches.
void BM_RenderQueueBuild(benchmark::State& state) {
  Client& c = *TheClient();
  if (!c.ready) {
    state.SkipWithError(("no match: " + c.problem).c_str());
    return;
  }
  RenderQueue queue;
  for (auto _ : state) {
    queue.Build(*c.world);
    benchmark::DoNotOptimize(queue.Instances().data());
  }
  state.counters["instances"] = static_cast<double>(queue.Instances().size());
  state.counters["batches"] = static_cast<double>(queue.OpaqueBatches().size() + queue.TransparentBatches().size());
}
BENCHMARK(BM_RenderQueueBuild)->Unit(benchmark::kMicrosecond);

// The World's step alone: the game's simulation and its HUD and menu logic.
void BM_WorldStep(benchmark::State& state) {
  Client& c = *TheClient();
  if (!c.ready) {
    state.SkipWithError(("no match: " + c.problem).c_str());
    return;
  }
  for (auto _ : state) Step(*c.world);
}
BENCHMARK(BM_WorldStep)->Unit(benchmark::kMicrosecond);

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
