#include "game/skills/SkillTimeline.h"

namespace soccer {

namespace {

using Kind = SkillEffect::Kind;
using D = SkillDelay;

// The table's words. A vector lists its terms in the order they are added.
constexpr CamTerm F(float k) { return {CamAxis::F, k}; }
constexpr CamTerm FlatF(float k) { return {CamAxis::FlatF, k}; }
constexpr CamTerm R(float k, TermSign sign = TermSign::Plus) { return {CamAxis::R, k, sign}; }
constexpr CamTerm U(float k) { return {CamAxis::U, k}; }
constexpr CamVector None() { return CamVector{}; }

constexpr SkillEffect Shake(float magnitude, float roughness, float fadeIn, float fadeOut) {
  SkillEffect e;
  e.kind = Kind::Shake;
  e.magnitude = magnitude, e.roughness = roughness, e.fadeIn = fadeIn, e.fadeOut = fadeOut;
  return e;
}
constexpr SkillEffect Effect(Kind kind) {
  SkillEffect e;
  e.kind = kind;
  return e;
}
constexpr SkillEffect Ends() { return Effect(Kind::Ends); }
constexpr SkillEffect Kick(CamVector force, CamVector curve, int curveType) {
  SkillEffect e = Effect(Kind::Kick);
  e.vector = force, e.curve = curve, e.curveType = curveType;
  return e;
}
constexpr SkillEffect Pass(CamVector force, CamVector curve, int curveType) {
  SkillEffect e = Kick(force, curve, curveType);
  e.isPass = true;
  return e;
}
constexpr SkillEffect KickAndKeep(CamVector force, CamVector curve, int curveType) {
  SkillEffect e = Kick(force, curve, curveType);
  e.keepsKick = true;
  return e;
}
constexpr SkillEffect Dash(CamVector velocity) {
  SkillEffect e = Effect(Kind::Dash);
  e.vector = velocity;
  return e;
}
constexpr SkillEffect For(Kind kind, float seconds) {
  SkillEffect e = Effect(kind);
  e.seconds = seconds;
  return e;
}
constexpr SkillEffect DashAlongKick(float speed) {
  SkillEffect e = Effect(Kind::DashAlongKick);
  e.speed = speed;
  return e;
}
constexpr SkillEffect kAimAtTarget = Effect(Kind::AimAtTarget);
constexpr SkillEffect kClearSwitch = Effect(Kind::ClearSwitch);

// skill, lock, look, action, animation state, fade, takes the ball,
// {done first}, {done after the start}, {timed steps: at, method, {effects in order}}
constexpr SkillTimeline kTimelines[] = {
    {SkillFlags::PowerShot, 1.5f, 1.0f, 1.0f, "Skill_PowerShot", 0.1f, true, {}, {},
     {{D::kPowerShotStrike, "PowerShot",
       {Shake(2, 15, 0, 1.5f), Ends(), Kick({F(80), U(3)}, {R(1, TermSign::CoinFlip)}, 2)}}}},

    {SkillFlags::PerfectPass, 1.5f, 1.0f, 0.8f, "Skill_PerfectPass", 0.1f, true, {}, {},
     {{D::kPerfectPassStrike, "PerfectPass", {Shake(3, 20, 0, 1), kAimAtTarget, Pass({U(30), F(50)}, None(), 3)}},
      {D::kPerfectPassStrike, "PerfectPassFinish", {Ends()}}}},

    // The start's request takes the ball; there is no kick.
    {SkillFlags::Intercept, 1.2f, 1.0f, 0.5f, "Skill_Intercept", 0.05f, true, {}, {},
     {{D::kInterceptReach, "Intercept", {Shake(1.3f, 15, 0, 0.5f)}},
      {D::kInterceptEnd, "InterceptFinish", {Ends()}}}},

    {SkillFlags::DirectShot, 1.5f, 1.0f, 1.0f, "Skill_Direct2", 0.1f, true, {}, {},
     {{D::kDirectShotStrike, "DirectFinish", {Shake(2, 15, 0, 1.5f), Ends(), Kick({F(60)}, {U(1)}, 5)}}}},

    // A leap at the ball, which only decays: no step carries it on.
    {SkillFlags::AirTrap, 0.7f, 1.0f, 0.3f, "Skill_AirTrap", 0.05f, true, {Dash({F(30)})}, {},
     {{D::kAirTrapEnd, "AirTrapFinish", {Ends()}}}},

    // The leap comes after the ball has been asked for.
    {SkillFlags::JumpingVolley, 1.1f, 1.0f, 0.3f, "Skill_AirShot", 0.1f, true, {}, {Dash({F(20)})},
     {{D::kJumpingVolleyStrike, "JumpVolleyFinish",
       {Shake(2, 15, 0, 2), Ends(), Kick({F(70), U(5)}, {R(-1)}, 1)}}}},

    {SkillFlags::MagnusShot, 1.1f, 1.0f, 1.0f, "Skill_Magnus", 0.1f, true, {}, {},
     {{D::kMagnusStrike, "MagnusShot",
       {Shake(3, 15, 0, 1.5f), Ends(), Kick({F(80), U(20), R(-30)}, {R(1), U(-0.3f)}, 4)}}}},

    // No picking up the ball during the burst; the ball stays where it is.
    {SkillFlags::SpeedBurst, 0.8f, 1.0f, 0.5f, "Skill_SpeedBurst", 0.1f, false, {For(Kind::NoPickup, 1.0f)}, {},
     {{D::kSpeedBurstGo, "SpeedBurst", {Shake(3, 15, 0, 1.5f), Ends(), Dash({F(80)})}}}},

    // The view comes back before the real shot.
    {SkillFlags::FakeVolley, 1.5f, 1.5f, 1.5f, "Skill_FakeVolley", 0.0f, true, {}, {},
     {{D::kFakeVolleyFeintEnd, "CamFinish", {Shake(2, 15, 0, 0.6f), Ends()}},
      {D::kFakeVolleyStrike, "FakeShot", {Shake(3, 20, 0, 2), Kick({F(60), U(2.5f)}, {U(1)}, 5)}}}},

    {SkillFlags::AceDribble, 1.1f, 1.0f, 0.5f, "Skill_AceEater", 0.1f, true, {Dash(None())}, {},
     {{D::kAceDribbleFlick, "AceDribbleKick", {Shake(1, 15, 0, 1.5f), Kick({FlatF(20), U(15)}, None(), 0)}},
      {D::kAceDribbleCameraBack, "CamFinishAce", {Ends()}},
      {D::kAceDribbleDash, "AceDribbleDash", {Shake(1, 15, 0, 1.5f), Ends(), Dash({F(20)})}}}},

    {SkillFlags::Roulletto, 1.1f, 1.0f, 1.0f, "Skill_PeekabooRoulette", 0.1f, true, {Dash(None())}, {},
     {{D::kRoulettoPush, "RolletoKick", {Kick({FlatF(30)}, None(), 0)}},
      {D::kRoulettoDash, "CamFinishAce", {Ends()}},
      {D::kRoulettoDash, "RolletoDash", {Shake(1, 15, 0, 1.5f), Ends(), Dash({FlatF(25)})}}}},

    // The footballer stops in the air for the kick.
    {SkillFlags::BicycleCounter, 2.0f, 2.0f, 2.0f, "Skill_Bicycle", 0.1f, true, {}, {},
     {{D::kBicycleStrike, "BicycleKick", {Dash(None()), Ends(), Shake(3, 20, 0, 2), Kick({F(70)}, {U(0.5f)}, 5)}}}},

    {SkillFlags::TechNutmeg, 1.1f, 1.0f, 1.0f, "Skill_TechNutmeg", 0.1f, true,
     {For(Kind::NoTrapAnim, 1.7f), Dash(None())}, {},
     {{D::kTechNutmegPush, "TechMegKick", {Kick({FlatF(15)}, None(), 0)}},
      {D::kTechNutmegDash, "TechMegDash", {Shake(1, 15, 0, 1.5f), Ends(), Dash({FlatF(20)})}}}},

    // A skill button pressed during the feint sends the ball to the camera's
    // right, none to its left; the dash follows the kick.
    {SkillFlags::Elastico, 1.1f, 1.0f, 1.0f, "Skill_Elastico", 0.1f, true,
     {For(Kind::NoTrapAnim, 0.7f), kClearSwitch, Dash(None())}, {},
     {{D::kElasticoCameraBack, "ElasticoCamFinish", {}},
      {D::kElasticoFlick, "ElasticKick", {KickAndKeep({F(13), R(13, TermSign::ElasticoSwitch), U(10)}, None(), 0)}},
      {D::kElasticoDash, "ElasticDash",
       {For(Kind::TurnToKick, 0.3f), Ends(), Shake(1, 15, 0, 1.5f), DashAlongKick(30)}}}},
};

}  // namespace

std::span<const SkillTimeline> SkillTimeline::All() { return kTimelines; }

const SkillTimeline* SkillTimeline::Of(SkillFlags skill) {
  for (const SkillTimeline& t : kTimelines)
    if (t.skill == skill) return &t;
  return nullptr;
}

const SkillStep* SkillTimeline::FindStep(std::string_view method) {
  for (const SkillTimeline& t : kTimelines)
    for (const SkillStep& s : t.steps)
      if (!s.method.empty() && s.method == method) return &s;
  return nullptr;
}

}  // namespace soccer
