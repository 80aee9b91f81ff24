/*
 * Reads the back buffer as RGB, turns its rows over in memory and writes them as a PNG; it needs a
 * current GL context and must run before the swap, which leaves the back buffer undefined.
 */
#include "client/Screenshot.h"

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace soccer {

bool Screenshot::Write(const std::string& path, int width, int height, std::string& error) {
  if (width <= 0 || height <= 0) {
    error = "nothing to capture: the framebuffer is " + std::to_string(width) + " x " + std::to_string(height);
    return false;
  }
  const size_t row = static_cast<size_t>(width) * 3;
  std::vector<uint8_t> pixels(row * static_cast<size_t>(height));
  // The buffer has no row padding: at width 5 a row is 15 bytes, but GL's default alignment of 4
  // would step 16 and write past the end.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  // GL rows run bottom-up, PNG rows top-down. (stb's own flip switch is
  // process-wide state, so the rows are turned here.)
  std::vector<uint8_t> swap(row);
  // With an odd height the middle row stays put: of 5 rows, 0 swaps with 4 and 1 with 3.
  for (int y = 0; y < height / 2; ++y) {
    uint8_t* a = pixels.data() + static_cast<size_t>(y) * row;
    uint8_t* b = pixels.data() + static_cast<size_t>(height - 1 - y) * row;
    std::memcpy(swap.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, swap.data(), row);
  }
  if (!stbi_write_png(path.c_str(), width, height, 3, pixels.data(), static_cast<int>(row))) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace soccer
