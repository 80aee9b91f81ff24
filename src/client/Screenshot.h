#pragma once

#include <string>

namespace soccer {

// Writes the current framebuffer (what the next swap will show) to a PNG.
struct Screenshot {
  // False, with the reason, when the size is not positive or the file cannot be written.
  static bool Write(const std::string& path, int width, int height, std::string& error);
};

}  // namespace soccer
