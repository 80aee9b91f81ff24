#include "engine/anim/AnimationClip.h"

namespace soccer {

namespace {

// Quaternion as a plain 4-vector, so the same curve code serves rotations
// and positions. The result is normalised by the caller.
struct Q4 {
  float x, y, z, w;
  Q4 operator+(const Q4& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
  Q4 operator-(const Q4& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
  Q4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
};

Q4 ToQ4(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }

// Picks the sign of q closest to `ref`: q and −q are the same rotation, and
// the curve must not take the long way round.
Q4 Aligned(const Quaternion& q, const Q4& ref) {
  const Q4 v = ToQ4(q);
  const float dot = v.x * ref.x + v.y * ref.y + v.z * ref.z + v.w * ref.w;
  return dot < 0.0f ? v * -1.0f : v;
}

// Cubic Hermite between p0 (at t0) and p1 (at t1) with tangents m0, m1 per second.
template <class V>
V Hermite(const V& p0, const V& m0, const V& p1, const V& m1, float t0, float t1, float t) {
  const float h = t1 - t0;
  const float u = h > 0.0f ? Mathf::Clamp01((t - t0) / h) : 1.0f;
  const float u2 = u * u, u3 = u2 * u;
  const float h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u;
  const float h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
  return p0 * h00 + m0 * (h10 * h) + p1 * h01 + m1 * (h11 * h);
}

// One sample of a keyed curve. `value(i, ref)` returns key i's value (aligned
// to ref where that matters); `zero` is the additive identity.
template <class V, class Keys, class ValueFn>
V SampleCurve(const Keys& keys, float t, bool loop, float length, ValueFn value, V zero) {
  const int n = static_cast<int>(keys.size());
  const V first = value(0, zero);
  if (n == 1) return first;

  // Key j shifted by whole loops: its time and index.
  auto timeOf = [&](int j) {
    const int wrapped = ((j % n) + n) % n;
    const int loops = (j - wrapped) / n;
    return keys[wrapped].time + static_cast<float>(loops) * length;
  };
  auto idx = [&](int j) { return ((j % n) + n) % n; };

  int i0 = 0;
  if (loop) {
    if (t < keys[0].time) {
      i0 = -1;
    } else {
      i0 = n - 1;
      for (int i = 0; i + 1 < n; ++i)
        if (t < keys[i + 1].time) {
          i0 = i;
          break;
        }
    }
  } else {
    if (t <= keys[0].time) return first;
    if (t >= keys[n - 1].time) return value(n - 1, zero);
    for (int i = 0; i + 1 < n; ++i)
      if (t < keys[i + 1].time) {
        i0 = i;
        break;
      }
  }
  const int i1 = i0 + 1;
  const V p0 = value(idx(i0), zero);
  const V p1 = value(idx(i1), p0);
  const float t0 = timeOf(i0), t1 = timeOf(i1);

  // Tangents from the neighbours; the open ends of a one-shot clip ease in and out.
  auto tangent = [&](int j, const V& pj) {
    if (!loop && (j <= 0 || j >= n - 1)) return zero;
    const V prev = value(idx(j - 1), pj);
    const V next = value(idx(j + 1), pj);
    const float dt = timeOf(j + 1) - timeOf(j - 1);
    return dt > 0.0f ? (next - prev) * (1.0f / dt) : zero;
  };
  return Hermite(p0, tangent(i0, p0), p1, tangent(i1, p1), t0, t1, t);
}

}  // namespace

float AnimationClip::LocalTime(float playbackTime) const {
  if (loop) return Mathf::Repeat(playbackTime, length);
  return Mathf::Clamp(playbackTime, 0.0f, length);
}

Quaternion AnimationClip::SampleRotation(const BoneTrack& track, float clipTime) const {
  if (track.rotations.empty()) return Quaternion::Identity();
  const Q4 v = SampleCurve<Q4>(
      track.rotations, clipTime, loop, length,
      [&](int i, const Q4& ref) {
        const Quaternion& q = track.rotations[static_cast<size_t>(i)].value;
        return (ref.x == 0 && ref.y == 0 && ref.z == 0 && ref.w == 0) ? ToQ4(q) : Aligned(q, ref);
      },
      Q4{0, 0, 0, 0});
  return Quaternion{v.x, v.y, v.z, v.w}.Normalized();
}

Vector3 AnimationClip::SamplePosition(const BoneTrack& track, float clipTime) const {
  if (track.positions.empty()) return Vector3::Zero();
  return SampleCurve<Vector3>(
      track.positions, clipTime, loop, length,
      [&](int i, const Vector3&) { return track.positions[static_cast<size_t>(i)].value; }, Vector3::Zero());
}

const BoneTrack* AnimationClip::FindTrack(int bone) const {
  for (const BoneTrack& t : tracks)
    if (t.bone == bone) return &t;
  return nullptr;
}

Vector3 AnimationClip::RootVelocityAt(float clipTime) const {
  const size_t n = rootVelocity.size();
  if (n == 0) return Vector3::Zero();
  if (clipTime <= rootVelocity.front().time) return rootVelocity.front().value;
  for (size_t i = 0; i + 1 < n; ++i) {
    const VelocityKey& a = rootVelocity[i];
    const VelocityKey& b = rootVelocity[i + 1];
    if (clipTime < b.time) {
      const float u = b.time > a.time ? (clipTime - a.time) / (b.time - a.time) : 1.0f;
      return Vector3::LerpUnclamped(a.value, b.value, u);
    }
  }
  return rootVelocity.back().value;
}

// Velocity is linear between keys and held before the first and after the
// last, so the integral is exact piece by piece.
Vector3 AnimationClip::RootIntegral(float clipTime) const {
  const size_t n = rootVelocity.size();
  if (n == 0 || clipTime <= 0.0f) return Vector3::Zero();
  Vector3 sum;
  float a = 0.0f;
  auto addPiece = [&](float b) {
    const float end = std::min(b, clipTime);
    if (end > a) sum += (RootVelocityAt(a) + RootVelocityAt(end)) * (0.5f * (end - a));
    a = std::max(a, b);
  };
  for (size_t i = 0; i < n && a < clipTime; ++i) addPiece(rootVelocity[i].time);
  if (a < clipTime) addPiece(clipTime);
  return sum;
}

Vector3 AnimationClip::RootDisplacement(float fromTime, float toTime) const {
  if (rootVelocity.empty() || !(toTime > fromTime)) return Vector3::Zero();
  if (!loop) {
    const float a = Mathf::Clamp(fromTime, 0.0f, length);
    const float b = Mathf::Clamp(toTime, 0.0f, length);
    return RootIntegral(b) - RootIntegral(a);
  }
  const Vector3 perLoop = RootIntegral(length);
  auto unwrapped = [&](float t) {
    const float loops = std::floor(t / length);
    return perLoop * loops + RootIntegral(t - loops * length);
  };
  return unwrapped(toTime) - unwrapped(fromTime);
}

}  // namespace soccer
