/*
 * Checks animation playback, from JSON text through the loader to an Animator that moves real
 * objects. Most tests share a small controller with three layers and a model whose child objects
 * carry the bone names used in the clips. They start a state, move time on and then read state
 * info, bone rotations, root motion or the logged events. Time moves in two ways: Advance drives
 * the animator alone, while stepping the World runs it as part of a frame. The last tests cover
 * loader errors, mirrored clips and blend tree weights without any World.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/AnimationDataLoader.h"
#include "engine/anim/Animator.h"
#include "engine/anim/RootMotionReceiver.h"
#include "engine/core/World.h"

namespace soccer {
namespace {

// Rotation keys are a time in seconds followed by three Euler angles in degrees; keyed root motion
// is a time followed by a velocity. Run has a constant velocity and Dash a keyed one. A one-shot
// without an exit of its own leaves for Idle over 0.1 s, whereas the null exit of Hold switches
// that off. Many expected numbers below are worked out from these lengths and event times, so
// changing a value here means recomputing them.
constexpr const char* kTestData = R"({
  "controllers": { "Test": {
    "parameters": { "Speed": "float", "Go": "trigger", "Flag": "bool" },
    "layers": [
      { "name": "Base", "defaultState": "Idle",
        "defaultExit": { "to": "Idle", "duration": 0.1 },
        "states": {
          "Idle": { "length": 1, "loop": true, "rotations": { "LegL": [[0, 0, 0, 0]] } },
          "Kick": { "length": 0.5, "rotations": { "LegL": [[0, -60, 0, 0]], "ArmL": [[0, 0, 0, 30]] },
                    "events": [{ "time": 0.25, "function": "OnKick" }] },
          "Run":  { "length": 0.5, "loop": true, "rootMotion": [0, 0, 4],
                    "rotations": { "LegL": [[0, 20, 0, 0], [0.25, -20, 0, 0]] },
                    "events": [{ "time": 0.1, "function": "OnFootstep" }, { "time": 0.35, "function": "OnFootstep" }],
                    "transitions": [{ "to": "Kick", "duration": 0, "when": { "Go": true } }] },
          "Hold": { "length": 0.3, "exit": null },
          "Dash": { "length": 1, "rootMotion": [[0, 0, 0, 0], [1, 0, 0, 2]] }
        } },
      { "name": "Arms", "weight": 0.5, "mask": ["ArmL"],
        "states": { "Wave": { "length": 1, "loop": true, "rotations": { "ArmL": [[0, 0, 0, 90]], "LegL": [[0, 90, 0, 0]] } } } },
      { "name": "Breath", "blending": "additive", "weight": 1,
        "states": { "Lean": { "length": 1, "loop": true, "rotations": { "ArmL": [[0, 0, 0, 0], [0.5, 20, 0, 0]] } } } }
    ] } }
})";

// Writes down every event it is handed.
class EventLog : public Component, public AnimationEventReceiver {
 public:
  // The time is the World's clock, which a direct call to Advance does not move.
  struct Entry {
    std::string function;
    float weight;
    double at;
  };
  std::vector<Entry> entries;

  void OnFootstep(const AnimationEvent& e) { entries.push_back({"OnFootstep", e.weight, world().time().time}); }
  // A handler may also take no event argument. It then has no weight to read, so full weight is
  // noted.
  void OnKick() { entries.push_back({"OnKick", 1.0f, world().time().time}); }
  int Count(const std::string& f) const {
    int n = 0;
    for (const Entry& e : entries) n += e.function == f;
    return n;
  }
  // The table is static because the returned span only points at it and must stay valid after the
  // call.
  std::span<const AnimationEventHandler> AnimationEventHandlers() const override {
    static constexpr AnimationEventHandler table[] = {EventHandler<&EventLog::OnFootstep>("OnFootstep"),
                                                      EventHandler<&EventLog::OnKick>("OnKick")};
    return table;
  }
};

// Adds up the motion it is offered and leaves the transform alone, so a test can tell who moved
// the object.
class TakesRootMotion : public Component, public RootMotionReceiver {
 public:
  Vector3 taken;
  void OnAnimatorMove(Animator& animator) override { taken += animator.DeltaPosition(); }
};

// Members are built in the order written: the World before its objects, and the parsed data before
// the Animator that takes a controller from it. The bones are found by object name, and ArmL sits
// one level deeper under Spine, so the lookup has to go below direct children.
struct AnimatorFixture : ::testing::Test {
  World world;
  AnimationData data = AnimationDataLoader::Parse(kTestData, "test.json");
  GameObject& model = world.CreateObject("model");
  GameObject& leg = world.CreateObject("LegL", &model.transform());
  GameObject& arm = world.CreateObject("ArmL", &world.CreateObject("Spine", &model.transform()).transform());
  Animator& anim = model.AddComponent<Animator>(data.controllers.at("Test"));
  EventLog& events = model.AddComponent<EventLog>();

  Quaternion LegRotation() const { return leg.transform().LocalRotation(); }
  // The result is in degrees, so the tolerances in the tests are degrees too.
  static float Angle(const Quaternion& a, const Quaternion& b) { return Quaternion::Angle(a, b); }
};

TEST_F(AnimatorFixture, CrossFadeWeightsAndPoseBlendOverTime) {
  anim.Advance(0.1f);
  EXPECT_TRUE(anim.GetCurrentStateInfo(0).IsName("Idle"));
  anim.CrossFadeInFixedTime("Kick", 0.2f);
  EXPECT_TRUE(anim.IsInTransition(0));

  anim.Advance(0.05f);
  EXPECT_NEAR(anim.GetNextStateWeight(0), 0.25f, 1e-5f);
  anim.Advance(0.05f);
  EXPECT_NEAR(anim.GetNextStateWeight(0), 0.5f, 1e-5f);
  EXPECT_TRUE(anim.GetCurrentStateInfo(0).IsName("Idle"));
  EXPECT_TRUE(anim.GetNextStateInfo(0).IsName("Kick"));
  // Halfway, the leg is halfway between the two poses.
  const Quaternion kick = Quaternion::Euler(-60, 0, 0);
  EXPECT_LT(Angle(LegRotation(), Quaternion::Slerp(Quaternion::Identity(), kick, 0.5f)), 0.05f);

  // At full weight Kick moves from next to current, and the next slot becomes invalid.
  anim.Advance(0.1f);
  EXPECT_FALSE(anim.IsInTransition(0));
  EXPECT_FALSE(anim.GetNextStateInfo(0).Valid());
  EXPECT_TRUE(anim.GetCurrentStateInfo(0).IsName("Kick"));
  EXPECT_LT(Angle(LegRotation(), kick), 0.05f);
}

// Kick holds the leg at -60 degrees and Run keeps it between -20 and 20, so halfway through their
// fade it is at least 20 degrees away from either pose.
TEST_F(AnimatorFixture, InterruptedFadeStaysContinuous) {
  anim.Play("Kick");
  anim.Advance(0.01f);
  anim.CrossFadeInFixedTime("Run", 0.2f);
  anim.Advance(0.1f);
  const Quaternion before = LegRotation();
  // A new fade mid-way starts from the blended pose, not from either state alone.
  anim.CrossFadeInFixedTime("Hold", 0.2f);
  // After 0.001 s of a 0.2 s fade the new state weighs only 0.005. A larger jump than the
  // tolerance would mean that the old blend had been dropped.
  anim.Advance(0.001f);
  EXPECT_LT(Angle(LegRotation(), before), 2.0f);
  EXPECT_TRUE(anim.GetNextStateInfo(0).IsName("Hold"));
}

// Asking for the looping state that already plays is ignored, so code may repeat the request every
// frame. The time stays at 0.2 / 0.5 = 0.4 of the loop.
TEST_F(AnimatorFixture, CrossFadeToTheRunningLoopDoesNotRestartIt) {
  anim.Play("Run");
  anim.Advance(0.2f);
  anim.CrossFadeInFixedTime("Run", 0.2f);
  EXPECT_FALSE(anim.IsInTransition(0));
  EXPECT_NEAR(anim.GetCurrentStateInfo(0).normalizedTime, 0.4f, 1e-5f);
  // A one-shot asked for again does start over.
  anim.Play("Kick");
  anim.Advance(0.2f);
  anim.CrossFadeInFixedTime("Kick", 0.1f);
  // Here the same state is both current and next: the old kick fades out while a new one starts
  // from 0.
  EXPECT_TRUE(anim.IsInTransition(0));
  EXPECT_NEAR(anim.GetNextStateInfo(0).normalizedTime, 0.0f, 1e-6f);
}

TEST_F(AnimatorFixture, LoopEventsFireOncePerLoopEvenWhenAFrameSkipsThem) {
  anim.Play("Run");
  // Two footsteps in each of two loops make the four expected.
  world.RunFor(1.0f, 0.05f);  // two loops of 0.5 s, footsteps at 0.1 and 0.35 of each
  EXPECT_EQ(events.Count("OnFootstep"), 4);
  // Emptied so that the next count covers the long frame alone.
  events.entries.clear();

  // One long frame across 1.5 loops: each crossed event once per loop.
  anim.Advance(0.75f);  // 1.0 → 1.75: crosses 1.1, 1.35, 1.6
  EXPECT_EQ(events.Count("OnFootstep"), 3);
  for (const auto& e : events.entries) EXPECT_FLOAT_EQ(e.weight, 1.0f);
}

// The run of 2 s goes far beyond the 0.5 s clip and its 0.1 s exit, so an event repeated during or
// after the exit would show in the count.
TEST_F(AnimatorFixture, OneShotEventFiresOnceAndTheLayerLeavesByItsDefaultExit) {
  anim.Play("Kick");
  world.RunFor(2.0f, 1.0f / 30.0f);
  EXPECT_EQ(events.Count("OnKick"), 1);
  EXPECT_TRUE(anim.GetCurrentStateInfo(0).IsName("Idle"));
  // A state whose exit is null holds its last pose.
  anim.Play("Hold");
  // Hold is only 0.3 s long, so after 1 s it is well past its end and would have left if it had an
  // exit.
  world.RunFor(1.0f, 0.1f);
  EXPECT_TRUE(anim.GetCurrentStateInfo(0).IsName("Hold"));
  EXPECT_GE(anim.GetCurrentStateInfo(0).normalizedTime, 1.0f);
}

TEST_F(AnimatorFixture, EventsOfAFadingClipCarryItsWeight) {
  anim.Play("Run");
  anim.Advance(0.05f);
  anim.CrossFadeInFixedTime("Idle", 0.2f);
  anim.Advance(0.08f);  // crosses 0.1 s with the run at weight 0.6
  ASSERT_EQ(events.entries.size(), 1u);
  EXPECT_NEAR(events.entries[0].weight, 0.6f, 1e-4f);
}

TEST_F(AnimatorFixture, PlayAtNormalisedTimeStartsThere) {
  anim.Play("Run", 0, 0.5f);  // 0.25 s in; next footstep at 0.35 s
  EXPECT_NEAR(anim.GetCurrentStateInfo(0).normalizedTime, 0.5f, 1e-6f);
  // This reaches 0.30 s, just short of the footstep. The next step reaches 0.40 s, which is 0.8 of
  // the clip.
  anim.Advance(0.05f);
  EXPECT_EQ(events.Count("OnFootstep"), 0);
  anim.Advance(0.1f);
  EXPECT_EQ(events.Count("OnFootstep"), 1);
  EXPECT_NEAR(anim.GetCurrentStateInfo(0).normalizedTime, 0.8f, 1e-5f);
  // Keep-time play of the same state continues; a fixed offset is seconds.
  anim.Play("Run");
  EXPECT_NEAR(anim.GetCurrentStateInfo(0).normalizedTime, 0.8f, 1e-5f);
  // A fade of zero length makes Kick current at once, without an Advance. The offset of 0.125 s is
  // a quarter of its 0.5 s.
  anim.CrossFadeInFixedTime("Kick", 0.0f, -1, 0.125f);
  EXPECT_NEAR(anim.GetCurrentStateInfo(0).normalizedTime, 0.25f, 1e-6f);
}

// The clip moves along its own +z at 4 m/s, and the model's turn of 90 degrees makes that world
// +x. One frame of 0.02 s gives 0.08 m.
TEST_F(AnimatorFixture, RootMotionPerFrameInWorldSpace) {
  model.transform().SetRotation(Quaternion::Euler(0, 90, 0));  // facing +x
  anim.Play("Run");
  anim.applyRootMotion = true;
  world.Step(0.02f);
  EXPECT_TRUE(Vector3::Approximately(anim.DeltaPosition(), {0.08f, 0, 0}, 1e-5f));
  EXPECT_TRUE(Vector3::Approximately(anim.Velocity(), {4, 0, 0}, 1e-3f));
  // Together with the first step this makes 50 frames or 1 s. The clip loops on the way, and the
  // distance must carry on across the wrap.
  world.StepFrames(49, 0.02f);
  EXPECT_TRUE(Vector3::Approximately(model.transform().Position(), {4, 0, 0}, 1e-3f));

  // A receiver takes the motion over; the object stays where it is.
  TakesRootMotion& rm = model.AddComponent<TakesRootMotion>();
  // Half a second at 4 m/s gives the receiver 2 m. It was added while the clip was playing, so
  // receivers must be noticed after the Animator has started.
  world.StepFrames(25, 0.02f);
  EXPECT_TRUE(Vector3::Approximately(rm.taken, {2, 0, 0}, 1e-3f));
  EXPECT_TRUE(Vector3::Approximately(model.transform().Position(), {4, 0, 0}, 1e-3f));
}

// With velocity 2t the distance covered is t squared: 0.25 m by 0.5 s and 1 m by the end, so the
// second step adds 0.75 m. Taking the velocity at the end of the first step for the whole of it
// would give 0.5 m instead.
TEST_F(AnimatorFixture, KeyedRootVelocityIntegratesExactlyAndStopsAtTheEnd) {
  anim.Play("Dash");  // velocity rises from 0 to 2 m/s over 1 s: 1 m in all
  anim.Advance(0.5f);
  EXPECT_NEAR(anim.DeltaPosition().z, 0.25f, 1e-5f);
  anim.Advance(0.5f);
  EXPECT_NEAR(anim.DeltaPosition().z, 0.75f, 1e-5f);
  anim.Advance(0.5f);  // past the end of a one-shot: no more motion
  EXPECT_NEAR(anim.DeltaPosition().z, 0.0f, 1e-6f);
}

// Each damped call moves the value closer to the target without reaching or passing it, which the
// strict bounds check over the first 0.1 s.
TEST_F(AnimatorFixture, DampedFloatApproachesSmoothlyAndUndampedIsImmediate) {
  const float dt = 1.0f / 60.0f;
  float last = 0.0f;
  for (int i = 0; i < 6; ++i) {
    anim.SetFloat("Speed", 10.0f, 0.15f, dt);
    const float v = anim.GetFloat("Speed");
    EXPECT_GT(v, last);
    EXPECT_LT(v, 10.0f);
    last = v;
  }
  // Another 2 s of calls is many times the 0.15 s damping time, so the value has all but settled.
  for (int i = 0; i < 120; ++i) anim.SetFloat("Speed", 10.0f, 0.15f, dt);
  EXPECT_NEAR(anim.GetFloat("Speed"), 10.0f, 0.01f);
  anim.SetFloat("Speed", 2.0f);
  EXPECT_FLOAT_EQ(anim.GetFloat("Speed"), 2.0f);

  // An unknown parameter is no error. Two writes to the same name leave one warning, which keeps a
  // call made every frame from flooding the log.
  anim.SetFloat("Nope", 1.0f);
  anim.SetFloat("Nope", 2.0f);
  EXPECT_EQ(world.log().Count(LogLevel::Warning), 1u);
  EXPECT_TRUE(world.log().Contains(LogLevel::Warning, "\"Nope\""));
}

// The transition from Run has duration 0, so Kick is already current after one Advance. The
// trigger then reads false, so it cannot set off a second transition.
TEST_F(AnimatorFixture, TriggerTransitionFiresOnceAndIsConsumed) {
  anim.Play("Run");
  anim.Advance(0.05f);
  anim.SetTrigger("Go");
  anim.Advance(0.05f);
  EXPECT_TRUE(anim.GetCurrentStateInfo(0).IsName("Kick"));
  EXPECT_FALSE(anim.GetBool("Go"));
}

// Idle has no track for the arm, so its base pose is the rest pose and the upper layers can be
// read off directly. Wave turns the arm by 90 degrees at weight 0.5, hence 45.
TEST_F(AnimatorFixture, UpperLayersOverrideMaskedBonesAndAddOnTop) {
  anim.Play("Wave", 1);
  anim.Advance(0.01f);
  // Half weight, masked to the arm: the arm goes halfway, the leg is left alone.
  EXPECT_LT(Angle(arm.transform().LocalRotation(), Quaternion::Euler(0, 0, 45)), 0.05f);
  // Wave also has a track that turns the leg by 90 degrees, and only the mask keeps it out.
  EXPECT_LT(Angle(LegRotation(), Quaternion::Identity()), 0.05f);

  // Normalised time 0.5 lands on the second key of Lean, a pitch of 20 degrees. Advancing by zero
  // applies the pose without moving time.
  anim.Play("Lean", 2, 0.5f);
  anim.Advance(0.0f);
  // The additive turn is multiplied on the right, on top of what the lower layers produced. The
  // order matters, because rotations about different axes do not commute.
  const Quaternion expected = Quaternion::Euler(0, 0, 45) * Quaternion::Euler(20, 0, 0);
  EXPECT_LT(Angle(arm.transform().LocalRotation(), expected), 0.1f);
  // With both upper layers at zero the arm must return to rest, so no offset from earlier frames
  // may remain in the bone.
  anim.SetLayerWeight(1, 0.0f);
  anim.SetLayerWeight(2, 0.0f);
  anim.Advance(0.0f);
  EXPECT_LT(Angle(arm.transform().LocalRotation(), Quaternion::Identity()), 0.05f);
}

// A missing state leaves the current one playing. Asking twice for the same name gives a single
// warning.
TEST_F(AnimatorFixture, UnknownStateWarnsOnceAndChangesNothing) {
  anim.Play("Run");
  anim.CrossFadeInFixedTime("Moonwalk", 0.1f);
  anim.CrossFadeInFixedTime("Moonwalk", 0.1f);
  EXPECT_TRUE(anim.GetCurrentStateInfo(0).IsName("Run"));
  EXPECT_EQ(world.log().Count(LogLevel::Warning), 1u);
}

// The same playback in a World that is drawn and in one that is not.
TEST(AnimatorUndrawn, PosesOnlyWhatSomethingFollowsAndKeepsStatesEventsAndRootMotion) {
  const AnimationData data = AnimationDataLoader::Parse(kTestData, "test.json");
  struct Rig {
    World world;
    GameObject& model = world.CreateObject("model");
    GameObject& leg = world.CreateObject("LegL", &model.transform());
    GameObject& arm = world.CreateObject("ArmL", &world.CreateObject("Spine", &model.transform()).transform());
    GameObject& hand = world.CreateObject("Hand", &arm.transform());
    Animator* anim = nullptr;
    EventLog* events = nullptr;
    explicit Rig(bool drawn, const AnimationData& data) : world(WorldSettings{.drawn = drawn}) {
      // The offset puts the hand away from the arm's pivot, so its position shows whether the arm
      // was really turned.
      hand.transform().SetLocalPosition({0, -0.5f, 0});
      anim = &model.AddComponent<Animator>(data.controllers.at("Test"));
      events = &model.AddComponent<EventLog>();
    }
  };
  Rig drawn(true, data), undrawn(false, data);
  // Following the hand requires its ancestors to be posed as well, here Spine and ArmL. LegL is on
  // another branch and is not needed.
  undrawn.anim->KeepPosed(undrawn.hand.transform());
  for (Rig* r : {&drawn, &undrawn}) {
    r->anim->Play("Kick");
    r->world.StepFrames(20, 0.02f);  // 0.4 s: the kick's event at 0.25 s has fired
  }
  EXPECT_EQ(undrawn.events->Count("OnKick"), 1);
  EXPECT_EQ(drawn.events->Count("OnKick"), 1);
  // The arm leads to what is followed: posed alike. The leg is not drawn, so it rests.
  EXPECT_EQ(undrawn.arm.transform().LocalRotation(), drawn.arm.transform().LocalRotation());
  // Without this the comparison above would also pass if both arms had stayed at rest.
  EXPECT_GT(Quaternion::Angle(drawn.arm.transform().LocalRotation(), Quaternion::Identity()), 5.0f);
  EXPECT_TRUE(Vector3::Approximately(undrawn.hand.transform().Position(), drawn.hand.transform().Position(), 1e-6f));
  EXPECT_GT(Quaternion::Angle(drawn.leg.transform().LocalRotation(), Quaternion::Identity()), 5.0f);
  EXPECT_EQ(undrawn.leg.transform().LocalRotation(), Quaternion::Identity());

  // Half a second of Run moves the model by root motion and crosses footsteps. Neither may depend
  // on which bones are posed, so both worlds must agree exactly.
  for (Rig* r : {&drawn, &undrawn}) {
    r->anim->Play("Run");
    r->anim->applyRootMotion = true;
    r->world.StepFrames(25, 0.02f);
  }
  EXPECT_TRUE(undrawn.anim->GetCurrentStateInfo(0).IsName("Run"));
  EXPECT_EQ(undrawn.model.transform().Position(), drawn.model.transform().Position());
  EXPECT_EQ(undrawn.events->Count("OnFootstep"), drawn.events->Count("OnFootstep"));
  // Rules out that the two counts are equal merely because both are zero.
  EXPECT_GT(drawn.events->Count("OnFootstep"), 0);
}

// Each document is kept tiny so that the planted fault is the one reported. The message gives the
// full path to the key, with array positions in brackets.
TEST(AnimationDataLoader, FaultsNameTheFileAndTheKey) {
  struct Case {
    const char* json;
    const char* message;
  };
  // Similar faults can have different messages. A state with only "loop" is asked for its length,
  // while an empty state is told that it needs a clip. The last number is too large for a double
  // and counts as invalid JSON.
  const Case cases[] = {
      {R"({"controllers": {"C": {"layers": [{"name": "B", "states": {"S": {"loop": true}}}]}}})",
       R"(f.json: key "controllers.C.layers[0].states.S.length" is missing)"},
      {R"({"controllers": {"C": {"layers": [{"name": "B", "states": {"S": {"length": -1}}}]}}})",
       R"(f.json: key "controllers.C.layers[0].states.S.length" must be between 0 and 600)"},
      {R"({"rigs": {"R": {"bones": [{"name": "Hips"}]}},
          "controllers": {"C": {"rig": "R", "layers": [{"name": "B", "states": {"S": {"length": 1, "rotations": {"Tail": [[0, 1, 2, 3]]}}}}]}}})",
       R"(f.json: key "controllers.C.layers[0].states.S.rotations.Tail" names no bone of rig "R")"},
      {R"({"controllers": {"C": {"layers": [{"name": "B", "states": {"S": {"length": 1, "lenght": 2}}}]}}})",
       R"(f.json: key "controllers.C.layers[0].states.S.lenght" is not a known key here)"},
      {R"({"controllers": {"C": {"layers": [{"name": "B", "states": {"S": {"length": 1, "transitions": [{"to": "T", "exitTime": 1}]}}}]}}})",
       R"(f.json: key "controllers.C.layers[0].states.S.transitions[0].to" names no state of this layer ("T"))"},
      {R"({"controllers": {"C": {"layers": [{"name": "B", "states": {"S": {"length": 1, "loop": true, "events": [{"time": 1, "function": "F"}]}}}]}}})",
       R"(f.json: key "controllers.C.layers[0].states.S.events[0].time" must be below the length of a looping clip)"},
      {R"({"controllers": {"C": {"layers": [{"name": "B", "states": {"S": {"length": 1, "rotations": {"A": [[0.5, 0, 0, 0], [0.2, 0, 0, 0]]}}}}]}}})",
       R"(f.json: key "controllers.C.layers[0].states.S.rotations.A[1]" must come after the key before it)"},
      {R"({"controllers": {"C": {"parameters": {"X": "float"}, "layers": [{"name": "B", "states": {"S": {"length": 1, "transitions": [{"to": "S", "when": {"Y": true}}]}}}]}}})",
       R"(f.json: key "controllers.C.layers[0].states.S.transitions[0].when.Y" names no parameter of the controller)"},
      {R"({"controllers": {"C": {"layers": [{"name": "B", "states": {"S": {"mirror": "Nothing"}}}]}}})",
       R"(f.json: key "controllers.C.layers[0].states.S.mirror" names no clip that can be mirrored ("Nothing"))"},
      {R"({"controllers": {"C": {"celebrations": ["Dance"], "layers": [{"name": "B", "states": {}}]}}})",
       R"(f.json: key "controllers.C.celebrations[0]" names no state ("Dance"))"},
      {R"({"controllers": {"C": {"layers": [{"name": "B", "states": {"S": {}}}]}}})",
       R"(f.json: key "controllers.C.layers[0].states.S" needs a clip)"},
      {R"({"controllers": [1, 2]})", R"(f.json: key "controllers" must be an object)"},
      {R"({"controllers": {"C": {"layers": [{"name": "B", "states": {"S": {"length": 1}, "S": {"length": 2}}}]}}})",
       R"(f.json: key "controllers.C.layers[0].states.S" appears twice in its object)"},
      {R"({"controllers": {)", "f.json: not valid JSON at byte"},
      {R"({"controllers": 1e309})", "f.json: not valid JSON"},
  };
  for (const Case& c : cases) {
    try {
      AnimationDataLoader::Parse(c.json, "f.json");
      // Reached only if the parser threw nothing, which would otherwise pass unnoticed.
      ADD_FAILURE() << "accepted: " << c.json;
    } catch (const std::runtime_error& e) {
      // A search and not an exact match, since some of the expected texts are only the beginning
      // of the message.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// WaveL gives no length or keys of its own; everything it plays comes from WaveR. The track of
// ArmR must end up on ArmL, and ArmR itself must have none.
TEST(AnimationDataLoader, MirrorSwapsSidesAndReflectsMotion) {
  const AnimationData data = AnimationDataLoader::Parse(R"({
    "rigs": {"R": {"bones": [{"name": "ArmL"}, {"name": "ArmR"}, {"name": "Spine"}]}},
    "controllers": {"C": {"rig": "R", "layers": [{"name": "B", "states": {
      "WaveR": {"length": 1, "rootMotion": [1, 0, 2],
                "rotations": {"ArmR": [[0, 10, 20, 30]], "Spine": [[0, 0, 15, 0]]},
                "positions": {"ArmR": [[0, 0.5, 0, 0]]}},
      "WaveL": {"mirror": "WaveR"}}}]}}})",
                                                        "f.json");
  const AnimatorController& c = *data.controllers.at("C");
  const AnimationClip* left = c.FindClip("WaveL");
  ASSERT_NE(left, nullptr);
  const BoneTrack* arm = left->FindTrack(c.FindBone("ArmL"));
  ASSERT_NE(arm, nullptr);
  EXPECT_EQ(left->FindTrack(c.FindBone("ArmR")), nullptr);
  // Reflecting through x = 0 keeps pitch and turns yaw and roll the other way.
  EXPECT_LT(Quaternion::Angle(left->SampleRotation(*arm, 0), Quaternion::Euler(10, -20, -30)), 0.05f);
  // Positions and root velocity change sign in x only, so the sideways part flips and the forward
  // part stays.
  EXPECT_TRUE(Vector3::Approximately(left->SamplePosition(*arm, 0), {-0.5f, 0, 0}));
  EXPECT_TRUE(Vector3::Approximately(left->RootVelocityAt(0), {-1, 0, 2}));
  // Spine has no left or right partner, so its track stays on the same bone and is only reflected:
  // a yaw of 15 becomes -15.
  const BoneTrack* spine = left->FindTrack(c.FindBone("Spine"));
  EXPECT_LT(Quaternion::Angle(left->SampleRotation(*spine, 0), Quaternion::Euler(0, -15, 0)), 0.05f);
}

// On a line the value is shared between the two nearest thresholds: 6 is halfway from 4 to 8, so
// each gets 0.5. Values outside the range stay at the end motion and are not extrapolated.
TEST(BlendTree, OneAndTwoDimensionalWeights) {
  BlendTree line;
  line.motions.resize(3);
  line.motions[0].threshold = 0;
  line.motions[1].threshold = 4;
  line.motions[2].threshold = 8;
  std::vector<float> w;
  line.Weights(6, 0, w);
  EXPECT_EQ(w, (std::vector<float>{0, 0.5f, 0.5f}));
  // The same vector is passed again, and the exact comparison shows that old weights are replaced
  // and not appended to.
  line.Weights(-3, 0, w);
  EXPECT_EQ(w, (std::vector<float>{1, 0, 0}));
  line.Weights(20, 0, w);
  EXPECT_EQ(w, (std::vector<float>{0, 0, 1}));

  BlendTree plane;
  plane.type = BlendTree::Type::Freeform2D;
  plane.motions.resize(5);
  const Vector2 points[] = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (int i = 0; i < 5; ++i) plane.motions[i].position = points[i];
  // Exactly on a motion's point, that motion takes the full weight. Halfway to the origin, the two
  // motions share it equally.
  plane.Weights(1, 0, w);
  EXPECT_NEAR(w[1], 1.0f, 1e-5f);
  plane.Weights(0.5f, 0, w);
  EXPECT_NEAR(w[0] + w[1], 1.0f, 1e-5f);
  EXPECT_NEAR(w[0], 0.5f, 1e-5f);
  float sum = 0;
  // A point between several motions has no simple exact answer, so only the rules are checked: no
  // negative weight, a sum of 1, and more for the motion at (0, -1) than for the opposite one.
  plane.Weights(0.3f, -0.6f, w);
  for (float v : w) {
    EXPECT_GE(v, 0.0f);
    sum += v;
  }
  EXPECT_NEAR(sum, 1.0f, 1e-5f);
  EXPECT_GT(w[4], w[3]);
}

}  // namespace
}  // namespace soccer
