/*
 * Presses skills in a stepped game world and checks what follows against expected times, forces
 * and directions. The main test walks a table: each row prepares the ball, presses slot 0, then
 * watches a fixed run of frames for the shot event, the end of the skill and the dash, all timed
 * from the skill's own start event. Expected vectors are functions of the camera directions the
 * skill captured, so they are worked out after the press. The other tests call timed steps
 * directly to sample ball flight and the random side of a curve, or change the input in mid-skill.
 * Cases within a test share one world, so simulated time is let pass between them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

#include "SkillFixture.h"
#include "engine/anim/Animator.h"
#include "engine/render/Camera.h"
#include "physics/CharacterController.h"

namespace soccer::gametest {
namespace {

constexpr float kFrame = GameHarness::kFrame;
const Vector3 kUp(0, 1, 0);

// Compares each component on its own to within 0.001; a mismatch is reported under the given name
// and the test goes on.
void ExpectNear(const Vector3& actual, const Vector3& expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what;
}

// The footballer in its own half facing a side wall, the camera behind it,
// so that no kick of these tests ends in a goal.
class Timelines : public Skills {
 public:
  void SetUp() override {
    Skills::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so without this check the
    // lines below would run on a half-built fixture.
    if (HasFatalFailure()) return;
    me().moveController->Teleport({-10, 0, -12});
    me().moveController->SetLookRotation(0.0f, 0.0f);
    me().playerInput->SetLookAt({-10, 1.6f, 10});
    net.StepSeconds(1.5);
  }
  // The camera as the skill captured it.
  Vector3 F() { return skill().camIniDir; }
  Vector3 R() { return skill().camRightDir; }
  // The height is dropped without renormalising, so a tilted camera gives a vector shorter than 1,
  // and the forces and dashes built on it shrink with it.
  Vector3 FlatF() { return Vector3(F().x, 0, F().z); }
};

// Every skill's start settings and timed steps: when its kick goes off with
// which force, curve and type, when it ends, and its dash.
TEST_F(Timelines, EachSkillKicksEndsAndDashesWhenAndHowItsTimelineSays) {
  using VectorOf = std::function<Vector3(Timelines&)>;
  struct Dash {
    float at;
    VectorOf velocity;
  };
  // One row of the table, with times in seconds after the start event. An empty kickAt means that
  // no shot may be seen, and an empty dash leaves the dash unchecked.
  struct Case {
    SkillFlags skill;
    const char* state;
    float lock, look, action;
    std::function<void(Timelines&)> setup;
    std::optional<float> kickAt;
    // Functions, because the camera directions differ from press to press. A null curve means a
    // curve to either side at random, whereas a zero curve is given by `none`.
    VectorOf force, curve;
    int curveType;
    bool pass;
    // This may come before kickAt: the Fake Volley ends at about 0.67 s and kicks at 1.0 s.
    float endAt;
    std::optional<Dash> dash;
  };
  const auto held = [](Timelines& t) { t.Possess(); };
  // The position is captured by value, as the returned function is called long after this argument
  // is gone.
  const auto loose = [](Vector3 at) { return [at](Timelines& t) { t.LooseBallAt(at); }; };
  const VectorOf none = [](Timelines&) { return Vector3::Zero(); };
  Player* mate = nullptr;
  const Case cases[] = {
      {SkillFlags::PowerShot, "Skill_PowerShot", 1.5f, 1, 1, held, 0.46666667f,
       [](Timelines& t) { return t.F() * 80 + kUp * 3; }, nullptr, 2, false, 0.46666667f, {}},
      {SkillFlags::PerfectPass, "Skill_PerfectPass", 1.5f, 1, 0.8f, held, 0.43333334f,
       [](Timelines& t) { return kUp * 30 + t.F() * 50; }, none, 3, true, 0.43333334f, {}},
      {SkillFlags::Intercept, "Skill_Intercept", 1.2f, 1, 0.5f, loose({0, 0.2f, 2.5f}), {}, none, none, 0, false,
       0.56666666f, {}},
      {SkillFlags::DirectShot, "Skill_Direct2", 1.5f, 1, 1, loose({0, 0.2f, 3}), 0.43333334f,
       [](Timelines& t) { return t.F() * 60; }, [](Timelines&) { return kUp; }, 5, false, 0.43333334f, {}},
      {SkillFlags::AirTrap, "Skill_AirTrap", 0.7f, 1, 0.3f, loose({0, 1.2f, 3}), {}, none, none, 0, false,
       0.53333336f, Dash{0, [](Timelines& t) { return t.F() * 30; }}},
      {SkillFlags::JumpingVolley, "Skill_AirShot", 1.1f, 1, 0.3f, loose({0, 1.2f, 1.4f}), 0.46666667f,
       [](Timelines& t) { return t.F() * 70 + kUp * 5; }, [](Timelines& t) { return -t.R(); }, 1, false,
       0.46666667f, Dash{0, [](Timelines& t) { return t.F() * 20; }}},
      {SkillFlags::MagnusShot, "Skill_Magnus", 1.1f, 1, 1, held, 0.53333336f,
       [](Timelines& t) { return t.F() * 80 + kUp * 20 - t.R() * 30; },
       [](Timelines& t) { return t.R() - kUp * 0.3f; }, 4, false, 0.53333336f, {}},
      {SkillFlags::SpeedBurst, "Skill_SpeedBurst", 0.8f, 1, 0.5f, loose({0, 0.2f, 12}), {}, none, none, 0, false,
       0.5f, Dash{0.5f, [](Timelines& t) { return t.F() * 80; }}},
      {SkillFlags::FakeVolley, "Skill_FakeVolley", 1.5f, 1.5f, 1.5f, loose({0, 0.2f, 1.5f}), 1.0f,
       [](Timelines& t) { return t.F() * 60 + kUp * 2.5f; }, [](Timelines&) { return kUp; }, 5, false, 0.6666667f,
       {}},
      {SkillFlags::AceDribble, "Skill_AceEater", 1.1f, 1, 0.5f, held, 0.5833333f,
       [](Timelines& t) { return t.FlatF() * 20 + kUp * 15; }, none, 0, false, 0.75f,
       Dash{0.9166667f, [](Timelines& t) { return t.F() * 20; }}},
      {SkillFlags::Roulletto, "Skill_PeekabooRoulette", 1.1f, 1, 1, held, 0.7f,
       [](Timelines& t) { return t.FlatF() * 30; }, none, 0, false, 0.8333333f,
       Dash{0.8333333f, [](Timelines& t) { return t.FlatF() * 25; }}},
      {SkillFlags::BicycleCounter, "Skill_Bicycle", 2, 2, 2, loose({0, 2.5f, 2}), 0.6f,
       [](Timelines& t) { return t.F() * 70; }, [](Timelines&) { return kUp * 0.5f; }, 5, false, 0.6f, {}},
      {SkillFlags::TechNutmeg, "Skill_TechNutmeg", 1.1f, 1, 1, held, 0.96666664f,
       [](Timelines& t) { return t.FlatF() * 15; }, none, 0, false, 1.2666667f,
       Dash{1.2666667f, [](Timelines& t) { return t.FlatF() * 20; }}},
      {SkillFlags::Elastico, "Skill_Elastico", 1.1f, 1, 1, held, 0.96666664f,
       [](Timelines& t) { return t.F() * 13 - t.R() * 13 + kUp * 10; }, none, 0, false, 1.1333333f,
       Dash{1.1333333f, [](Timelines& t) { return (t.F() * 13 - t.R() * 13 + kUp * 10).Normalized() * 30; }}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SkillFlagName(c.skill));
    Equip(0, c.skill);
    // The pass needs a teammate to aim at, put 12 units ahead of the footballer. It stays in the
    // world for the rows that follow.
    if (c.skill == SkillFlags::PerfectPass && !mate) {
      mate = &SpawnFootballer(Team::Blue, me().transform().Position() + me().transform().Forward() * 12);
      Ready();
    }
    c.setup(*this);
    // Marked after the setup, so that only events caused by the press are compared below.
    const size_t mark = Mark();
    Press(0);
    ASSERT_EQ(Since(mark), std::vector<std::string>{"start"});
    const double t0 = TimeOf(net.Events(0, "skill").back());
    EXPECT_FLOAT_EQ(skill().skillCooldownAction, c.lock);
    EXPECT_FLOAT_EQ(me().timers.SetDirLookTimer, c.look);
    EXPECT_FLOAT_EQ(me().timers.ActionTimer, c.action);
    // Fading in, or (with no fade) already playing.
    const std::string next(me().anim->GetNextStateInfo(0).name);
    EXPECT_EQ(next.empty() ? std::string(me().anim->GetCurrentStateInfo(0).name) : next, c.state);

    // Each stays empty until its event is first seen and then keeps that first time.
    std::optional<double> shotAt, endAt, dashAt;
    std::string shot;
    // A dash at time 0 is set by the press itself, so it is checked before any frame runs. Filling
    // dashAt here also keeps the loop from searching for it.
    if (c.dash && c.dash->at == 0) dashAt = t0, ExpectNear(me()._moveVelocity, c.dash->velocity(*this), "start dash");
    // The loop runs its full length rather than stopping at the end of the skill, because a kick
    // can still follow that end.
    for (int f = 0; f < 90; ++f) {
      net.Step();
      const double now = w().time().time;
      if (!endAt && !me().IsUsingSkill) endAt = now;
      // The dash has no event here and is recognised by its velocity. The time condition ignores a
      // matching velocity before the dash is due, with a little slack for rounding.
      if (c.dash && !dashAt && now >= t0 + c.dash->at - 1e-4 &&
          (me()._moveVelocity - c.dash->velocity(*this)).Magnitude() < 1e-3f)
        dashAt = now;
      if (!shotAt) {
        const std::vector<std::string> shots = net.Events(0, "shot");
        // The list still holds the shots of earlier rows, so the first one not older than this
        // start is taken.
        for (const std::string& line : shots)
          if (TimeOf(line) > t0 - 1e-6) {
            shotAt = TimeOf(line), shot = line;
            if (c.pass) {
              EXPECT_EQ(ball().TargetPos, mate);
            }
            break;
          }
      }
    }
    ASSERT_TRUE(endAt);
    EXPECT_GE(*endAt - t0, c.endAt - 1e-4);
    // A change shows only at a frame boundary, so up to one frame of delay is normal, and half a
    // frame is slack.
    EXPECT_LE(*endAt - t0, c.endAt + 1.5 * kFrame);
    if (c.dash) {
      ASSERT_TRUE(dashAt);
      EXPECT_LE(*dashAt - t0, c.dash->at + 1.5 * kFrame);
    }
    if (!c.kickAt) {
      EXPECT_FALSE(shotAt);
      // The Speed Burst starts with the ball 12 units away, so its start is not expected to take
      // possession.
      if (c.skill != SkillFlags::SpeedBurst) {
        EXPECT_EQ(ball().curPossesor(), &me());  // the start took it
      }
      net.StepSeconds(1.5);
      continue;
    }
    ASSERT_TRUE(shotAt);
    // The step runs in the frame its delay falls in, the kick it asks for in the next.
    EXPECT_GE(*shotAt - t0, *c.kickAt);
    // One frame at most until the step runs, one more until the kick, and half a frame of slack.
    EXPECT_LE(*shotAt - t0, *c.kickAt + 2.5 * kFrame);
    const Vector3 force = c.force(*this);
    ExpectNear(me().pendingKick.tempForce, force, "force");
    // The event is checked for the length of the force only. With a level camera the Magnus Shot's
    // would be the root of 80² + 20² + 30², about 87.7.
    EXPECT_NEAR(NumberOf(shot, "force"), force.Magnitude(), 1e-3);
    EXPECT_EQ(NumberOf(shot, "curveType"), c.curveType);
    EXPECT_EQ(shot.find("\"pass\":true") != std::string::npos, c.pass);
    if (c.curve) {
      ExpectNear(me().pendingKick.tempCurve, c.curve(*this), "curve");
    } else {  // the Power Shot's coin: one side of the camera or the other
      const bool right = (me().pendingKick.tempCurve - R()).Magnitude() < 1e-3f;
      EXPECT_TRUE(right || (me().pendingKick.tempCurve + R()).Magnitude() < 1e-3f);
    }
    net.StepSeconds(1.5);
  }
}

// The curve data gives each shot its own flight: the Power Shot leaves straight
// and swerves late, the Magnus Shot leaves to the left and comes back.
TEST_F(Timelines, ThePowerShotSwervesLateAndTheMagnusShotComesBack) {
  struct Sample {
    Vector3 start, velocity;
  };
  // Kicks with the timed step itself and samples the ball in the camera's frame.
  auto fly = [&](SkillFlags flag, void (SkillPlayer::*step)(), std::vector<float> at) {
    Equip(0, flag);
    Possess();
    // No press happens here to capture the camera, so its directions are set by hand. With right
    // along x, the x of a sample is directly the sideways drift; the small y makes the shot rise
    // by about 3 degrees.
    skill().camIniDir = Vector3(0, 0.05f, 1).Normalized();
    skill().camRightDir = Vector3(1, 0, 0);
    net.Step();
    {
      World::Scope scope(w());
      (skill().*step)();
    }
    net.Step(2);  // the kick goes off
    const Vector3 from = me().ballRefPos->transform().Position();
    std::vector<Vector3> out;
    double t0 = TimeOf(net.Events(0, "shot").back());
    for (float t : at) {
      // Time only runs forward, so the sample times must be given in ascending order.
      net.StepUntil([&] { return w().time().time >= t0 + t; });
      out.push_back(ball().transform().Position() - from);
    }
    net.StepSeconds(2.0);
    return out;
  };
  const std::vector<Vector3> power = fly(SkillFlags::PowerShot, &SkillPlayer::PowerShot, {0.15f, 0.6f});
  // The side is random, so the late sample decides it: an x of -3 gives side -1, and the product
  // tested below is 3.
  const float side = power[1].x > 0 ? 1.0f : -1.0f;
  EXPECT_LT(std::fabs(power[0].x), 0.1f);  // straight at first
  EXPECT_GT(power[1].x * side, 1.0f);      // then well off the line

  const std::vector<Vector3> magnus = fly(SkillFlags::MagnusShot, &SkillPlayer::MagnusShot, {0.3f, 0.6f, 0.75f});
  EXPECT_LT(magnus[0].x, -4.0f);  // out to the left
  EXPECT_GT(magnus[2].x, magnus[1].x);  // and on its way back
  // The half unit of slack over 0.15 s allows an average climb of about 3.3 units per second at
  // most.
  EXPECT_LT(magnus[2].y, magnus[1].y + 0.5f);  // dipping, not climbing away
}

TEST_F(Timelines, APowerShotCurvesRightAboutAsOftenAsLeft) {
  Equip(0, SkillFlags::PowerShot);
  skill().camIniDir = Vector3(0, 0, 1);
  // A right vector of exactly (1, 0, 0) makes the curve's x exactly 1 or -1, which is why the
  // counts below can compare floats with ==.
  skill().camRightDir = Vector3(1, 0, 0);
  int right = 0, left = 0;
  for (int i = 0; i < 400; ++i) {
    {
      World::Scope scope(w());
      skill().PowerShot();
    }
    const float x = me().pendingKick.tempCurve.x;
    right += x == 1.0f;
    left += x == -1.0f;
    net.Step();
  }
  // Any other curve would be counted on neither side and make the sum fall short.
  EXPECT_EQ(right + left, 400);
  // Four standard deviations of a fair coin over 400 throws.
  EXPECT_NEAR(right, 200, 40);
}

TEST_F(Timelines, TheElasticoGoesRightAfterAPressLeftWithoutAndDashesAlongTheKick) {
  for (const bool pressed : {true, false}) {
    SCOPED_TRACE(pressed ? "pressed" : "not pressed");
    Equip(0, SkillFlags::Elastico);
    Possess();
    Press(0);
    net.StepSeconds(0.3);
    if (pressed) record().GPress = true;  // during the feint
    // Stops in the very frame the skill ends, because the dash velocity and look direction below
    // are read in that frame.
    ASSERT_TRUE(net.StepUntil([&] { return !me().IsUsingSkill; }, 90));
    EXPECT_EQ(skill().elasticoShootPressed, pressed);
    const float s = pressed ? 1.0f : -1.0f;
    // Only the sideways part changes sign with the press. With a level camera the length is about
    // 20.9, which the dash check normalises and scales to 30.
    const Vector3 kick = F() * 13 + R() * (13 * s) + kUp * 10;
    ExpectNear(me().pendingKick.tempForce, kick, "kick");
    // Forward and up add nothing along the right vector, so the product is about 13 either way
    // once multiplied by the sign.
    EXPECT_GT(Vector3::Dot(me().pendingKick.tempForce, R()) * s, 12.0f);
    // The frame of the dash: along the kick, and the footballer turns to it.
    ExpectNear(me()._moveVelocity, kick.Normalized() * 30, "dash");
    ExpectNear(me().lookDirSet, Vector3(kick.x, 0, kick.z), "look");
    EXPECT_NEAR(me().timers.SetDirLookTimer, 0.3f, 1e-5f);
    net.StepSeconds(2.0);
  }
}

}  // namespace
}  // namespace soccer::gametest
