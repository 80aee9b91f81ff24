#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/math/Vector3.h"
#include "physics/Collision.h"

namespace soccer {

class Collider;
class PhysicsScene;

// Turns the contacts Bullet holds after a step into enter, stay and exit
// reports. Pairs are kept sorted by the two colliders' creation indexes, so
// reports come in the same order on every peer and in every run.
class ContactTracker {
 public:
  ContactTracker();
  // Gathers the contacts of the step just taken and reports the changes.
  void Update(PhysicsScene& scene);
  // A collider leaves: its contacts are dropped without exit reports.
  void Forget(const Collider& collider);

 private:
  struct Contact {
    uint64_t lo = 0, hi = 0;  // creation indexes of a and b, lo < hi
    Collider* a = nullptr;
    Collider* b = nullptr;
    bool trigger = false;
    Vector3 velocityA, velocityB;
    Vector3 impulse;  // on a
    std::array<ContactPoint, 4> points{};  // normals push a out of b
    int pointCount = 0;
  };
  enum class Kind { Enter, Stay, Exit };
  struct Event {
    Kind kind;
    Contact contact;
  };

  void Gather(PhysicsScene& scene);
  void Diff();
  void Dispatch();
  static void Deliver(Kind kind, const Contact& contact, bool fromA);

  std::vector<Contact> previous_;
  std::vector<Contact> current_;
  std::vector<Event> events_;
};

}  // namespace soccer
