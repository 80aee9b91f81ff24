/*
 * Plays a controller's states on the bones below its object. Advance moves each layer's playing
 * instances on, gathering root displacement and crossed events, then blends the pose, writes it to
 * the bones, hands out root motion and last dispatches the events. A layer's playing list runs
 * from oldest to newest, with the state being faded to at the back; Play, the cross fades and
 * transitions all add to it through StartState. Binding is lazy: SetController and KeepPosed clear
 * bound_, and the next Advance looks the bones up again.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/RootMotionReceiver.h"
#include "engine/core/World.h"

namespace soccer {

namespace {

// More overlapping fades than this add nothing visible; the oldest goes.
constexpr size_t kMaxInstancesPerLayer = 4;

// Searches depth first, testing a child before its own children, so among duplicate names the
// first in that order wins. The root itself is not tested.
Transform* FindDescendant(const Transform& root, std::string_view name) {
  for (Transform* child : root.Children()) {
    if (child->gameObject().Name() == name) return child;
    if (Transform* found = FindDescendant(*child, name)) return found;
  }
  return nullptr;
}

}  // namespace

Animator::Animator(std::shared_ptr<const AnimatorController> controller) {
  SetController(std::move(controller));
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  controller_ = std::move(controller);
  layers_.clear();
  parameters_.clear();
  parameterVelocity_.clear();
  bound_ = false;
  if (!controller_) return;
  for (const AnimatorLayer& layer : controller_->layers) {
    LayerRuntime runtime;
    runtime.weight = layer.defaultWeight;
    // The default state starts at time zero with full weight and no fade. A layer without one
    // stays empty and adds nothing until a state is played on it.
    if (layer.defaultState >= 0) runtime.playing.push_back({layer.defaultState, 0.0f, 1.0f, 1.0f});
    layers_.push_back(std::move(runtime));
  }
  for (const AnimatorParameter& p : controller_->parameters) parameters_.push_back(p.defaultValue);
  parameterVelocity_.assign(parameters_.size(), 0.0f);
}

// --- binding ---

void Animator::Rebind() {
  bound_ = true;
  if (!controller_) return;
  const size_t n = controller_->bones.size();
  std::vector<ObjectId> oldIds = std::move(boneIds_);
  // Id 0 marks a bone that the controller names but the hierarchy lacks; Bone() and ApplyPose skip
  // it.
  boneIds_.assign(n, 0);
  restRotation_.resize(n);
  restPosition_.resize(n);
  for (size_t b = 0; b < n; ++b) {
    Transform* t = FindDescendant(transform(), controller_->bones[b]);
    if (!t) continue;
    boneIds_[b] = t->gameObject().Id();
    // A bone already bound keeps its rest pose: its transform now holds an animated one.
    if (b < oldIds.size() && oldIds[b] == boneIds_[b]) continue;
    restRotation_[b] = t->LocalRotation();
    restPosition_[b] = t->LocalPosition();
  }
  // Which bones are posed: all of them when the World is drawn, else those
  // on the way up from what KeepPosed named.
  posed_.assign(n, world().settings().drawn ? 1 : 0);
  // A follower's world transform depends on every bone above it, so the walk goes up to the
  // animator's own object and marks each bound bone it meets. A follower that no longer exists is
  // skipped.
  for (const ObjectId kept : keptPosed_) {
    const GameObject* follower = world().FindById(kept);
    for (const Transform* t = follower ? &follower->transform() : nullptr; t && t != &transform(); t = t->Parent())
      for (size_t b = 0; b < n; ++b)
        if (boneIds_[b] == t->gameObject().Id()) posed_[b] = 1;
  }
  // With nothing to pose, Advance leaves out evaluating and writing the pose but still runs time,
  // transitions, root motion and events.
  posesAny_ = std::find(posed_.begin(), posed_.end(), 1) != posed_.end();
  poseRotation_.assign(n, Quaternion::Identity());
  posePosition_.assign(n, Vector3::Zero());
  accum_.assign(n, Accum{});
}

// Stores the id rather than the pointer, so a follower destroyed later is just not found. The
// bones above it are worked out at the next Rebind, from the parents it has then.
void Animator::KeepPosed(const Transform& follower) {
  keptPosed_.push_back(follower.gameObject().Id());
  bound_ = false;
}

// Null before the first binding, for an index out of range, and for a bone that was not found or
// has been destroyed.
GameObject* Animator::Bone(int bone) const {
  if (bone < 0 || static_cast<size_t>(bone) >= boneIds_.size() || boneIds_[bone] == 0) return nullptr;
  return world().FindById(boneIds_[bone]);
}

// --- playback ---

int Animator::ResolveLayer(std::string_view state, int layer) const {
  if (!controller_) return -1;
  // A negative layer asks the controller to find the layer by state name; an explicit layer must
  // hold the state itself. A failure is -1, which the play methods turn into a warning and no
  // change.
  if (layer < 0) return controller_->LayerOfState(state);
  if (layer >= LayerCount()) return -1;
  return controller_->layers[layer].FindState(state) >= 0 ? layer : -1;
}

bool Animator::HasState(int layer, std::string_view state) const {
  return controller_ && layer >= 0 && layer < LayerCount() && controller_->layers[layer].FindState(state) >= 0;
}

float Animator::StateLength(const AnimatorState& state, std::vector<float>& weights) const {
  float length = 0.0f;
  if (state.clip) {
    length = state.clip->length;
  } else {
    const BlendTree& tree = state.blend;
    const float x = tree.parameterX >= 0 ? parameters_[tree.parameterX] : 0.0f;
    const float y = tree.parameterY >= 0 ? parameters_[tree.parameterY] : 0.0f;
    tree.Weights(x, y, weights);
    for (size_t i = 0; i < tree.motions.size(); ++i) length += weights[i] * tree.motions[i].clip->length;
  }
  // The floor keeps later divisions by the length finite for a state of zero length.
  return std::max(length, 1e-3f);
}

void Animator::StartState(int layer, int state, float normalizedTime, float fadeSeconds) {
  LayerRuntime& runtime = layers_[layer];
  const Instance fresh{state, std::max(0.0f, normalizedTime), 0.0f, 0.0f};
  // Zero, negative and NaN fades all cut straight to the new state and end any fade in progress.
  if (!(fadeSeconds > 0.0f)) {
    runtime.playing.assign(1, fresh);
    runtime.playing.back().weight = 1.0f;
    runtime.fading = false;
    return;
  }
  // Each instance fades from the weight it has now, so interrupting a fade causes no jump. If A
  // and B stand at 0.5 each when C starts, a quarter of the way through they are at 0.375 each and
  // C is at 0.25, still one in total.
  for (Instance& i : runtime.playing) i.fadeFrom = i.weight;
  runtime.playing.push_back(fresh);
  while (runtime.playing.size() > kMaxInstancesPerLayer) {
    // The dropped share goes back to the survivors in proportion. With starting weights 0.2, 0.3,
    // 0.1 and 0.4, dropping the 0.2 divides the rest by 0.8, giving 0.375, 0.125 and 0.5, which
    // again sum to one. The new instance is left out because it starts from nothing.
    const float dropped = runtime.playing.front().fadeFrom;
    runtime.playing.erase(runtime.playing.begin());
    const float rest = 1.0f - dropped;
    if (rest > 1e-6f)
      for (size_t i = 0; i + 1 < runtime.playing.size(); ++i) runtime.playing[i].fadeFrom /= rest;
  }
  runtime.fading = true;
  runtime.fadeElapsed = 0.0f;
  runtime.fadeDuration = fadeSeconds;
}

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
  const int li = ResolveLayer(state, layer);
  if (li < 0) {
    WarnOnce("Animator: no state \"" + std::string(state) + "\"" +
             (controller_ ? " in \"" + controller_->name + "\"" : std::string()));
    return;
  }
  const int si = controller_->layers[li].FindState(state);
  float t = normalizedTime;
  // kKeepTime carries on from the present position if this state is already the newest on the
  // layer, and otherwise starts at zero. StartState still replaces the whole list, so a running
  // fade ends either way.
  if (t == kKeepTime) {
    const LayerRuntime& runtime = layers_[li];
    t = !runtime.playing.empty() && runtime.playing.back().state == si ? runtime.playing.back().time : 0.0f;
  }
  StartState(li, si, t, 0.0f);
}

void Animator::CrossFade(std::string_view state, float normalizedDuration, int layer, float normalizedTime) {
  const int li = ResolveLayer(state, layer);
  if (li < 0) {
    WarnOnce("Animator: no state \"" + std::string(state) + "\"" +
             (controller_ ? " in \"" + controller_->name + "\"" : std::string()));
    return;
  }
  const AnimatorLayer& data = controller_->layers[li];
  const int si = data.FindState(state);
  const LayerRuntime& runtime = layers_[li];
  // Without an explicit time, asking again for the state already playing or being faded to does
  // nothing, so a caller may repeat the request every frame without restarting the fade.
  if (normalizedTime == kKeepTime && !runtime.playing.empty() && runtime.playing.back().state == si) return;
  // The duration is a fraction of the state being left (or of the new one when nothing plays).
  const int from = runtime.playing.empty() ? si : runtime.playing.back().state;
  std::vector<float> weights;
  // A duration of 0.25 when leaving a 1.2 s state fades for 0.3 s. The length is taken once, here,
  // so blend parameters that change during the fade do not stretch it. The state's own speed is
  // not counted.
  const float seconds = normalizedDuration * StateLength(data.states[from], weights);
  StartState(li, si, normalizedTime == kKeepTime ? 0.0f : normalizedTime, seconds);
}

void Animator::CrossFadeInFixedTime(std::string_view state, float fixedDuration, int layer,
                                    float fixedTimeOffset) {
  const int li = ResolveLayer(state, layer);
  if (li < 0) {
    WarnOnce("Animator: no state \"" + std::string(state) + "\"" +
             (controller_ ? " in \"" + controller_->name + "\"" : std::string()));
    return;
  }
  const AnimatorLayer& data = controller_->layers[li];
  const int si = data.FindState(state);
  const LayerRuntime& runtime = layers_[li];
  // Only a looping state that plays alone is left running. A state that does not loop starts
  // again, and during a fade even the state being faded to gets a fresh instance, unlike in
  // CrossFade.
  if (!runtime.fading && runtime.playing.size() == 1 && runtime.playing.back().state == si &&
      data.states[si].Loops())
    return;
  std::vector<float> weights;
  const float length = StateLength(data.states[si], weights);
  // The offset is in seconds while instances keep time as a fraction of the state: 0.3 s into a
  // 1.2 s state starts at 0.25.
  StartState(li, si, std::max(0.0f, fixedTimeOffset) / length, fixedDuration);
}

// --- state info ---

AnimatorStateInfo Animator::Info(int layer, const Instance& instance) const {
  const AnimatorState& s = controller_->layers[layer].states[instance.state];
  AnimatorStateInfo info;
  info.name = s.name;
  info.normalizedTime = instance.time;
  // Uses a scratch vector of its own, so a query leaves blendWeights_, which the frame's loops
  // read, untouched.
  info.length = StateLength(s, infoWeights_);
  info.loop = s.Loops();
  info.speed = s.speed;
  return info;
}

AnimatorStateInfo Animator::GetCurrentStateInfo(int layer) const {
  if (layer < 0 || layer >= LayerCount()) return {};
  const LayerRuntime& runtime = layers_[layer];
  if (runtime.playing.empty()) return {};
  // During a fade the current state is the one being left, second from the back; the back is what
  // GetNextStateInfo reports. A fade on an empty layer has only the new instance, so there is no
  // current state to describe.
  if (runtime.fading) {
    if (runtime.playing.size() < 2) return {};
    return Info(layer, runtime.playing[runtime.playing.size() - 2]);
  }
  return Info(layer, runtime.playing.back());
}

AnimatorStateInfo Animator::GetNextStateInfo(int layer) const {
  if (!IsInTransition(layer)) return {};
  return Info(layer, layers_[layer].playing.back());
}

bool Animator::IsInTransition(int layer) const {
  return layer >= 0 && layer < LayerCount() && layers_[layer].fading;
}

float Animator::GetNextStateWeight(int layer) const {
  return IsInTransition(layer) ? layers_[layer].playing.back().weight : 0.0f;
}

int Animator::GetLayerIndex(std::string_view layerName) const {
  return controller_ ? controller_->FindLayer(layerName) : -1;
}

float Animator::GetLayerWeight(int layer) const {
  return layer >= 0 && layer < LayerCount() ? layers_[layer].weight : 0.0f;
}

void Animator::SetLayerWeight(int layer, float weight) {
  // The base layer is always whole.
  if (layer > 0 && layer < LayerCount()) layers_[layer].weight = Mathf::Clamp01(weight);
}

// --- parameters ---

void Animator::WarnOnce(const std::string& text) const {
  // Matches on the whole text, so a wrong name used every frame is logged once while each
  // different name still gets its own warning.
  if (std::find(warned_.begin(), warned_.end(), text) != warned_.end()) return;
  warned_.push_back(text);
  world().log().Warning(text);
}

// Setters ask for the warning; getters do not, and fall back to zero or false for an unknown name.
int Animator::Parameter(std::string_view name, bool warn) const {
  const int i = controller_ ? controller_->FindParameter(name) : -1;
  if (i < 0 && warn) WarnOnce("Animator: parameter \"" + std::string(name) + "\" does not exist");
  return i;
}

void Animator::SetFloat(std::string_view name, float value) {
  const int i = Parameter(name, true);
  if (i < 0 || !std::isfinite(value)) return;
  parameters_[i] = value;
  // A direct set also drops the damping velocity, so a later damped call starts from rest instead
  // of carrying on the old movement.
  parameterVelocity_[i] = 0.0f;
}

void Animator::SetFloat(std::string_view name, float value, float dampTime, float deltaTime) {
  const int i = Parameter(name, true);
  if (i < 0 || !std::isfinite(value)) return;
  // Without a damping time the value lands at once; with one but no elapsed time it holds still,
  // as in a paused frame. The negated tests treat NaN like zero.
  if (!(dampTime > 0.0f) || !(deltaTime > 0.0f)) {
    if (!(dampTime > 0.0f)) SetFloat(name, value);
    return;
  }
  parameters_[i] = Mathf::SmoothDamp(parameters_[i], value, parameterVelocity_[i], dampTime, deltaTime);
}

float Animator::GetFloat(std::string_view name) const {
  const int i = Parameter(name, false);
  return i < 0 ? 0.0f : parameters_[i];
}

// All parameter types share one float array, so conditions and blend trees read them alike: bools
// and triggers are 1 or 0, and integers are exact up to 16777216 in magnitude.
void Animator::SetBool(std::string_view name, bool value) {
  const int i = Parameter(name, true);
  if (i >= 0) parameters_[i] = value ? 1.0f : 0.0f;
}

bool Animator::GetBool(std::string_view name) const {
  const int i = Parameter(name, false);
  return i >= 0 && parameters_[i] != 0.0f;
}

void Animator::SetInteger(std::string_view name, int value) {
  const int i = Parameter(name, true);
  if (i >= 0) parameters_[i] = static_cast<float>(value);
}

int Animator::GetInteger(std::string_view name) const {
  const int i = Parameter(name, false);
  return i < 0 ? 0 : static_cast<int>(parameters_[i]);
}

void Animator::SetTrigger(std::string_view name) { SetBool(name, true); }
void Animator::ResetTrigger(std::string_view name) { SetBool(name, false); }

// Every condition must hold. An empty list passes, so such a transition depends on its exit time
// alone.
bool Animator::ConditionsHold(const AnimatorTransition& transition) const {
  using Mode = AnimatorCondition::Mode;
  for (const AnimatorCondition& c : transition.conditions) {
    const float v = parameters_[c.parameter];
    bool ok = false;
    switch (c.mode) {
      case Mode::If: ok = v != 0.0f; break;
      case Mode::IfNot: ok = v == 0.0f; break;
      case Mode::Greater: ok = v > c.threshold; break;
      case Mode::Less: ok = v < c.threshold; break;
      case Mode::Equals: ok = v == c.threshold; break;
      case Mode::NotEqual: ok = v != c.threshold; break;
    }
    if (!ok) return false;
  }
  return true;
}

// --- the frame ---

void Animator::Update() { Advance(world().time().deltaTime); }

void Animator::Advance(float dt) {
  // Cleared before the early return, so an animator without a controller reports no movement
  // instead of the last frame's.
  deltaPosition_ = Vector3::Zero();
  velocity_ = Vector3::Zero();
  if (!controller_) return;
  if (!bound_) Rebind();
  float step = dt * speed;
  if (!(step > 0.0f)) step = 0.0f;  // also catches NaN
  events_.clear();
  rootLocal_ = Vector3::Zero();
  for (int li = 0; li < LayerCount(); ++li) AdvanceLayer(li, step);
  // The pose is written before any callback runs, so root motion receivers and event handlers see
  // the bones where this frame puts them.
  if (posesAny_) {
    EvaluatePose();
    ApplyPose();
  }
  // Takes dt and not step: the displacement already includes the playback speed, so at speed 2 the
  // reported velocity doubles as well.
  ApplyRootMotion(rootLocal_, dt);
  DispatchEvents();
}

void Animator::AdvanceLayer(int li, float step) {
  LayerRuntime& runtime = layers_[li];
  if (runtime.playing.empty()) return;
  const AnimatorLayer& data = controller_->layers[li];

  if (runtime.fading) {
    runtime.fadeElapsed += step;
    const float p = runtime.fadeDuration > 0.0f ? Mathf::Clamp01(runtime.fadeElapsed / runtime.fadeDuration) : 1.0f;
    for (size_t i = 0; i + 1 < runtime.playing.size(); ++i)
      runtime.playing[i].weight = runtime.playing[i].fadeFrom * (1.0f - p);
    runtime.playing.back().weight = p;
  }

  // Saved before the loop moves the time on, so CheckTransitions can tell whether this step
  // crossed an exit time.
  const float previousTop = runtime.playing.back().time;
  // A layer at zero weight fires no events but keeps advancing, so its states are at the right
  // time when the weight returns. The base layer counts whatever its weight.
  const bool layerAudible = li == 0 || runtime.weight > 0.0f;
  for (Instance& inst : runtime.playing) {
    const AnimatorState& s = data.states[inst.state];
    const float length = StateLength(s, blendWeights_);
    const float from = inst.time;
    // In a 0.6 s state at speed 1.5, a step of 0.02 s adds 0.05. The time is not wrapped, so its
    // whole part counts the passes made. All clips of a blend tree share this fraction, which
    // keeps clips of different lengths in step.
    inst.time += step * s.speed / length;
    auto visit = [&](const AnimationClip& clip, float share) {
      const float w = inst.weight * share;
      // The shared fraction becomes each clip's own seconds: 0.5 to 0.6 is 0.40 to 0.48 s in a 0.8
      // s clip. On later passes both ends lie beyond the clip's length.
      const float a = from * clip.length, b = inst.time * clip.length;
      if (li == 0) rootLocal_ += clip.RootDisplacement(a, b) * w;
      if (fireEvents && layerAudible && w > 0.0f)
        clip.ForEachCrossedEvent(a, b, [&](const ClipEvent& e) { events_.push_back({&e, &s, &clip, li, w}); });
    };
    if (s.clip) {
      visit(*s.clip, 1.0f);
    } else {
      for (size_t m = 0; m < s.blend.motions.size(); ++m)
        if (blendWeights_[m] > 0.0f) visit(*s.blend.motions[m].clip, blendWeights_[m]);
    }
  }

  // Older instances have reached zero weight and can go. This comes before CheckTransitions, which
  // ignores a fading layer, so a transition can start on the very frame the fade ends.
  if (runtime.fading && runtime.playing.back().weight >= 1.0f) {
    runtime.playing.erase(runtime.playing.begin(), runtime.playing.end() - 1);
    runtime.fading = false;
  }
  CheckTransitions(li, previousTop);
}

void Animator::CheckTransitions(int li, float previousTime) {
  LayerRuntime& runtime = layers_[li];
  if (runtime.fading || runtime.playing.empty()) return;
  const AnimatorLayer& data = controller_->layers[li];
  const Instance& top = runtime.playing.back();
  const AnimatorState& s = data.states[top.state];
  // Transitions are tried in list order and the first that passes is taken, so earlier ones have
  // priority.
  for (const AnimatorTransition& t : s.transitions) {
    if (t.exitTime >= 0.0f) {
      // In a loop the exit time comes round on each pass. With exitTime 0.9, moving from 1.85 to
      // 1.95 takes the floor from 0 to 1 and counts; moving on to 2.05 does not, so the conditions
      // must hold on the crossing frame. Without a loop it stays reached, and the conditions may
      // come true later.
      const bool reached = s.Loops() ? std::floor(top.time - t.exitTime) > std::floor(previousTime - t.exitTime)
                                     : top.time >= t.exitTime;
      if (!reached) continue;
    }
    if (!ConditionsHold(t)) continue;
    // Only the transition taken uses up its triggers, so a trigger set early waits for the exit
    // time. Parameters are shared and layers run in order, so a lower layer can consume a trigger
    // before a higher one looks at it.
    for (const AnimatorCondition& c : t.conditions)
      if (controller_->parameters[c.parameter].type == AnimatorParameterType::Trigger) parameters_[c.parameter] = 0.0f;
    // StartState changes the playing list, which can leave `top` dangling, so the method must
    // return without touching it again.
    StartState(li, t.target, 0.0f, t.duration);
    return;
  }
}

namespace {

// Adds one weighted rotation to a running sum. q and -q are the same rotation, so a sample facing
// away from the sum is negated first; otherwise equal shares of the two would cancel to zero. The
// first sample sets the side. The sum is not of unit length, so callers normalize it.
void AddRotation(float& x, float& y, float& z, float& w, float& total, const Quaternion& q, float weight) {
  const float dot = x * q.x + y * q.y + z * q.z + w * q.w;
  const float s = (total > 0.0f && dot < 0.0f) ? -weight : weight;
  x += q.x * s;
  y += q.y * s;
  z += q.z * s;
  w += q.w * s;
  total += weight;
}

}  // namespace

void Animator::EvaluatePose() {
  const size_t n = boneIds_.size();
  for (size_t b = 0; b < n; ++b) {
    // Each frame starts again from the rest pose, so additive offsets do not pile up from one
    // frame to the next.
    poseRotation_[b] = restRotation_[b];
    posePosition_[b] = restPosition_[b];
  }
  for (int li = 0; li < LayerCount(); ++li) {
    const LayerRuntime& runtime = layers_[li];
    const AnimatorLayer& data = controller_->layers[li];
    if (runtime.playing.empty() || (li > 0 && runtime.weight <= 0.0f)) continue;
    const bool additive = li > 0 && data.blending == LayerBlending::Additive;
    std::fill(accum_.begin(), accum_.end(), Accum{});

    for (const Instance& inst : runtime.playing) {
      if (inst.weight <= 0.0f) continue;
      const AnimatorState& s = data.states[inst.state];
      // Called for the blend weights it fills in; the length is not needed here.
      StateLength(s, blendWeights_);
      auto visit = [&](const AnimationClip& clip, float share) {
        const float w = inst.weight * share;
        const float t = clip.LocalTime(inst.time * clip.length);
        for (const BoneTrack& track : clip.tracks) {
          const size_t b = static_cast<size_t>(track.bone);
          if (b >= n || !posed_[b] || !data.Affects(track.bone)) continue;
          Accum& a = accum_[b];
          if (!track.rotations.empty()) {
            Quaternion q = clip.SampleRotation(track, t);
            // Keys are offsets from the rest pose, so a normal layer puts rest in front. An
            // additive layer takes the change since the clip's own start, so a clip at its first
            // key adds nothing, and rest is left out because the pose below already has it.
            q = additive ? q * Quaternion::Inverse(clip.SampleRotation(track, 0.0f)) : restRotation_[b] * q;
            AddRotation(a.x, a.y, a.z, a.w, a.weight, q, w);
          }
          if (!track.positions.empty()) {
            const Vector3 p = clip.SamplePosition(track, t);
            a.position += (additive ? p - clip.SamplePosition(track, 0.0f) : restPosition_[b] + p) * w;
            a.positionWeight += w;
          }
        }
      };
      if (s.clip) {
        visit(*s.clip, 1.0f);
      } else {
        for (size_t m = 0; m < s.blend.motions.size(); ++m)
          if (blendWeights_[m] > 0.0f) visit(*s.blend.motions[m].clip, blendWeights_[m]);
      }
    }

    for (size_t b = 0; b < n; ++b) {
      if (!posed_[b]) continue;
      Accum& a = accum_[b];
      if (li == 0) {
        // What the playing clips do not key (or the part of a fade from nothing) stays at rest.
        if (a.weight < 1.0f) AddRotation(a.x, a.y, a.z, a.w, a.weight, restRotation_[b], 1.0f - a.weight);
        poseRotation_[b] = Quaternion{a.x, a.y, a.z, a.w}.Normalized();
        // Positions carry a weight of their own, since a track may key rotation alone. Keyed at
        // 0.25, the bone gets a quarter of the keyed position and three quarters of rest.
        if (a.positionWeight < 1.0f)
          posePosition_[b] = a.position + restPosition_[b] * (1.0f - a.positionWeight);
        else
          posePosition_[b] = a.position / a.positionWeight;
      } else if (!additive) {
        // A bone this layer does not key keeps the pose from below. The pull also scales with how
        // much of the bone is keyed: layer weight 0.5 with a clip faded in to 0.4 moves it 0.2 of
        // the way.
        if (a.weight > 0.0f) {
          const Quaternion layered = Quaternion{a.x, a.y, a.z, a.w}.Normalized();
          poseRotation_[b] = Quaternion::Slerp(poseRotation_[b], layered, runtime.weight * std::min(1.0f, a.weight));
        }
        if (a.positionWeight > 0.0f)
          posePosition_[b] = Vector3::Lerp(posePosition_[b], a.position / a.positionWeight,
                                           runtime.weight * std::min(1.0f, a.positionWeight));
      } else {
        if (a.weight > 0.0f) {
          // The unkeyed share is filled with no rotation; normalizing alone would give a clip that
          // is barely faded in its full turn.
          if (a.weight < 1.0f) AddRotation(a.x, a.y, a.z, a.w, a.weight, Quaternion::Identity(), 1.0f - a.weight);
          const Quaternion delta = Quaternion{a.x, a.y, a.z, a.w}.Normalized();
          poseRotation_[b] = poseRotation_[b] * Quaternion::Slerp(Quaternion::Identity(), delta, runtime.weight);
        }
        // The sum is already scaled by the fade weights, and a missing share means no offset, so
        // it needs no filling up.
        if (a.positionWeight > 0.0f) posePosition_[b] += a.position * runtime.weight;
      }
    }
  }
}

void Animator::ApplyPose() {
  for (size_t b = 0; b < boneIds_.size(); ++b) {
    if (boneIds_[b] == 0 || !posed_[b]) continue;
    GameObject* bone = world().FindById(boneIds_[b]);
    if (!bone) {
      boneIds_[b] = 0;  // destroyed: stop posing it
      continue;
    }
    Transform& t = bone->transform();
    // Compared with the live transform, so a still bone is not rewritten, while one that other
    // code has moved is put back.
    if (t.LocalRotation() != poseRotation_[b]) t.SetLocalRotation(poseRotation_[b]);
    if (t.LocalPosition() != posePosition_[b]) t.SetLocalPosition(posePosition_[b]);
  }
}

void Animator::ApplyRootMotion(const Vector3& localDisplacement, float dt) {
  // Turns the displacement from the object's axes to world axes. Both fields are set before the
  // receivers run, so OnAnimatorMove can read them.
  deltaPosition_ = transform().Rotation() * localDisplacement;
  velocity_ = dt > 0.0f ? deltaPosition_ / dt : Vector3::Zero();
  bool taken = false;
  const auto& components = gameObject().Components();
  // Most objects have no receiver; the remembered answer says so cheaply.
  const bool receivers = gameObject().GetComponent<RootMotionReceiver>() != nullptr;
  // Every enabled receiver is called, even when the displacement is zero. One is enough to take
  // over the movement, and the animator then leaves the position alone whatever applyRootMotion
  // says.
  for (size_t i = 0; receivers && i < components.size(); ++i) {
    Component* c = components[i].get();
    if (!c->IsActiveAndEnabled()) continue;
    if (auto* receiver = dynamic_cast<RootMotionReceiver*>(c)) {
      receiver->OnAnimatorMove(*this);
      taken = true;
    }
  }
  if (!taken && applyRootMotion && deltaPosition_ != Vector3::Zero())
    transform().SetPosition(transform().Position() + deltaPosition_);
}

void Animator::DispatchEvents() {
  if (events_.empty()) return;
  // Handlers may play states or swap the controller; keep the data they point into alive.
  const std::shared_ptr<const AnimatorController> keep = controller_;
  std::vector<PendingEvent> pending;
  // The list is moved out first, so a handler that leads back into Advance, which clears and
  // refills events_, cannot disturb this loop.
  pending.swap(events_);
  for (const PendingEvent& p : pending) {
    AnimationEvent e;
    // The event's text members are views into controller data held by `keep`, so a handler that
    // needs the text after the call must copy it.
    e.function = p.event->function;
    e.floatParameter = p.event->floatParameter;
    e.intParameter = p.event->intParameter;
    e.stringParameter = p.event->stringParameter;
    e.time = p.event->time;
    e.stateName = p.state->name;
    e.clipName = p.clip->name;
    e.layer = p.layer;
    e.weight = p.weight;
    bool handled = false;
    const auto& components = gameObject().Components();
    // Indexed, with the size read afresh each time, because a handler may add components and that
    // could invalidate iterators.
    for (size_t i = 0; i < components.size(); ++i) {
      Component* c = components[i].get();
      if (!c->IsActiveAndEnabled()) continue;
      bool here = false;
      if (auto* receiver = dynamic_cast<AnimationEventReceiver*>(c)) {
        for (const AnimationEventHandler& h : receiver->AnimationEventHandlers())
          if (h.name == e.function) {
            h.call(*c, e);
            here = true;
            break;
          }
      }
      // The NamedMethod table is tried only when no handler matched, so a component answers an
      // event at most once, while the other enabled components still get their turn.
      if (!here)
        if (const NamedMethod* m = FindNamedMethod(c->Methods(), e.function)) {
          m->call(*c);
          here = true;
        }
      handled = handled || here;
    }
    // Disabled components were passed over, so an event whose only receiver is disabled is
    // reported here too.
    if (!handled)
      WarnOnce("Animator: no receiver for animation event \"" + std::string(e.function) + "\" of state \"" +
               std::string(e.stateName) + "\"");
  }
  pending.clear();
  if (events_.empty()) events_.swap(pending);  // keep the buffer's capacity
}

}  // namespace soccer
