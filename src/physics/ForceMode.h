#pragma once

namespace soccer {

// How Rigidbody::AddForce reads its vector.
enum class ForceMode {
  Force,           // newtons, spread over the next fixed step (uses mass)
  Acceleration,    // m/s², spread over the next fixed step (ignores mass)
  Impulse,         // N·s, applied at once (uses mass)
  VelocityChange,  // m/s, applied at once (ignores mass)
};

}  // namespace soccer
