#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "client/AudioMixer.h"
#include "client/AudioOutput.h"
#include "client/ClientOptions.h"
#include "client/DropdownList.h"
#include "client/InputFeeder.h"
#include "client/Renderer.h"
#include "client/UiDrawer.h"
#include "client/Window.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/WorldSystem.h"

namespace soccer {

class GlyphSet;
class World;

// The windowed client: one World stepped once per displayed frame. Before
// the step it feeds the input, carries out what the game asked of the
// platform (resolution, full screen, cursor, addresses to open, quit) and
// tells the game the real screen size; the World is drawn at the end of its
// step (the client's place in the frame, order 900); sound is pumped after.
class ClientApp : public WorldSystem {
 public:
  // Registers the game's scenes and services on the new World; false stops
  // the run (the setup has said why).
  using Setup = std::function<bool(World&)>;

  explicit ClientApp(ClientOptions options);
  ~ClientApp() override;

  // Opens the window and runs until it is closed, the game quits, or the
  // screenshot is written. Returns the process's exit code.
  int Run(const Setup& setup = {});

  // Draw calls of the last frame: the 3D passes and the UI.
  int LastDrawCalls() const { return renderer_.LastStats().drawCalls + ui_.LastDrawCalls(); }

  void DrawStep() override;

 private:
  bool StartScene(World& world);
  GlyphSet Glyphs() const;
  // Platform wishes of the game, carried out before the step.
  void ServePlatform(World& world);
  // The time the next step lets pass: none while the game is paused.
  static float StepTime(World& world, float elapsed);
  // Tops up the sound device from the World's audible voices.
  void PumpAudio(World& world);
  // Presses and releases the next scripted button through SDL's own mouse
  // events, so the click takes the player's path (feeder, input, UI).
  void PushClicks(World& world);
  // Every scripted entry has run, its key or button let go of.
  bool ClicksDone() const { return nextClick_ >= options_.clicks.size() && !releasePending_ && !drag_.active; }
  // A fast-forwarded screenshot run draws nothing until its script is done.
  bool Drawing() const { return !options_.fastForward || shotFrame_ != kNotYet; }
  // Beside a screenshot: where the UI's words were drawn in it.
  bool WriteTextPlaces(const std::string& path) const;

  ClientOptions options_;
  Window window_;
  Renderer renderer_;
  UiDrawer ui_;
  AudioOutput audio_;
  std::unique_ptr<AudioMixer> mixer_;
  std::vector<AudioVoice> voices_;
  std::vector<MixVoice> mixVoices_;
  InputFeeder input_;
  DropdownList dropdowns_;
  std::unique_ptr<World> world_;
  bool screenshotFailed_ = false;
  bool screenshotWritten_ = false;
  size_t nextClick_ = 0;
  bool releasePending_ = false;
  int32_t pendingKey_ = 0;  // the SDL key a pending release lets go of; 0 (unknown) for the mouse
  struct {
    int x = 0, y = 0;
  } lastClick_;  // window points of the press, where the release goes too
  uint64_t clickReadyFrame_ = 0;  // scripted clicks wait for the screen to settle
  static constexpr uint64_t kNotYet = ~uint64_t{0};
  uint64_t shotFrame_ = kNotYet;  // the frame the screenshot is taken at, once known
  uint64_t waitSince_ = kNotYet;  // the frame a "?Name" entry began to wait
  bool gaveUp_ = false;           // a screenshot run's wait went on too long
  // A scripted drag: a finger from the control's centre to `to`, a step a frame.
  struct {
    bool active = false;
    int step = 0;
    float fromX = 0, fromY = 0, toX = 0, toY = 0;  // window points
  } drag_;
};

}  // namespace soccer
