// The view over a dribbled ball, through the game's own frame: a scripted
// run from kick-off onto the ball and on with it, the footballer's own
// camera looked at after every frame the game ran.

#include <algorithm>
#include <cmath>
#include <fstream>

#include "engine/render/Camera.h"
#include "game/ball/Ball.h"
#include "game/match/GameManager.h"
#include "game/player/Player.h"
#include "journeys/Journey.h"

namespace soccer::journey {
namespace {

// The footballer's kick-off spot looks at the ball on the centre spot: held
// forward from the whistle, it runs onto the ball and carries it on. Every
// frame it has the ball, the ball is well inside the picture and the sight
// line to it passes the footballer above the shins.
TEST_F(JourneyTest, ADribbledBallStaysInViewOverTheShinsFromKickOff) {
  const std::filesystem::path script = DataDir() / "run.jsonl";
  std::ofstream(script) << "{\"t\": 4.2, \"MoveDirection\": [0, 1]}\n{\"t\": 11.0, \"MoveDirection\": [0, 0]}\n";
  HeadlessOptions options;
  options.dataDir = DataDir().string();
  options.inputScript = script.string();
  options.seconds = 12.0;
  int held = 0, outside = 0, low = 0;
  float lowest = 1e9f;
  Launch launch;
  launch.client = std::make_unique<HeadlessClient>(options);
  launch.client->OnFrame([&](const World& w) {
    const GameManager* gm = const_cast<World&>(w).GetInstance<GameManager>();
    const Player* me = gm ? gm->localPlayer : nullptr;
    if (!me || !me->cam || !gm->currentBall || !me->HasBall()) return;
    ++held;
    const Camera& cam = *me->cam;
    const Vector3 ball = gm->currentBall->transform().Position();
    const Vector3 s = cam.WorldToScreenPoint(ball);
    const float mx = 0.05f * cam.PixelWidth(), my = 0.05f * cam.PixelHeight();
    if (!(s.z > cam.nearClipPlane && s.x >= mx && s.x <= cam.PixelWidth() - mx && s.y >= my &&
          s.y <= cam.PixelHeight() - my))
      ++outside;
    // Where the sight line, eye to ball, passes the footballer's upright axis.
    const Vector3 eye = cam.transform().Position(), feet = me->transform().Position();
    const Vector3 d = ball - eye;
    const float flat = d.x * d.x + d.z * d.z;
    const float t = flat > 0.0f ? ((feet.x - eye.x) * d.x + (feet.z - eye.z) * d.z) / flat : 0.0f;
    const float height = eye.y + d.y * t - feet.y;
    lowest = std::min(lowest, height);
    low += height < 0.6f;
  });
  std::ostringstream out, err;
  launch.code = launch.client->Run(out, err);
  ASSERT_EQ(launch.code, 0) << err.str();
  ASSERT_GT(held, 120) << "the footballer never carried the ball for two seconds";
  EXPECT_EQ(outside, 0) << outside << " of " << held << " frames had the ball at or past the picture's edge";
  EXPECT_EQ(low, 0) << low << " of " << held << " frames looked through the shins (lowest " << lowest << " m)";
}

}  // namespace
}  // namespace soccer::journey
