#pragma once

namespace soccer {

// How two materials' values are merged at a contact. When the two sides
// ask for different modes the later one in this list wins (Maximum beats
// Multiply beats Minimum beats Average), so a bouncy ball keeps its bounce
// on a dead pitch by asking for Maximum.
enum class PhysicsCombine { Average, Minimum, Multiply, Maximum };

// Surface response of one collider.
struct PhysicsMaterial {
  float friction = 0.6f;    // Coulomb friction, 0 = ice
  float bounciness = 0.0f;  // restitution, 0 = no bounce, 1 = no energy lost
  PhysicsCombine frictionCombine = PhysicsCombine::Average;
  PhysicsCombine bounceCombine = PhysicsCombine::Average;

  static float Combine(float a, PhysicsCombine ma, float b, PhysicsCombine mb) {
    const PhysicsCombine m = ma > mb ? ma : mb;
    switch (m) {
      case PhysicsCombine::Minimum: return a < b ? a : b;
      case PhysicsCombine::Multiply: return a * b;
      case PhysicsCombine::Maximum: return a > b ? a : b;
      case PhysicsCombine::Average: break;
    }
    return (a + b) * 0.5f;
  }
};

}  // namespace soccer
