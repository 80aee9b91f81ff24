// The play view keeps a dribbled ball in the picture and in sight, and the
// end view frames every footballer on show, on each screen shape.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "SinglePlayerFootball.h"
#include "engine/input/InputService.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Camera.h"
#include "game/BallTestAccess.h"
#include "game/player/PlayerCamera.h"
#include "physics/Rigidbody.h"

namespace soccer::gametest {
namespace {

// Where a point lands in the picture: inside it by `share` of its size, and in front.
bool Inside(const Camera& cam, const Vector3& at, float share = 0.0f) {
  const Vector3 s = cam.WorldToScreenPoint(at);
  const float mx = share * cam.PixelWidth(), my = share * cam.PixelHeight();
  return s.z > cam.nearClipPlane && s.x >= mx && s.x <= cam.PixelWidth() - mx && s.y >= my &&
         s.y <= cam.PixelHeight() - my;
}

// Distance from the sight line (eye to target) to the footballer's upright
// axis where that line passes it, and the height it passes at.
struct Pass {
  float apart, height;
};
Pass SightPast(const Vector3& eye, const Vector3& target, const Vector3& feet) {
  const Vector3 d = target - eye;
  const float flat = d.x * d.x + d.z * d.z;
  const float t = flat > 0.0f ? ((feet.x - eye.x) * d.x + (feet.z - eye.z) * d.z) / flat : 0.0f;
  const Vector3 p = eye + d * t;
  return {std::hypot(p.x - feet.x, p.z - feet.z), p.y - feet.y};
}

class BallInView : public SinglePlayerFootball {};

// The player runs with the ball at its feet for three seconds; every frame
// the ball is well inside the picture, and the sight line to it passes the
// footballer's body above the shins (the old low view looked through them).
TEST_F(BallInView, ADribbledBallStaysInThePictureAndIsSeenOverTheShins) {
  World& w = net.world(0);
  Camera& cam = *me().cam;
  {
    World::Scope scope(w);
    const Vector3 at = me().transform().Position() + me().transform().Forward() * 0.8f + Vector3(0, 0.11f, 0);
    ball().rb->SetPosition(at);
    ball().transform().SetPosition(at);
    ball().CurPossessorNO = nullptr;
    BallTestAccess::IFramesPossess(ball()) = -1.0f;
  }
  w.Service<InputService>().SetKey(KeyCode::W, true);
  int held = 0, frames = 0, low = 0;
  float lowest = 1e9f;
  for (int f = 0; f < 180; ++f) {
    net.Step();
    if (!me().HasBall()) continue;
    ++held;
    const Vector3 ball = net.ball(0).transform().Position();
    EXPECT_TRUE(Inside(cam, ball, 0.05f)) << "frame " << f;
    const Pass pass = SightPast(cam.transform().Position(), ball, me().transform().Position());
    if (pass.height < 0.6f) ++low;
    lowest = std::min(lowest, pass.height);
    ++frames;
  }
  w.Service<InputService>().SetKey(KeyCode::W, false);
  ASSERT_GT(held, 120) << "the footballer did not keep the ball";
  std::printf("the sight line passes the footballer at %.2f m at the lowest\n", lowest);
  EXPECT_EQ(low, 0) << low << " of " << frames << " frames looked at the ball through the footballer's shins";
}

// The end of the match, on a square-ish screen, a wide one and a phone's:
// every footballer on show (the MVP among them, wherever it stands in the
// line) is in the picture with room for its name.
TEST_F(BallInView, TheEndViewFramesEveryFootballerOnEveryScreenShape) {
  World& w = net.world(0);
  const auto& spots = net.gm(0).GameEndSpawns;
  ASSERT_GE(spots.size(), 2u);
  std::vector<Player*> shown{&me()};
  shown.push_back(&SpawnFootballer(Team::Red, spots.back()));
  {
    World::Scope scope(w);
    me().RPC_TeleportGameEnd(spots.front(), {});
    shown[1]->IsGameEndCam = true;
  }
  for (const auto& [width, height] : {std::pair{800, 600}, std::pair{1280, 720}, std::pair{2340, 1080}}) {
    SCOPED_TRACE(testing::Message() << width << "x" << height);
    me().cam->SetPixelSize(static_cast<float>(width), static_cast<float>(height));
    net.Step(3);
    for (const Player* p : shown) {
      const Vector3 feet = p->transform().Position();
      EXPECT_TRUE(Inside(*me().cam, feet + Vector3(0, 1, 0), 0.02f)) << p->gameObject().Name();
      // The name and the score text stand over the head, a metre either side.
      EXPECT_TRUE(Inside(*me().cam, feet + Vector3(0, 2.9f, 0) + me().cam->transform().Right(), 0.0f));
      EXPECT_TRUE(Inside(*me().cam, feet + Vector3(0, 2.9f, 0) - me().cam->transform().Right(), 0.0f));
    }
  }
}

}  // namespace
}  // namespace soccer::gametest
