/*
 * Turns blend parameters into one weight per motion and resolves names to indices. Each lookup is
 * a linear scan that returns the first match, so with duplicate names the earlier entry wins, and
 * a miss gives -1 or null. LayerOfState builds on FindState and so prefers the lowest layer.
 * Nothing is cached and only the caller's weight vector is written.
 */
#include "engine/anim/AnimatorController.h"

#include <algorithm>

namespace soccer {

void BlendTree::Weights(float x, float y, std::vector<float>& out) const {
  const size_t n = motions.size();
  out.assign(n, 0.0f);
  if (n == 0) return;
  if (n == 1) {
    out[0] = 1.0f;
    return;
  }
  if (type == Type::Simple1D) {
    if (x <= motions.front().threshold) {
      out.front() = 1.0f;
      return;
    }
    if (x >= motions.back().threshold) {
      out.back() = 1.0f;
      return;
    }
    // Relies on ascending thresholds: the first one above x closes the segment. With thresholds 0,
    // 2, 6 and x = 3, u = 1/4, giving weights 0, 0.75, 0.25.
    for (size_t i = 0; i + 1 < n; ++i) {
      const float a = motions[i].threshold, b = motions[i + 1].threshold;
      if (x < b) {
        const float u = b > a ? (x - a) / (b - a) : 1.0f;
        out[i] = 1.0f - u;
        out[i + 1] = u;
        return;
      }
    }
    return;
  }
  // Gradient bands: each point's influence falls linearly toward every other
  // point; the smallest of those falls is its weight.
  const Vector2 p{x, y};
  float total = 0.0f;
  for (size_t i = 0; i < n; ++i) {
    float h = 1.0f;
    const Vector2 pi = motions[i].position;
    for (size_t j = 0; j < n; ++j) {
      if (j == i) continue;
      const Vector2 d = motions[j].position - pi;
      const float len2 = d.SqrMagnitude();
      // Coinciding points would divide by zero; skipped, they get equal influence and share the
      // weight.
      if (len2 <= 1e-12f) continue;
      // For points (0,0) and (2,0) with p = (0.5,0), the falls are 1 - 1/4 = 0.75 and 1 - 3/4 =
      // 0.25.
      h = std::min(h, 1.0f - Vector2::Dot(p - pi, d) / len2);
    }
    out[i] = std::max(0.0f, h);
    total += out[i];
  }
  if (total > 1e-6f) {
    for (float& w : out) w /= total;
    return;
  }
  // Outside every band: the nearest point alone.
  size_t nearest = 0;
  // The strict comparison leaves a tie with the earlier motion.
  for (size_t i = 1; i < n; ++i)
    if ((motions[i].position - p).SqrMagnitude() < (motions[nearest].position - p).SqrMagnitude())
      nearest = i;
  out.assign(n, 0.0f);
  out[nearest] = 1.0f;
}

bool AnimatorState::Loops() const {
  if (clip) return clip->loop;
  // The first motion decides for the whole blend, so its clip must be set; a state with neither
  // clip nor motions doesn't loop.
  return !blend.motions.empty() && blend.motions.front().clip->loop;
}

int AnimatorLayer::FindState(std::string_view stateName) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == stateName) return static_cast<int>(i);
  return -1;
}

int AnimatorController::FindParameter(std::string_view parameterName) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == parameterName) return static_cast<int>(i);
  return -1;
}

int AnimatorController::FindLayer(std::string_view layerName) const {
  for (size_t i = 0; i < layers.size(); ++i)
    if (layers[i].name == layerName) return static_cast<int>(i);
  return -1;
}

int AnimatorController::FindBone(std::string_view boneName) const {
  for (size_t i = 0; i < bones.size(); ++i)
    if (bones[i] == boneName) return static_cast<int>(i);
  return -1;
}

// The pointer stays owned by the controller and must not outlive it.
const AnimationClip* AnimatorController::FindClip(std::string_view clipName) const {
  for (const auto& c : clips)
    if (c->name == clipName) return c.get();
  return nullptr;
}

int AnimatorController::LayerOfState(std::string_view stateName) const {
  for (size_t i = 0; i < layers.size(); ++i)
    if (layers[i].FindState(stateName) >= 0) return static_cast<int>(i);
  return -1;
}

std::vector<std::string> AnimatorController::StateNames() const {
  std::vector<std::string> out;
  for (const AnimatorLayer& layer : layers)
    for (const AnimatorState& s : layer.states)
      if (std::find(out.begin(), out.end(), s.name) == out.end()) out.push_back(s.name);
  return out;
}

}  // namespace soccer
