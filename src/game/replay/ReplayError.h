#pragma once

#include <stdexcept>

namespace soccer {

// A replay file that cannot be read: missing, truncated, damaged or past a
// limit. The message names the file and the reason, as the data files' do:
//   match.replay: truncated (frame 812 of 9000 ends past the data)
class ReplayError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace soccer
