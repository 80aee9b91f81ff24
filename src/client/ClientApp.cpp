#include "client/ClientApp.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "client/DemoScene.h"
#include "client/GlyphSet.h"
#include "client/Screenshot.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"
#include "engine/input/InputService.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneRegistry.h"
#include "engine/ui/UiSystem.h"

namespace soccer {

namespace {
constexpr int kDrawOrder = 900;
constexpr float kFixedFrame = 1.0f / 60.0f;
}  // namespace

ClientApp::ClientApp(ClientOptions options) : options_(std::move(options)) {}

ClientApp::~ClientApp() {
  // The World's objects go before the GL objects they are drawn with.
  if (world_) world_->RemoveSystem(*this);
  world_.reset();
}

GlyphSet ClientApp::Glyphs() const {
  GlyphSet glyphs;
  for (const std::string& text : options_.glyphTexts) glyphs.AddText(text);
  for (const std::string& text : DemoScene::Texts()) glyphs.AddText(text);
  std::vector<std::string> errors;
  const std::string data = options_.shippedDataDir.empty() ? SOCCER_DATA_DIR : options_.shippedDataDir;
  glyphs.AddJsonFolder(data, errors);
  for (const std::string& e : errors) std::fprintf(stderr, "soccer: glyphs: %s\n", e.c_str());
  return glyphs;
}

bool ClientApp::StartScene(World& world) {
  const bool asked = options_.scene >= 0;
  const int scene = asked ? options_.scene : 0;
  if (!options_.demo && world.scenes().Has(scene)) {
    world.LoadScene(scene);
    return true;
  }
  if (asked && !options_.demo) {
    std::fprintf(stderr, "soccer: there is no scene with build index %d\n", scene);
    return false;
  }
  // Nothing registered yet (or the demo was asked for): the client's own picture.
  DemoScene::Build(world);
  return true;
}

void ClientApp::ServePlatform(World& world) {
  Screen& screen = world.Service<Screen>();
  if (auto request = screen.TakePendingRequest()) {
    window_.SetFullscreen(request->fullScreen);
    if (!request->fullScreen) window_.SetSize(request->resolution.width, request->resolution.height);
  }
  const int width = window_.DrawableWidth(), height = window_.DrawableHeight();
  if (width > 0 && height > 0) {
    screen.SetWindowSize(width, height, window_.IsFullscreen());
    world.Service<UiSystem>().SetScreenSize({static_cast<float>(width), static_cast<float>(height)});
  }
  Application& app = world.Service<Application>();
  // Only http and https addresses get this far (Application refuses the rest).
  for (const std::string& url : app.TakePendingURLs())
    if (SDL_OpenURL(url.c_str()) != 0) world.log().Warning("cannot open " + url + ": " + SDL_GetError());
  input_.ApplyCursor(world, window_);
}

void ClientApp::PumpAudio(World& world) {
  if (!mixer_) return;
  const AudioSystem* system = world.FindService<AudioSystem>();
  if (system)
    system->Voices(voices_);
  else
    voices_.clear();
  AudioMixer::FromVoices(voices_, mixVoices_);
  audio_.Pump([&](float* stereo, int frames) { mixer_->Mix(mixVoices_, stereo, frames); });
}

int ClientApp::Run(const Setup& setup) {
  if (!window_.Open(options_.window)) {
    std::fprintf(stderr, "soccer: %s\n", window_.Error().c_str());
    return 1;
  }
  std::string error;
  if (!renderer_.Init(error)) {
    std::fprintf(stderr, "soccer: renderer: %s\n", error.c_str());
    return 1;
  }
  std::string warning;
  if (!ui_.Init(window_, Glyphs(), warning)) {
    std::fprintf(stderr, "soccer: the UI could not start\n");
    return 1;
  }
  if (!warning.empty()) std::fprintf(stderr, "soccer: %s\n", warning.c_str());
  if (audio_.Open())
    mixer_ = std::make_unique<AudioMixer>(audio_.SampleRate());
  else
    std::fprintf(stderr, "soccer: playing without sound (%s)\n", audio_.Error().c_str());

  WorldSettings settings;
  settings.name = "client";
  settings.seed = options_.seed;
  world_ = std::make_unique<World>(settings);
  World& world = *world_;
  Application& app = world.Service<Application>();
  if (!options_.dataDir.empty()) app.SetDataDirectory(options_.dataDir);
  if (!options_.shippedDataDir.empty()) app.SetAssetsDirectory(options_.shippedDataDir);
  std::vector<Resolution> modes;
  for (int i = 0, n = SDL_GetNumDisplayModes(0); i < n; ++i) {
    SDL_DisplayMode mode;
    if (SDL_GetDisplayMode(0, i, &mode) == 0) modes.push_back({mode.w, mode.h, mode.refresh_rate});
  }
  world.Service<Screen>().SetResolutions(std::move(modes));
  ServePlatform(world);  // the real screen size before any scene is built
  if (setup) setup(world);
  if (!StartScene(world)) return 2;
  world.AddSystem(*this, kDrawOrder);

  const bool capturing = !options_.screenshotPath.empty();
  const int frames = std::max(1, options_.frames);
  const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
  Uint64 last = SDL_GetPerformanceCounter();
  InputService& input = world.Service<InputService>();
  UiSystem& ui = world.Service<UiSystem>();
  while (input_.Poll(world, &window_, &ui_) && !app.IsQuitRequested()) {
    ServePlatform(world);
    input.BeginFrame();
    // An open drop-down list takes the press before the rest of the UI sees it.
    if (!dropdowns_.HandlePress(world, input)) ui.ProcessInput(input);
    // A screenshot run steps fixed frames, so the same command gives the same picture.
    const Uint64 now = SDL_GetPerformanceCounter();
    const float elapsed = static_cast<float>(static_cast<double>(now - last) / ticksPerSecond);
    last = now;
    world.Step(capturing ? kFixedFrame : std::clamp(elapsed, 0.0f, 0.1f));
    PumpAudio(world);
    if (capturing && static_cast<int>(world.time().frameCount) >= frames) break;
    // Without vsync, hold to the frame rate the game asked for.
    if (!options_.window.vsync && !capturing && app.targetFrameRate > 0) {
      const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / ticksPerSecond;
      const double wait = 1.0 / app.targetFrameRate - spent;
      if (wait > 0.0) SDL_Delay(static_cast<Uint32>(wait * 1000.0));
    }
  }
  if (capturing) {
    if (!screenshotWritten_ || screenshotFailed_) return 1;
    std::printf("soccer: wrote %s after %d frames (%d draw calls in the last)\n", options_.screenshotPath.c_str(),
                frames, LastDrawCalls());
  }
  return 0;
}

void ClientApp::DrawStep() {
  World& world = *world_;
  const int width = window_.DrawableWidth();
  const int height = window_.DrawableHeight();
  renderer_.Draw(world, width, height);
  ui_.BeginFrame();
  ui_.DrawLabels(renderer_.queue());
  ui_.DrawUi(world, renderer_.queue().camera());
  dropdowns_.Draw(world, ui_);
  ui_.EndFrame();

  const bool capturing = !options_.screenshotPath.empty();
  if (capturing && !screenshotWritten_ && static_cast<int>(world.time().frameCount) >= std::max(1, options_.frames)) {
    std::string error;
    screenshotWritten_ = true;
    if (!Screenshot::Write(options_.screenshotPath, width, height, error)) {
      screenshotFailed_ = true;
      std::fprintf(stderr, "soccer: screenshot: %s\n", error.c_str());
    }
  }
  window_.Swap();
}

}  // namespace soccer
