/*
 * Checks tackling in its two halves: Tackle turns held keys into a cooldown, a window timer and a
 * lunge, and SlideUpdate decides whether an open window reaches the ball and what score that
 * earns. The tests call both directly inside a World::Scope with timers and ball placed by hand,
 * so no tick runs between setup and check. The world is stepped only after a case, to let its
 * effects run off before the next one.
 */
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/scene/TemplateRegistry.h"
#include "SinglePlayerFootball.h"
#include "game/BallTestAccess.h"
#include "game/GameHarness.h"
#include "game/arena/FootballerTemplate.h"
#include "physics/CharacterController.h"
#include "physics/Rigidbody.h"

namespace soccer::gametest {
namespace {

class Tackles : public SinglePlayerFootball {
 protected:
  // A free ball at the given height just by the footballer, last held by `last`.
  void BallBy(float height, Player* last) {
    World::Scope scope(net.world(0));
    const Vector3 at = me().transform().Position() + Vector3(0, height, 0);
    ball().CurPossessorNO = nullptr;
    ball().rb->SetKinematic(true);
    // Body and transform are both moved, so they agree on the ball's place without waiting for a
    // physics step.
    ball().rb->SetPosition(at);
    ball().transform().SetPosition(at);
    // The last holder decides the credit: taking the ball off an opponent earns points, off a
    // teammate costs them.
    BallTestAccess::lastPossesedByClientSide(ball()) = last;
    BallTestAccess::IFramesShoot(ball()) = -1.0f;
  }
  void Slide() {
    World::Scope scope(net.world(0));
    me().SlideUpdate();
  }
};

TEST_F(Tackles, StandSlideAndHeaderCooldownFactorsAndWindows) {
  struct Case {
    bool space, x;
    float factor;
    float* window;
    float length;
  };
  // Each window points at the timer its key combination must start: no key is a standing tackle, X
  // a slide, space a header.
  const Case cases[] = {
      {false, false, 1.2f, &me().timers.IsTackleTimer, 0.2f},
      {false, true, 1.5f, &me().timers.IsSlideTimer, 1.1f},
      {true, false, 1.0f, &me().timers.IsHeaderTimer, 0.3f},
  };
  for (const Case& c : cases) {
    // A running cooldown blocks Tackle, so the one left by the previous case is cleared first.
    me().timers.tackleCooldownTimer = -1.0f;
    me().leftClickHoldTimer = 0.0f;
    me().moveDirection = {};
    GameplayInput in;
    in.SpaceHold = c.space;
    in.XHold = c.x;
    const Vector3 f = me().cam->transform().Forward();
    {
      World::Scope scope(net.world(0));
      me().Tackle(in);
    }
    EXPECT_FLOAT_EQ(me().timers.tackleCooldownTimer, me().tuning.TackleCooldown * c.factor);
    EXPECT_FLOAT_EQ(*c.window, c.length);
    // The header row is left out here; only the two ground tackles have their lunge checked.
    if (!c.space) {
      // No move input: the lunge goes along the camera's forward direction.
      const float speed = c.x ? me().tuning.SlideTackleSpeed : me().tuning.TackleSpeed;
      EXPECT_NEAR(me()._moveVelocity.x, f.x * speed, 1e-3f);
      EXPECT_NEAR(me()._moveVelocity.z, f.z * speed, 1e-3f);
    }
    // While the cooldown runs nothing starts.
    const float cooldown = me().timers.tackleCooldownTimer;
    {
      World::Scope scope(net.world(0));
      me().Tackle(in);
    }
    EXPECT_FLOAT_EQ(me().timers.tackleCooldownTimer, cooldown);
    net.StepSeconds(2.0);
  }
}

TEST_F(Tackles, ASlideReachesOnlyLowBallsInsideItsWindowAndCreditsByTeam) {
  Player& mate = SpawnFootballer(Team::Blue, {10, 0, 10});
  Player& opponent = SpawnFootballer(Team::Red, {-10, 0, 10});
  struct Case {
    float slideTimer, height;
    Player* last;
    bool hits;
    int credit;
  };
  // The timer counts down from 1.1, so time into the slide is 1.1 minus the value: 0.85 is 0.25 s
  // in and 0.55 is 0.55 s in, both of which hit.
  const Case cases[] = {
      {0.95f, 0.3f, &opponent, false, 0},  // 0.15 s in: too early
      {0.85f, 0.3f, &opponent, true, 100},
      {0.55f, 0.3f, &mate, true, -100},
      {0.85f, 0.75f, &opponent, false, 0},  // too high for a slide
      {0.45f, 0.3f, &opponent, false, 0},   // 0.65 s in: too late
  };
  for (const Case& c : cases) {
    BallBy(c.height, c.last);
    me().timers.IsSlideTimer = c.slideTimer;
    // Only the slide window is open, so a hit cannot come from one of the other two tackles.
    me().timers.IsTackleTimer = me().timers.IsHeaderTimer = -1.0f;
    // The nearby flags are set by hand because no tick runs between placing the ball and the call.
    me().BallNearbyTackl = true;
    me().BallNearby = true;
    const int before = me().score;
    const size_t tackles = net.Events(0, "tackle").size();
    Slide();
    // A hit sets the timer to exactly zero, while a miss leaves the value given above, so zero
    // tells the two apart.
    EXPECT_EQ(me().timers.IsSlideTimer == 0.0f, c.hits) << c.slideTimer << " " << c.height;
    EXPECT_EQ(me().score, before + c.credit);
    if (c.hits) {
      ASSERT_EQ(net.Events(0, "tackle").size(), tackles + 1);
      EXPECT_NE(net.Events(0, "tackle").back().find("\"credit\":" + std::to_string(c.credit)), std::string::npos);
      EXPECT_NE(net.Events(0, "notice").back().find(c.credit > 0 ? "抢球 +100" : "SABOTAGE -100"),
                std::string::npos);
    }
    net.StepSeconds(0.5);
  }
}

TEST_F(Tackles, AStandTackleReachesUpToOneAndAHalfAndAHeaderOnlyAbove) {
  Player& opponent = SpawnFootballer(Team::Red, {-10, 0, 10});
  struct Case {
    bool header;
    float height;
    bool hits;
  };
  // Heights 1.4 and 1.6 lie on either side of the 1.5 split, and each tackle type must hit on one
  // side and miss on the other.
  for (const Case c : {Case{false, 1.4f, true}, Case{false, 1.6f, false}, Case{true, 1.6f, true},
                       Case{true, 1.4f, false}}) {
    BallBy(c.height, &opponent);
    me().timers.IsSlideTimer = -1.0f;
    me().timers.IsTackleTimer = c.header ? -1.0f : 0.1f;
    me().timers.IsHeaderTimer = c.header ? 0.1f : -1.0f;
    me().BallNearbyTackl = me().BallNearby = true;
    Slide();
    const float window = c.header ? me().timers.IsHeaderTimer : me().timers.IsTackleTimer;
    EXPECT_EQ(window == 0.0f, c.hits) << c.header << " " << c.height;
    net.StepSeconds(0.5);
  }
}

}  // namespace
}  // namespace soccer::gametest
