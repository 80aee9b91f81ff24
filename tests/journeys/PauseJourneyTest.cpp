// The pause menu and the volumes, through the game's own frame: Escape in a
// single-player match, the menu's buttons, Options' sliders, and a relaunch
// on the same profile.

#include <cmath>
#include <optional>
#include <sstream>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/SimulationPause.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/ball/Ball.h"
#include "game/match/GameManager.h"
#include "game/menus/PauseMenu.h"
#include "game/menus/UIGameMenu.h"
#include "game/player/Player.h"
#include "journeys/Journey.h"
#include "net/NetworkRunner.h"

namespace soccer::journey {
namespace {

// What a frame left: the clocks and where everything on the pitch stands.
struct Snapshot {
  bool paused = false;
  double time = 0.0;
  int tick = -1;
  std::vector<Vector3> places;  // every footballer, then the ball
};

Snapshot Take(const World& w) {
  Snapshot s;
  World& world = const_cast<World&>(w);
  const SimulationPause* pause = world.FindService<SimulationPause>();
  s.paused = pause && pause->Paused();
  s.time = w.time().time;
  if (const NetworkRunner* runner = NetworkRunner::Find(world)) s.tick = runner->Tick();
  for (const Player* p : w.FindObjectsOfType<Player>()) s.places.push_back(p->transform().Position());
  if (const GameManager* gm = world.GetInstance<GameManager>(); gm && gm->currentBall)
    s.places.push_back(gm->currentBall->transform().Position());
  return s;
}

std::string Describe(const Snapshot& s) {
  std::ostringstream out;
  out << "t=" << s.time << " tick=" << s.tick << " objects=" << s.places.size();
  return out.str();
}

// Alone with the bots (three a side, the menu's default), the autopilot
// playing: Escape stops the match for four seconds of frames, and resume
// goes on from the very state it stopped in.
TEST_F(JourneyTest, PausingASinglePlayerMatchStopsItAndResumeGoesOnFromTheSameState) {
  HeadlessOptions options =
      Options(FirstVisit({"SinglePlayerButton", "@6", "!Escape", "@4", "ResumeButton", "@2"}), 16.0, true);
  std::vector<Snapshot> frames;
  Launch launch;
  launch.client = std::make_unique<HeadlessClient>(options);
  launch.client->OnFrame([&frames](const World& w) { frames.push_back(Take(w)); });
  std::ostringstream out, err;
  launch.code = launch.client->Run(out, err);
  ASSERT_EQ(launch.code, 0) << err.str();

  size_t first = frames.size(), last = 0;
  for (size_t i = 0; i < frames.size(); ++i)
    if (frames[i].paused) {
      first = std::min(first, i);
      last = i;
    }
  ASSERT_LT(first, frames.size()) << "Escape never paused the match";
  ASSERT_GT(first, 0u);
  ASSERT_LT(last + 1, frames.size()) << "the resume never came";
  // Four seconds of frames at least (the settling of the press adds some).
  EXPECT_GE(last - first + 1, 240u);
  for (size_t i = first; i <= last; ++i) ASSERT_TRUE(frames[i].paused) << "the pause let go at frame " << i;

  const Snapshot& stopped = frames[first];
  ASSERT_GE(stopped.tick, 0) << "no session ran under the pause";
  ASSERT_GE(stopped.places.size(), 7u) << "six footballers and the ball: " << Describe(stopped);
  for (size_t i = first; i <= last; ++i) {
    ASSERT_EQ(frames[i].time, stopped.time) << "the clock ran on while paused, frame " << i;
    ASSERT_EQ(frames[i].tick, stopped.tick) << "the match ticked while paused, frame " << i;
    ASSERT_EQ(frames[i].places.size(), stopped.places.size());
    for (size_t k = 0; k < stopped.places.size(); ++k)
      ASSERT_EQ(frames[i].places[k], stopped.places[k]) << "object " << k << " moved while paused, frame " << i;
  }
  // The first frame after the resume steps on from the paused state, by one frame.
  const Snapshot& resumed = frames[last + 1];
  EXPECT_FALSE(resumed.paused);
  EXPECT_NEAR(resumed.time, stopped.time + HeadlessClient::kFrameTime, 1e-9);
  EXPECT_LE(resumed.tick - stopped.tick, 2) << "the ticks skipped ahead on resume";
  // And the match is alive again: the clock and the pitch move.
  const Snapshot& end = frames.back();
  EXPECT_GT(end.tick, stopped.tick + 60);
  bool moved = false;
  for (size_t k = 0; k < std::min(end.places.size(), stopped.places.size()); ++k)
    moved = moved || (end.places[k] - stopped.places[k]).Magnitude() > 0.05f;
  EXPECT_TRUE(moved) << "nothing on the pitch moved after the resume";
  EXPECT_FALSE(launch.world().Service<SimulationPause>().Paused());
}

// Leaving from the pause menu ends the session the way the game menu's
// disconnect does: back at a fresh menu, nothing left paused.
TEST_F(JourneyTest, LeavingFromThePauseMenuGoesBackToTheMenuUnpaused) {
  const Launch l = Play(FirstVisit({"SinglePlayerButton", "@3", "!Escape", "LeaveMatchButton", "@2"}), 12.0);
  ASSERT_EQ(l.code, 0) << l.err;
  EXPECT_EQ(NetworkRunner::Find(l.world()), nullptr) << "the session still runs";
  EXPECT_FALSE(l.world().Service<SimulationPause>().Paused());
  const UIGameMenu* menu = l.world().FindObjectOfType<UIGameMenu>();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->PanelShown()) << "the game menu is not back";
  EXPECT_EQ(Events("pause").size(), 2u) << "opened once and closed once";
}

float GroupVolume(const Launch& l, std::string_view name) {
  AudioMixerGroup* g = l.world().Service<AudioSystem>().FindMixerGroup(name);
  return g ? g->volume : -1.0f;
}

// The music slider pressed half way: the mixer plays music at half at once,
// effects untouched; a relaunch on the same profile keeps both.
TEST_F(JourneyTest, VolumesSetInOptionsHoldAtTheNextLaunch) {
  const Launch set = Play(FirstVisit({"OptionsButton", "MusicVolume", "Back"}), 4.0);
  ASSERT_EQ(set.code, 0) << set.err;
  const float music = GroupVolume(set, "Music");
  EXPECT_NEAR(music, 0.5f, 0.05f) << "the press did not reach the mixer";
  EXPECT_EQ(GroupVolume(set, "Effects"), 1.0f);

  const Launch again = Play({"SinglePlayerButton"}, 3.0);
  ASSERT_EQ(again.code, 0) << again.err;
  EXPECT_EQ(GroupVolume(again, "Music"), music) << "the music volume was not kept";
  EXPECT_EQ(GroupVolume(again, "Effects"), 1.0f);
  const auto* slider = again.Object("MusicVolume");
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->GetComponent<Slider>()->Value(), music) << "the slider does not show the kept volume";
  const auto* label = again.Object("MusicVolumeValue");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetComponent<Text>()->text, std::to_string(static_cast<int>(std::lround(music * 100.0f))));
}

}  // namespace
}  // namespace soccer::journey
