#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "game/progression/SkillFlags.h"

namespace soccer {

// Every skill's scripted move, as data: what the start sets, which animation
// state it plays, and its timed steps, each at a fixed delay after the start
// and each doing its effects in the order listed. SkillPlayer runs these
// tables; the start operations only check the conditions. The tables are in
// SkillTimeline.cpp, one entry per skill, in the order of the flags.
//
// What a skill's animation clip does by itself (its whooshes and effect
// sounds, the skill camera's path) is in data/animations.json under the
// state's name; the steps here are timed to the clip's poses, so a clip and
// its timeline change together.

// The delays of the timed steps, in seconds after the start: whole 30ths of
// a second (the count beside each), the Ace Dribble's whole 60ths, so that
// a step lands on a key pose of its clip.
struct SkillDelay {
  static constexpr float kPowerShotStrike = 0.46666667f;     // 14
  static constexpr float kPerfectPassStrike = 0.43333334f;   // 13
  static constexpr float kInterceptReach = 0.33333334f;      // 10
  static constexpr float kInterceptEnd = 0.56666666f;        // 17
  static constexpr float kDirectShotStrike = 0.43333334f;    // 13
  static constexpr float kAirTrapEnd = 0.53333336f;          // 16
  static constexpr float kJumpingVolleyStrike = 0.46666667f; // 14
  static constexpr float kMagnusStrike = 0.53333336f;        // 16
  static constexpr float kSpeedBurstGo = 0.5f;               // 15
  static constexpr float kFakeVolleyFeintEnd = 0.6666667f;   // 20
  static constexpr float kFakeVolleyStrike = 1.0f;           // 30
  static constexpr float kAceDribbleFlick = 0.5833333f;      // 35/60
  static constexpr float kAceDribbleCameraBack = 0.75f;      // 45/60
  static constexpr float kAceDribbleDash = 0.9166667f;       // 55/60
  static constexpr float kRoulettoPush = 0.7f;               // 21
  static constexpr float kRoulettoDash = 0.8333333f;         // 25, the camera back with it
  static constexpr float kBicycleStrike = 0.6f;              // 18
  static constexpr float kTechNutmegPush = 0.96666664f;      // 29
  static constexpr float kTechNutmegDash = 1.2666667f;       // 38
  static constexpr float kElasticoCameraBack = 0.8333333f;   // 25
  static constexpr float kElasticoFlick = 0.96666664f;       // 29
  static constexpr float kElasticoDash = 1.1333333f;         // 34
  // The One-Two's pass, after its first touch: a heel pass to a receiver
  // behind takes twice as long.
  static constexpr float kOneTwoPass = 0.1f;
  static constexpr float kOneTwoPassBehind = 0.2f;
};

// The camera's axes as the skill button was accepted, which steer the whole
// move however the view turns meanwhile.
enum class CamAxis : uint8_t {
  None,
  F,      // forward
  FlatF,  // forward without its vertical part, not normalised
  R,      // right
  U,      // world up
};

// Where a term's sign comes from.
enum class TermSign : uint8_t {
  Plus,
  CoinFlip,         // + or − at random, drawn when the step runs
  ElasticoSwitch,   // + when a skill button was pressed during the feint, else −
};

struct CamTerm {
  CamAxis axis = CamAxis::None;
  float k = 0.0f;
  TermSign sign = TermSign::Plus;
  bool operator==(const CamTerm&) const = default;
};

// A kick force, curve or dash velocity: the sum of up to three camera axes
// times their factors, added in the order given (the order is kept so the
// sums come out the same to the last bit). No terms is the zero vector.
struct CamVector {
  CamTerm terms[3] = {};
  bool operator==(const CamVector&) const = default;
};

// One thing a start or a timed step does.
struct SkillEffect {
  enum class Kind : uint8_t {
    None,           // the end of a list
    Shake,          // one shake of the footballer's camera
    Ends,           // IsUsingSkill cleared: the view leaves the skill camera
    Kick,           // ShootBallCurve from the ball reference point, at once
    Dash,           // the footballer's move velocity set
    AimAtTarget,    // the ball's curve steers toward targetPlayer
    NoPickup,       // the footballer takes no ball for `seconds`
    NoTrapAnim,     // taking the ball plays no trap animation for `seconds`
    ClearSwitch,    // the Elastico's direction switch back to "no press"
    DashAlongKick,  // the move velocity along the kept kick, `speed` long
    TurnToKick,     // the footballer turns to the kept kick for `seconds`
  };
  Kind kind = Kind::None;
  // Shake: magnitude, roughness, fade-in and fade-out seconds.
  float magnitude = 0.0f, roughness = 0.0f, fadeIn = 0.0f, fadeOut = 0.0f;
  CamVector vector;  // Kick: the force. Dash: the velocity.
  CamVector curve;   // Kick: the direction of the curving force.
  int curveType = 0; // Kick: the ball's curve table entry (0 = none).
  bool isPass = false;
  bool keepsKick = false;  // Kick: the force is kept for a later step (dashDirElastico)
  float seconds = 0.0f;    // NoPickup, NoTrapAnim, TurnToKick
  float speed = 0.0f;      // DashAlongKick
  bool operator==(const SkillEffect&) const = default;
};

// A timed step: scheduled by the name of the SkillPlayer method that runs it.
struct SkillStep {
  float at = 0.0f;
  std::string_view method;
  SkillEffect effects[4] = {};
};

struct SkillTimeline {
  SkillFlags skill = SkillFlags::None;
  // The start, once the conditions have passed: the skill lock, how long the
  // footballer turns to the camera's direction, and its action timer.
  float lock = 0.0f, look = 0.0f, action = 0.0f;
  std::string_view state;  // the animation state, with its cross-fade seconds
  float fade = 0.0f;
  bool takesBall = false;  // the start takes the ball past every grace timer
  SkillEffect first[3] = {};  // done before the start above
  SkillEffect then[1] = {};   // done after it (after the ball has been asked for)
  SkillStep steps[3] = {};

  // The timeline of a skill; none for None, the One-Two (below) and unknown values.
  static const SkillTimeline* Of(SkillFlags skill);
  // The step scheduled under `method`, in whichever timeline has it (a step
  // shared by two skills does the same in both); none when no timeline does.
  static const SkillStep* FindStep(std::string_view method);
  static std::span<const SkillTimeline> All();
};

// The One-Two, which has no skill animation of its own: the passer plays one
// of two touch states and passes after SkillDelay::kOneTwoPass or
// kOneTwoPassBehind; the receiver returns it the same way.
struct OneTwoTimeline {
  // The lock, the action timer and the suppressed trap animation of each touch.
  static constexpr float kHold = 0.2f;
  static constexpr float kFade = 0.03f;
  // Below this dot product of the receiver's direction with the passer's
  // forward the receiver counts as behind.
  static constexpr float kBehind = -0.7f;
  static constexpr float kPassSpeed = 40.0f;
  static constexpr int kCurveType = 7;
  static constexpr float kTeammateRange = 25.0f;
};

}  // namespace soccer
