#include "client/ClientApp.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "client/DemoScene.h"
#include "client/GlyphSet.h"
#include "client/Screenshot.h"
#include "engine/core/World.h"
#include "engine/scene/SceneRegistry.h"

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
  demo_ = true;
  DemoScene::Build(world);
  return true;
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
  if (!audio_.Open()) std::fprintf(stderr, "soccer: playing without sound (%s)\n", audio_.Error().c_str());

  WorldSettings settings;
  settings.name = "client";
  settings.seed = options_.seed;
  world_ = std::make_unique<World>(settings);
  if (setup) setup(*world_);
  if (!StartScene(*world_)) return 2;
  world_->AddSystem(*this, kDrawOrder);

  const bool capturing = !options_.screenshotPath.empty();
  const int frames = std::max(1, options_.frames);
  Uint64 last = SDL_GetPerformanceCounter();
  const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
  while (input_.Poll(window_, &ui_)) {
    // A screenshot run steps fixed frames, so the same command gives the same picture.
    const Uint64 now = SDL_GetPerformanceCounter();
    const float elapsed = static_cast<float>(static_cast<double>(now - last) / ticksPerSecond);
    last = now;
    world_->Step(capturing ? kFixedFrame : std::clamp(elapsed, 0.0f, 0.1f));
    audio_.Pump([](float* stereo, int count) { std::fill(stereo, stereo + 2 * count, 0.0f); });
    if (capturing && static_cast<int>(world_->time().frameCount) >= frames) break;
  }
  if (capturing) {
    if (!screenshotWritten_ || screenshotFailed_) return 1;
    std::printf("soccer: wrote %s after %d frames (%d draw calls in the last)\n", options_.screenshotPath.c_str(),
                frames, LastDrawCalls());
  }
  return 0;
}

void ClientApp::DrawStep() {
  const int width = window_.DrawableWidth();
  const int height = window_.DrawableHeight();
  renderer_.Draw(*world_, width, height);
  ui_.BeginFrame();
  ui_.DrawLabels(renderer_.queue());
  if (demo_) DemoScene::DrawOverlay(ui_);
  ui_.EndFrame();

  const bool capturing = !options_.screenshotPath.empty();
  if (capturing && !screenshotWritten_ &&
      static_cast<int>(world_->time().frameCount) >= std::max(1, options_.frames)) {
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
