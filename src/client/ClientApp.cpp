#include "client/ClientApp.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "client/DemoScene.h"
#include "client/GlyphSet.h"
#include "client/Screenshot.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/SimulationPause.h"
#include "engine/core/World.h"
#include "engine/input/InputService.h"
#include "engine/platform/Application.h"
#include "engine/platform/DataLocator.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneRegistry.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace soccer {

namespace {
constexpr int kDrawOrder = 900;
constexpr float kFixedFrame = 1.0f / 60.0f;
// Frames a scripted click waits after the scene starts and after the last
// click, so the screen it lands on has been built and laid out.
constexpr uint64_t kClickSettleFrames = 20;
// How long a "?Name" entry of a screenshot run waits before the run fails:
// longer than any match lasts.
constexpr double kLongestWaitSeconds = 3600.0;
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
  const std::string data = options_.shippedDataDir.empty() ? DataLocator::ForThisProgram().string() : options_.shippedDataDir;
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
  // A screenshot run keeps the size it was started with, so the same command
  // gives the same picture whatever resolution the profile has stored.
  if (auto request = screen.TakePendingRequest(); request && options_.screenshotPath.empty()) {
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

void ClientApp::PushClicks(World& world) {
  const uint64_t frame = world.time().frameCount;
  auto mouse = [&](Uint32 type, float x, float y) {
    SDL_Event event{};
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
      event.motion.windowID = SDL_GetWindowID(window_.Handle());
      event.motion.x = static_cast<Sint32>(x);
      event.motion.y = static_cast<Sint32>(y);
    } else {
      event.button.windowID = SDL_GetWindowID(window_.Handle());
      event.button.button = SDL_BUTTON_LEFT;
      event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      event.button.clicks = 1;
      event.button.x = static_cast<Sint32>(x);
      event.button.y = static_cast<Sint32>(y);
    }
    SDL_PushEvent(&event);
  };
  int pointsW = 0, pointsH = 0;
  SDL_GetWindowSize(window_.Handle(), &pointsW, &pointsH);
  const float perPoint = pointsW > 0 ? static_cast<float>(window_.DrawableWidth()) / static_cast<float>(pointsW) : 1.0f;
  // Fingers go through SDL's queue as a phone's would, at window-relative places.
  auto finger = [&](Uint32 type, float x, float y, float dx, float dy) {
    SDL_Event event{};
    event.type = type;
    event.tfinger.touchId = 1;
    event.tfinger.fingerId = 1;
    event.tfinger.x = pointsW > 0 ? x / static_cast<float>(pointsW) : 0.0f;
    event.tfinger.y = pointsH > 0 ? y / static_cast<float>(pointsH) : 0.0f;
    event.tfinger.dx = pointsW > 0 ? dx / static_cast<float>(pointsW) : 0.0f;
    event.tfinger.dy = pointsH > 0 ? dy / static_cast<float>(pointsH) : 0.0f;
    event.tfinger.pressure = 1.0f;
    event.tfinger.windowID = SDL_GetWindowID(window_.Handle());
    SDL_PushEvent(&event);
  };
  constexpr int kDragSteps = 8;
  if (drag_.active) {
    const float x0 = drag_.fromX + (drag_.toX - drag_.fromX) * static_cast<float>(drag_.step) / kDragSteps;
    const float y0 = drag_.fromY + (drag_.toY - drag_.fromY) * static_cast<float>(drag_.step) / kDragSteps;
    if (++drag_.step <= kDragSteps) {
      const float x = drag_.fromX + (drag_.toX - drag_.fromX) * static_cast<float>(drag_.step) / kDragSteps;
      const float y = drag_.fromY + (drag_.toY - drag_.fromY) * static_cast<float>(drag_.step) / kDragSteps;
      finger(SDL_FINGERMOTION, x, y, x - x0, y - y0);
    } else {
      finger(SDL_FINGERUP, drag_.toX, drag_.toY, 0.0f, 0.0f);
      drag_.active = false;
      clickReadyFrame_ = frame + kClickSettleFrames;
    }
    return;
  }
  auto key = [&](Uint32 type, SDL_Keycode code) {
    SDL_Event event{};
    event.type = type;
    event.key.windowID = SDL_GetWindowID(window_.Handle());
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = code;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(code);
    SDL_PushEvent(&event);
  };
  if (releasePending_) {
    if (pendingKey_ != SDLK_UNKNOWN)
      key(SDL_KEYUP, pendingKey_);
    else
      mouse(SDL_MOUSEBUTTONUP, static_cast<float>(lastClick_.x), static_cast<float>(lastClick_.y));
    pendingKey_ = SDLK_UNKNOWN;
    releasePending_ = false;
    clickReadyFrame_ = frame + kClickSettleFrames;
    return;
  }
  if (nextClick_ >= options_.clicks.size() || frame < clickReadyFrame_) return;
  const std::string& name = options_.clicks[nextClick_];
  // "=TEXT" is typed on the keyboard, into the field a click has focused.
  if (name.starts_with('=')) {
    const std::string_view text = std::string_view(name).substr(1);
    for (size_t at = 0; at < text.size();) {
      SDL_Event event{};
      event.type = SDL_TEXTINPUT;
      event.text.windowID = SDL_GetWindowID(window_.Handle());
      // Whole characters only: an event holds at most 31 bytes.
      size_t n = std::min(text.size() - at, sizeof event.text.text - 1);
      while (n > 0 && at + n < text.size() && (static_cast<unsigned char>(text[at + n]) & 0xC0) == 0x80) --n;
      if (n == 0) break;
      std::memcpy(event.text.text, text.data() + at, n);
      SDL_PushEvent(&event);
      at += n;
    }
    ++nextClick_;
    clickReadyFrame_ = frame + kClickSettleFrames;
    return;
  }
  // "!KEY" presses and releases a key, by SDL's name for it ("!Escape").
  if (name.size() > 1 && name.front() == '!') {
    const SDL_Keycode code = SDL_GetKeyFromName(name.c_str() + 1);
    ++nextClick_;
    if (code == SDLK_UNKNOWN) {
      std::fprintf(stderr, "soccer: \"%s\" names no key\n", name.c_str());
      return;
    }
    key(SDL_KEYDOWN, code);
    pendingKey_ = code;
    releasePending_ = true;
    return;
  }
  // "?Name" waits for an object of that name to show, and presses nothing.
  if (name.size() > 1 && name.front() == '?') {
    if (waitSince_ == kNotYet) waitSince_ = frame;
    if (world.Find(std::string_view(name).substr(1))) {
      waitSince_ = kNotYet;
      ++nextClick_;
      clickReadyFrame_ = frame + kClickSettleFrames;
    } else if (!options_.screenshotPath.empty() &&
               static_cast<double>(frame - waitSince_) * kFixedFrame > kLongestWaitSeconds) {
      gaveUp_ = true;
    }
    return;
  }
  // "@S" waits S seconds of frames.
  if (name.size() > 1 && name.front() == '@') {
    double seconds = 0.0;
    const auto [end, ec] = std::from_chars(name.data() + 1, name.data() + name.size(), seconds);
    if (ec == std::errc() && end == name.data() + name.size() && seconds >= 0.0 && seconds <= 3600.0) {
      ++nextClick_;
      clickReadyFrame_ = frame + static_cast<uint64_t>(seconds / kFixedFrame);
      return;
    }
  }
  // "Name>dx,dy" drags a finger from the button's centre by dx, dy window points.
  const size_t arrow = name.find('>');
  float dragX = 0.0f, dragY = 0.0f;
  if (arrow != std::string::npos && std::sscanf(name.c_str() + arrow + 1, "%f,%f", &dragX, &dragY) != 2) {
    std::fprintf(stderr, "soccer: \"%s\" is not Name>dx,dy\n", name.c_str());
    ++nextClick_;
    return;
  }
  // Buttons and toggles alike: anything a player presses, once it shows and nothing covers it.
  Selectable* pressable = world.Service<UiSystem>().FindPressable(name.substr(0, arrow));
  if (!pressable) return;
  const Rect r = pressable->rectTransform().ScreenRect();
  // Engine pixels (bottom-left origin) to window points (top-left origin).
  const float x = (r.x + 0.5f * r.width) / perPoint;
  const float y = (static_cast<float>(window_.DrawableHeight()) - (r.y + 0.5f * r.height)) / perPoint;
  if (arrow != std::string::npos) {
    drag_ = {true, 0, x, y, x + dragX, y + dragY};
    finger(SDL_FINGERDOWN, x, y, 0.0f, 0.0f);
    ++nextClick_;
    return;
  }
  lastClick_ = {static_cast<int>(x), static_cast<int>(y)};
  mouse(SDL_MOUSEMOTION, x, y);
  mouse(SDL_MOUSEBUTTONDOWN, x, y);
  releasePending_ = true;
  ++nextClick_;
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
  ui_.SetRecordTexts(!options_.screenshotPath.empty());
  if (audio_.Open())
    mixer_ = std::make_unique<AudioMixer>(audio_.SampleRate());
  else
    std::fprintf(stderr, "soccer: playing without sound (%s)\n", audio_.Error().c_str());

  WorldSettings settings;
  settings.name = "client";
  settings.seed = options_.seed;
  world_ = std::make_unique<World>(settings);
  World& world = *world_;
  // Everything the window does from here on is this World's: the set-up, and
  // each frame's input, presses, drop-down choices and step.
  const World::Scope scope(world);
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
  if (setup && !setup(world)) return 2;
  if (!StartScene(world)) return 2;
  world.AddSystem(*this, kDrawOrder);

  const bool capturing = !options_.screenshotPath.empty();
  const int frames = std::max(1, options_.frames);
  const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
  Uint64 last = SDL_GetPerformanceCounter();
  InputService& input = world.Service<InputService>();
  UiSystem& ui = world.Service<UiSystem>();
  clickReadyFrame_ = kClickSettleFrames;
  if (!options_.fastForward) shotFrame_ = static_cast<uint64_t>(frames);
  while (input_.Poll(world, &window_, &ui_) && !app.IsQuitRequested() && !gaveUp_) {
    ServePlatform(world);
    input.BeginFrame();
    // An open drop-down list takes the press before the rest of the UI sees it.
    if (!dropdowns_.HandlePress(world, input)) ui.ProcessInput(input);
    // A screenshot run steps fixed frames, so the same command gives the same picture.
    const Uint64 now = SDL_GetPerformanceCounter();
    const float elapsed = static_cast<float>(static_cast<double>(now - last) / ticksPerSecond);
    last = now;
    world.Step(StepTime(world, capturing ? kFixedFrame : std::clamp(elapsed, 0.0f, 0.1f)));
    PumpAudio(world);
    if (!options_.clicks.empty()) PushClicks(world);
    if (shotFrame_ == kNotYet && ClicksDone()) shotFrame_ = world.time().frameCount + static_cast<uint64_t>(frames);
    if (capturing && world.time().frameCount >= shotFrame_) break;
    // Without vsync, hold to the frame rate the game asked for.
    if (!options_.window.vsync && !capturing && app.targetFrameRate > 0) {
      const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / ticksPerSecond;
      const double wait = 1.0 / app.targetFrameRate - spent;
      if (wait > 0.0) SDL_Delay(static_cast<Uint32>(wait * 1000.0));
    }
  }
  if (nextClick_ < options_.clicks.size()) {
    std::fprintf(stderr, "soccer: no button \"%s\" to click showed\n", options_.clicks[nextClick_].c_str());
    return 1;
  }
  if (capturing) {
    if (!screenshotWritten_ || screenshotFailed_) return 1;
    std::printf("soccer: wrote %s after %d frames (%d draw calls in the last)\n", options_.screenshotPath.c_str(),
                static_cast<int>(world.time().frameCount), LastDrawCalls());
  }
  return 0;
}

float ClientApp::StepTime(World& world, float elapsed) {
  // A paused game still runs its frames (the menu takes presses and is
  // drawn) but lets no time pass in them.
  return world.Service<SimulationPause>().FrameTime(elapsed);
}

bool ClientApp::WriteTextPlaces(const std::string& path) const {
  // One line a word: x, y, width, height in pixels from the top-left, then the text.
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (!file) {
    std::fprintf(stderr, "soccer: cannot write %s\n", path.c_str());
    return false;
  }
  for (const UiDrawer::DrawnText& t : ui_.DrawnTexts())
    std::fprintf(file, "%.1f\t%.1f\t%.1f\t%.1f\t%s\n", t.x, t.y, t.width, t.height, t.text.c_str());
  return std::fclose(file) == 0;
}

void ClientApp::DrawStep() {
  if (!Drawing()) return;
  World& world = *world_;
  const int width = window_.DrawableWidth();
  const int height = window_.DrawableHeight();
  auto draw = [&] {
    renderer_.Draw(world, width, height);
    ui_.BeginFrame();
    ui_.DrawLabels(renderer_.queue());
    ui_.DrawUi(world, renderer_.queue().camera());
    dropdowns_.Draw(world, ui_);
    ui_.EndFrame();
  };
  draw();
  // Text met for the first time (the first frame's, a name from the network)
  // drew as '?': the atlas takes it in and the frame is drawn again unseen.
  if (ui_.AtlasGrowsNextFrame()) draw();

  const bool capturing = !options_.screenshotPath.empty();
  if (capturing && !screenshotWritten_ && world.time().frameCount >= shotFrame_) {
    std::string error;
    screenshotWritten_ = true;
    if (!Screenshot::Write(options_.screenshotPath, width, height, error)) {
      screenshotFailed_ = true;
      std::fprintf(stderr, "soccer: screenshot: %s\n", error.c_str());
    } else if (!WriteTextPlaces(options_.screenshotPath + ".texts")) {
      screenshotFailed_ = true;
    }
  }
  window_.Swap();
}

}  // namespace soccer
