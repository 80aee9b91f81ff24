#pragma once

#include <stdexcept>
#include <string>

namespace soccer {

// Thrown for a call that is not allowed in the object's present state, such
// as reading a networked property before its object has been spawned.
class InvalidOperationError : public std::logic_error {
 public:
  explicit InvalidOperationError(const std::string& message) : std::logic_error(message) {}
};

}  // namespace soccer
