/*
 * Reads the contact manifolds after a step, compares the touching pairs with those of the step
 * before, and calls the listeners on both sides of each change. Gather fills a sorted list without
 * duplicates, Diff merges it with the previous list into events, and Dispatch delivers them. The
 * order matters: the merge relies on both lists being sorted by the same key, and the lists are
 * swapped before any listener runs. Listeners can re-enter through Forget, so stored collider
 * pointers may turn null during delivery.
 */
#include "physics/detail/ContactTracker.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "physics/Collider.h"
#include "physics/PhysicsListener.h"
#include "physics/Rigidbody.h"
#include "physics/detail/BulletMath.h"
#include "physics/detail/PhysicsScene.h"

namespace soccer {

namespace {

// Bullet keeps points a hair apart for a while; only these count as touching.
constexpr float kTouchDistance = 0.01f;

// Orders by the lower index first, then the higher: (3, 9) comes before (4, 5), and (3, 5) before
// (3, 9).
bool KeyLess(uint64_t alo, uint64_t ahi, uint64_t blo, uint64_t bhi) {
  return alo != blo ? alo < blo : ahi < bhi;
}

// Calls `fn` on every active, enabled listener of one object. Indexes, not
// iterators: a listener may add components while it is called.
template <class Fn>
void ForEachListener(GameObject& object, Fn fn) {
  const auto& components = object.Components();
  for (size_t i = 0; i < components.size(); ++i) {
    Component* c = components[i].get();
    // Checked right before the call, so a listener disabled by an earlier one is skipped.
    if (!c->IsActiveAndEnabled()) continue;
    if (auto* listener = dynamic_cast<PhysicsListener*>(c)) fn(*listener);
  }
}

}  // namespace

// Room for the contacts of a busy pitch from the start, so that a match's
// first crowded moments do not grow the lists while it is played.
ContactTracker::ContactTracker() {
  constexpr size_t kExpected = 64;
  previous_.reserve(kExpected);
  current_.reserve(kExpected);
  events_.reserve(kExpected);
}

void ContactTracker::Update(PhysicsScene& scene) {
  Gather(scene);
  Diff();
  // Swapped before delivery so that a Forget from inside a listener also cleans the list the next
  // Diff compares against. What is left in current_ is cleared by the next Gather before it is
  // read.
  previous_.swap(current_);
  Dispatch();
}

void ContactTracker::Gather(PhysicsScene& scene) {
  current_.clear();
  btDispatcher* dispatcher = scene.bullet().getDispatcher();
  const int count = dispatcher->getNumManifolds();
  for (int m = 0; m < count; ++m) {
    const btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(m);
    const int points = manifold->getNumContacts();
    if (points == 0) continue;
    const btManifoldPoint& first = manifold->getContactPoint(0);
    // For a body of several parts the point's index picks the part; a body without parts yields
    // null and the manifold is skipped.
    Collider* a = scene.ColliderOf(manifold->getBody0(), first.m_index0);
    Collider* b = scene.ColliderOf(manifold->getBody1(), first.m_index1);
    if (!a || !b || a == b) continue;

    Contact c;
    bool touching = false;
    btVector3 impulse(0, 0, 0);
    for (int p = 0; p < points; ++p) {
      const btManifoldPoint& point = manifold->getContactPoint(p);
      // A point 0.02 apart is passed over, one at -0.03 (overlapping) counts. If no point passes,
      // the pair is not touching and is dropped below.
      if (point.getDistance() > kTouchDistance) continue;
      touching = true;
      // Summed over every touching point, even those beyond the four that fit in c.points.
      impulse += point.m_normalWorldOnB * point.getAppliedImpulse();
      if (c.pointCount < static_cast<int>(c.points.size())) {
        ContactPoint& cp = c.points[c.pointCount++];
        cp.point = FromBt((point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f);
        cp.normal = FromBt(point.m_normalWorldOnB);  // from b towards a: pushes a out
        cp.separation = point.getDistance();
      }
    }
    if (!touching) continue;
    c.impulse = FromBt(impulse);
    c.trigger = a->IsTrigger() || b->IsTrigger();
    // Puts the older collider first so a pair has the same key whichever way Bullet ordered it.
    // With indexes 7 and 3 the two swap, lo is 3 and hi is 7, and the impulse and normals are
    // negated to stay relative to the new a.
    if (a->CreationIndex() > b->CreationIndex()) {
      std::swap(a, b);
      c.impulse = -c.impulse;
      for (int p = 0; p < c.pointCount; ++p) c.points[p].normal = -c.points[p].normal;
    }
    c.a = a;
    c.b = b;
    c.lo = a->CreationIndex();
    c.hi = b->CreationIndex();
    // Read after the swap, so each velocity belongs to its final side. For dynamic bodies this is
    // the velocity from before the solve, which the impact has not yet altered.
    c.velocityA = scene.VelocityOf(*a);
    c.velocityB = scene.VelocityOf(*b);
    current_.push_back(c);
  }
  // std::unique drops only neighbouring duplicates, so the sort must come first.
  std::sort(current_.begin(), current_.end(),
            [](const Contact& x, const Contact& y) { return KeyLess(x.lo, x.hi, y.lo, y.hi); });
  // Two manifolds of one pair (a mesh, a body of several parts): keep one.
  current_.erase(std::unique(current_.begin(), current_.end(),
                             [](const Contact& x, const Contact& y) { return x.lo == y.lo && x.hi == y.hi; }),
                 current_.end());
}

// Walks both sorted lists in step. With previous (1,2), (1,5) and current (1,5), (3,4): (1,2) is
// smaller and exits, (1,5) matches, then (3,4) enters because previous is used up. An exit carries
// the contact data of the last step in which the pair touched.
void ContactTracker::Diff() {
  events_.clear();
  size_t i = 0, j = 0;
  while (i < previous_.size() || j < current_.size()) {
    if (j == current_.size() ||
        (i < previous_.size() && KeyLess(previous_[i].lo, previous_[i].hi, current_[j].lo, current_[j].hi))) {
      events_.push_back({Kind::Exit, previous_[i++]});
    } else if (i == previous_.size() ||
               KeyLess(current_[j].lo, current_[j].hi, previous_[i].lo, previous_[i].hi)) {
      events_.push_back({Kind::Enter, current_[j++]});
    } else {
      // Solid pairs that keep touching produce no event; only triggers report a stay.
      if (current_[j].trigger) events_.push_back({Kind::Stay, current_[j]});
      ++i;
      ++j;
    }
  }
}

void ContactTracker::Dispatch() {
  // A listener may disable a collider; Forget then clears it from events_.
  for (size_t e = 0; e < events_.size(); ++e) {
    if (!events_[e].contact.a || !events_[e].contact.b) continue;
    Deliver(events_[e].kind, events_[e].contact, true);
    if (!events_[e].contact.a || !events_[e].contact.b) continue;
    Deliver(events_[e].kind, events_[e].contact, false);
  }
  events_.clear();
}

// Reports one contact from one side's point of view; Dispatch calls it once for each side.
void ContactTracker::Deliver(Kind kind, const Contact& contact, bool fromA) {
  // Bound before any callback, since Forget may null the contact's pointers while listeners are
  // still being called.
  Collider& self = fromA ? *contact.a : *contact.b;
  Collider& other = fromA ? *contact.b : *contact.a;

  Collision collision;
  if (!contact.trigger) {
    // Contacts are stored as seen from a, so b gets them negated: velocities 5 and 2 along x give
    // a +3 and b -3.
    const float sign = fromA ? 1.0f : -1.0f;
    collision.thisCollider = &self;
    collision.collider = &other;
    collision.rigidbody = other.AttachedRigidbody();
    collision.relativeVelocity = (contact.velocityA - contact.velocityB) * sign;
    collision.impulse = contact.impulse * sign;
    collision.contactCount = contact.pointCount;
    for (int p = 0; p < contact.pointCount; ++p) {
      collision.contacts[p] = contact.points[p];
      collision.contacts[p].normal = contact.points[p].normal * sign;
    }
  }

  // The collider's own object hears first, then its body's object if that is a different one, so
  // no object is told twice.
  GameObject* targets[2] = {&self.gameObject(), nullptr};
  if (Rigidbody* body = self.AttachedRigidbody(); body && &body->gameObject() != targets[0])
    targets[1] = &body->gameObject();

  for (GameObject* target : targets) {
    if (!target) continue;
    ForEachListener(*target, [&](PhysicsListener& listener) {
      if (contact.trigger) {
        switch (kind) {
          case Kind::Enter: listener.OnTriggerEnter(other); break;
          case Kind::Stay: listener.OnTriggerStay(other); break;
          case Kind::Exit: listener.OnTriggerExit(other); break;
        }
      } else if (kind == Kind::Enter) {
        listener.OnCollisionEnter(collision);
      } else if (kind == Kind::Exit) {
        listener.OnCollisionExit(collision);
      }
    });
  }
}

// Erasing from previous_ keeps the next Diff from reporting an exit. Events are blanked rather
// than erased because Dispatch may be looping over them by index.
void ContactTracker::Forget(const Collider& collider) {
  previous_.erase(std::remove_if(previous_.begin(), previous_.end(),
                                 [&](const Contact& c) { return c.a == &collider || c.b == &collider; }),
                  previous_.end());
  for (Event& e : events_) {
    if (e.contact.a == &collider || e.contact.b == &collider) e.contact.a = e.contact.b = nullptr;
  }
}

}  // namespace soccer
