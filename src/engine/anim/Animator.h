#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationEventReceiver.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace soccer {

// What a layer is playing, for the game and the renderer.
struct AnimatorStateInfo {
  std::string_view name;       // empty: nothing
  float normalizedTime = 0.0f;  // whole part = loops completed; ≥ 1 = a one-shot has ended
  float length = 0.0f;          // seconds at speed 1
  bool loop = false;
  float speed = 1.0f;

  bool IsName(std::string_view stateName) const { return !name.empty() && name == stateName; }
  bool Valid() const { return !name.empty(); }
};

// Plays a controller's states on the named child objects (bones) of its
// object. Each frame it advances every layer's states and cross-fades,
// blends their keyed poses into local bone rotations and positions, works
// out the root motion, and calls the events crossed on the components of
// its own object. A pose is nothing but the bones' transforms, so the
// renderer just draws the children.
//
// Cross-fades: the newest state fades in linearly over the given seconds
// while the ones it replaces fade out in proportion, so a fade interrupted
// by another stays continuous. Cross-fading to the looping state that is
// already playing alone keeps it going rather than restarting it (a tap that
// asks for the running cycle again must not hitch it).
//
// In a World nothing draws, states, root motion and events run as ever but
// only the bones something follows (KeepPosed) and those above them are
// posed; the others keep their rest pose.
class Animator : public Component {
 public:
  // "Keep the current time if this state is already playing, else start at 0".
  static constexpr float kKeepTime = -Mathf::Infinity;

  Animator() = default;
  explicit Animator(std::shared_ptr<const AnimatorController> controller);

  void SetController(std::shared_ptr<const AnimatorController> controller);
  const AnimatorController* controller() const { return controller_.get(); }

  float speed = 1.0f;           // playback rate of every layer
  bool applyRootMotion = false;  // move this object by the root motion (unless a receiver takes it)
  bool fireEvents = true;

  // --- playback; layer -1 means the first layer that has the state ---
  void Play(std::string_view state, int layer = -1, float normalizedTime = kKeepTime);
  // Fade over a fraction of the current state's length.
  void CrossFade(std::string_view state, float normalizedDuration, int layer = -1,
                 float normalizedTime = kKeepTime);
  // Fade over fixed seconds; the new state starts fixedTimeOffset seconds in.
  void CrossFadeInFixedTime(std::string_view state, float fixedDuration, int layer = -1,
                            float fixedTimeOffset = 0.0f);
  bool HasState(int layer, std::string_view state) const;

  AnimatorStateInfo GetCurrentStateInfo(int layer) const;
  // The state being faded in; invalid when no fade is under way.
  AnimatorStateInfo GetNextStateInfo(int layer) const;
  bool IsInTransition(int layer) const;
  // Weight of the next state in its fade, 0 … 1 (0 when not in transition).
  float GetNextStateWeight(int layer) const;

  int LayerCount() const { return static_cast<int>(layers_.size()); }
  int GetLayerIndex(std::string_view layerName) const;
  float GetLayerWeight(int layer) const;
  void SetLayerWeight(int layer, float weight);

  // --- parameters; unknown names log one warning each and are ignored ---
  void SetFloat(std::string_view name, float value);
  // Moves toward value with a critically damped spring of dampTime seconds.
  void SetFloat(std::string_view name, float value, float dampTime, float deltaTime);
  float GetFloat(std::string_view name) const;
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);

  // Root displacement of the last evaluated frame, in world space.
  Vector3 DeltaPosition() const { return deltaPosition_; }
  // DeltaPosition over the last frame's length.
  Vector3 Velocity() const { return velocity_; }

  // Evaluates one frame of dt seconds (Update calls it with the frame time).
  void Advance(float dt);
  // Finds the bones again (after the rig's children changed).
  void Rebind();
  // The bound child object of a controller bone, or null.
  GameObject* Bone(int bone) const;
  // Keeps `follower` (a bone, or an object under one) and the bones above it
  // posed in a World nothing draws, for game code that reads where it is.
  void KeepPosed(const Transform& follower);

 protected:
  void Update() override;

 private:
  struct Instance {
    int state = -1;
    float time = 0.0f;        // normalised, unwrapped
    float weight = 0.0f;       // share of the layer's pose
    float fadeFrom = 0.0f;     // weight when the current fade began
  };
  struct LayerRuntime {
    std::vector<Instance> playing;  // oldest first; the last one is the newest
    bool fading = false;
    float fadeElapsed = 0.0f;
    float fadeDuration = 0.0f;
    float weight = 1.0f;
  };
  struct PendingEvent {
    const ClipEvent* event;
    const AnimatorState* state;
    const AnimationClip* clip;
    int layer;
    float weight;
  };

  int ResolveLayer(std::string_view state, int layer) const;
  void StartState(int layer, int state, float normalizedTime, float fadeSeconds);
  float StateLength(const AnimatorState& state, std::vector<float>& weights) const;
  void AdvanceLayer(int layer, float step);
  void CheckTransitions(int layer, float previousTime);
  bool ConditionsHold(const AnimatorTransition& transition) const;
  void EvaluatePose();
  void ApplyPose();
  void ApplyRootMotion(const Vector3& localDisplacement, float dt);
  void DispatchEvents();
  int Parameter(std::string_view name, bool warn) const;
  void WarnOnce(const std::string& text) const;
  AnimatorStateInfo Info(int layer, const Instance& instance) const;

  std::shared_ptr<const AnimatorController> controller_;
  std::vector<LayerRuntime> layers_;
  std::vector<float> parameters_;
  std::vector<float> parameterVelocity_;  // for damped floats

  bool bound_ = false;
  std::vector<ObjectId> boneIds_;  // 0 = not found
  std::vector<ObjectId> keptPosed_;  // KeepPosed's objects
  std::vector<char> posed_;          // per bone: evaluated and applied each frame
  bool posesAny_ = false;
  std::vector<Quaternion> restRotation_;
  std::vector<Vector3> restPosition_;

  // Per-frame scratch, sized once at bind.
  std::vector<Quaternion> poseRotation_;
  std::vector<Vector3> posePosition_;
  struct Accum {
    float x, y, z, w;
    float weight;
    Vector3 position;
    float positionWeight;
  };
  std::vector<Accum> accum_;
  std::vector<float> blendWeights_;
  mutable std::vector<float> infoWeights_;  // scratch of the const state queries, so they allocate nothing
  std::vector<PendingEvent> events_;
  Vector3 rootLocal_;

  Vector3 deltaPosition_;
  Vector3 velocity_;
  mutable std::vector<std::string> warned_;
};

}  // namespace soccer
