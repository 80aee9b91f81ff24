#include "physics/CharacterController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "physics/detail/BulletMath.h"
#include "physics/detail/ColliderProxy.h"
#include "physics/detail/PhysicsScene.h"

namespace soccer {

namespace {

constexpr int kSlideIterations = 4;
// Below this a sweep hit means the capsule is touching or inside something.
constexpr float kTooClose = 1e-3f;

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

struct CharacterController::Hit {
  float distance = 0.0f;
  Vector3 normal{0, 1, 0};
};

CharacterController::CharacterController(float radius, float height, const Vector3& center)
    : Collider(ColliderShape::Controller) {
  geometry_.radius = radius;
  geometry_.height = height;
  geometry_.center = center;
}

void CharacterController::Awake() {
  Collider::Awake();
  yaw_ = transform().EulerAngles().y;
}

void CharacterController::SetRadius(float radius) {
  geometry_.radius = radius;
  GeometryChanged();
}

void CharacterController::SetHeight(float height) {
  geometry_.height = height;
  GeometryChanged();
}

Vector3 CharacterController::Position() const { return transform().Position(); }

bool CharacterController::Walkable(const Vector3& normal) const {
  return normal.y >= std::cos(Mathf::Clamp(slopeLimit, 0.0f, 90.0f) * Mathf::Deg2Rad) - 1e-5f;
}

void CharacterController::Move(const Vector3& velocity, float jumpImpulse) {
  Move(velocity, jumpImpulse, world().time().deltaTime);
}

void CharacterController::Move(const Vector3& velocity, float jumpImpulse, float deltaTime) {
  if (!(deltaTime > 0.0f) || !std::isfinite(deltaTime) || !Finite(velocity) || !std::isfinite(jumpImpulse)) return;
  if (!scene_) return;  // not active
  scene_->EnsureStructure();
  if (!proxy_->object) return;

  const Vector3 start = transform().Position();
  if (PhysicsScene::PoseStamp(transform()) != proxy_->poseStamp) needsRecovery_ = true;  // moved by game code
  Vector3 position = start;
  if (needsRecovery_) {
    needsRecovery_ = false;
    position = Recover(position);
  }

  const bool wasGrounded = grounded_;
  float vy = verticalSpeed_;
  if (wasGrounded && vy < 0.0f) vy = 0.0f;
  vy += jumpImpulse;
  vy -= gravity_ * deltaTime;
  grounded_ = false;
  // Nothing this move can reach lies further than this from the capsule.
  const float reach = velocity.Magnitude() * deltaTime + std::fabs(vy) * deltaTime + std::max(groundSnap, 0.0f) +
                      2.0f * skinWidth + 0.01f;
  const btMatrix3x3 basis(ToBt(transform().Rotation()));
  scene_->query().BeginSweeps(*this, static_cast<const btConvexShape&>(*proxy_->shape), basis,
                              basis * proxy_->offset.getOrigin(), ToBt(position), reach);

  // Along the ground (or the air) first, walls flattened so they are never climbed.
  position = SlideMove(position, velocity * deltaTime);

  Hit hit;
  if (vy > 0.0f) {
    const float rise = vy * deltaTime;
    if (Sweep(position, Vector3::Up(), rise + skinWidth, hit)) {
      position.y += std::min(rise, std::max(hit.distance - skinWidth, 0.0f));
      vy = 0.0f;  // head against a ceiling
    } else {
      position.y += rise;
    }
  } else {
    const float fall = -vy * deltaTime;
    // While grounded the probe reaches further, so a run down a slope keeps its feet.
    const bool snap = wasGrounded && jumpImpulse <= 0.0f;
    const float probe = fall + (snap ? std::max(groundSnap, 0.0f) : 0.0f) + skinWidth;
    const bool found = Sweep(position, Vector3::Down(), probe, hit);
    if (found && Walkable(hit.normal)) {
      // Down to a skin's width over the ground. Feet touching it (placed
      // there) go back up to the skin: left in contact, every later move
      // would start with a search for an overlap.
      const float cosine = std::max(hit.normal.y, 0.1f);
      const float drop = hit.distance - skinWidth / cosine;
      position.y -= hit.distance < kTooClose ? drop : std::max(drop, 0.0f);
      grounded_ = true;
      groundNormal_ = hit.normal;
      vy = 0.0f;
    } else if (found) {
      // A slope too steep to stand on: slide down it.
      position = SlideMove(position, Vector3::Down() * fall, false);
    } else {
      position.y -= fall;
    }
  }
  if (!grounded_) groundNormal_ = Vector3::Up();

  verticalSpeed_ = vy;
  realVelocity_ = (position - start) / deltaTime;
  if (position != start) {
    Place(position, false);
  } else if (scene_) {
    scene_->ControllerStopped(*this);
  }
}

Vector3 CharacterController::SlideMove(Vector3 position, Vector3 displacement, bool flattenWalls) {
  const Vector3 original = displacement;
  for (int i = 0; i < kSlideIterations; ++i) {
    const float length = displacement.Magnitude();
    if (length < 1e-6f) break;
    const Vector3 direction = displacement / length;
    Hit hit;
    if (!Sweep(position, direction, length + skinWidth, hit)) {
      position += displacement;
      break;
    }
    // Stop a skin's width short of the surface, measured along its normal.
    const float cosine = std::max(-Vector3::Dot(direction, hit.normal), 0.1f);
    const float travel = Mathf::Clamp(hit.distance - skinWidth / cosine, 0.0f, length);
    position += direction * travel;

    Vector3 normal = hit.normal;
    if (flattenWalls && !Walkable(normal)) {
      const Vector3 flat{normal.x, 0.0f, normal.z};
      if (flat.SqrMagnitude() > 1e-8f) normal = flat.Normalized();
    }
    const Vector3 rest = direction * (length - travel);
    displacement = rest - normal * Vector3::Dot(rest, normal);
    // Sliding back the way we came means a corner: stay put.
    if (Vector3::Dot(displacement, original) <= 0.0f) break;
  }
  return position;
}

bool CharacterController::Sweep(const Vector3& from, const Vector3& direction, float distance, Hit& hit) {
  hit = Hit{};
  SceneQuery::SweepHit h;
  if (!scene_->query().Sweep(ToBt(from), ToBt(direction), distance, h)) return false;
  hit.distance = h.distance;
  hit.normal = FromBt(h.normal);
  if (hit.distance < kTooClose) needsRecovery_ = true;  // look for an overlap next time
  return true;
}

Vector3 CharacterController::Recover(Vector3 position) {
  btCollisionObject& capsule = *proxy_->object;
  for (int i = 0; i < kSlideIterations; ++i) {
    capsule.setWorldTransform(ToBt(position, transform().Rotation()) * proxy_->offset);
    btVector3 push;
    if (!scene_->query().DeepestPenetration(*this, capsule, push)) break;
    position += FromBt(push + push.normalized() * (skinWidth * 0.5f));
  }
  return position;
}

void CharacterController::Place(const Vector3& position, bool teleport) {
  transform().SetPosition(position);
  if (scene_) scene_->ControllerMoved(*this, teleport);
}

void CharacterController::Teleport(const Vector3& position) {
  if (!Finite(position)) return;
  realVelocity_ = {};
  verticalSpeed_ = 0.0f;
  grounded_ = false;
  groundNormal_ = Vector3::Up();
  needsRecovery_ = true;
  Place(position, true);
}

void CharacterController::Teleport(const Vector3& position, const Quaternion& rotation) {
  if (!Finite(position)) return;
  SetLookRotation(rotation);
  Teleport(position);
}

void CharacterController::SetLookRotation(float pitch, float yaw) {
  if (!std::isfinite(pitch) || !std::isfinite(yaw)) return;
  pitch_ = Mathf::Repeat(pitch, 360.0f);
  yaw_ = Mathf::Repeat(yaw, 360.0f);
  const float half = yaw_ * Mathf::Deg2Rad * 0.5f;  // Euler(0, yaw, 0), with one sine instead of three
  transform().SetRotation(Quaternion(0.0f, std::sin(half), 0.0f, std::cos(half)));
  if (scene_) scene_->ControllerTurned(*this);
}

void CharacterController::SetLookRotation(const Quaternion& rotation) {
  const Vector3 euler = rotation.Normalized().EulerAngles();
  SetLookRotation(euler.x, euler.y);
}

Quaternion CharacterController::Rotation() const { return Quaternion::Euler(pitch_, yaw_, 0.0f); }

bool CharacterController::ProjectOnGround(const Vector3& velocity, Vector3& projected) const {
  if (!grounded_ || groundNormal_.y <= 1e-4f) {
    projected = velocity;
    return false;
  }
  const Vector3 n = groundNormal_;
  const Vector3 flat{velocity.x, 0.0f, velocity.z};
  if (flat.SqrMagnitude() < 1e-12f) {
    projected = Vector3::ProjectOnPlane(velocity, n);
    return true;
  }
  // The direction in the ground plane straight above (or below) the flat
  // direction, so the heading does not drift sideways on a slope.
  const Vector3 along = flat + Vector3::Up() * (-Vector3::Dot(flat, n) / n.y);
  projected = along.Normalized() * velocity.Magnitude();
  return true;
}

}  // namespace soccer
