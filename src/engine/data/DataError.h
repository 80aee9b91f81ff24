#pragma once

#include <stdexcept>

namespace soccer {

// Bad shipped data: a missing file, bad JSON, a missing key or a value of the
// wrong shape. The message names the file and the key path, e.g.
//   data/arena.json: key "goals[1].size" must be an array of 3 numbers
// Programs catch it at start, print the message and exit.
class DataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace soccer
