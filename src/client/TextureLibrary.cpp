/*
 * Paints small square textures in code and keeps their GL ids by name. The first request for a
 * name runs its pixel function over a grid, uploads the result with mipmaps and caches the id;
 * later requests only look it up. Names without a pattern are cached too, all with the id of one
 * shared white texture. A GL context must be current for the calls and for destruction.
 */
#include "client/TextureLibrary.h"

#include <epoxy/gl.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace soccer {

namespace {

struct Rgba {
  uint8_t r, g, b, a;
};

unsigned Upload(int size, const std::vector<Rgba>& pixels) {
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  return id;
}

template <class Fn>
unsigned Paint(int size, Fn fn) {
  std::vector<Rgba> pixels(static_cast<size_t>(size) * size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) pixels[static_cast<size_t>(y) * size + x] = fn(x, y);
  return Upload(size, pixels);
}

}  // namespace

TextureLibrary::~TextureLibrary() {
  if (white_) glDeleteTextures(1, &white_);
  // Unknown names hold the white texture's id, so it can come up again here; GL ignores ids that
  // no longer name a texture.
  for (auto& [name, id] : textures_) glDeleteTextures(1, &id);
}

unsigned TextureLibrary::White() {
  if (!white_) white_ = Paint(4, [](int, int) { return Rgba{255, 255, 255, 255}; });
  return white_;
}

unsigned TextureLibrary::Get(std::string_view name, bool& known) {
  auto it = textures_.find(name);
  if (it != textures_.end()) {
    // Each known name has a texture of its own, so the white id marks an unknown one without
    // storing a flag.
    known = it->second != White();
    return it->second;
  }
  const unsigned id = Make(name, known);
  textures_.emplace(std::string(name), id);
  return id;
}

unsigned TextureLibrary::Make(std::string_view name, bool& known) {
  known = true;
  if (name == "Grass")
    // Two stripes across the texture; a little grain so it does not look flat.
    return Paint(64, [](int x, int y) {
      const bool light = x < 32;
      // Grain runs from 0 to 8, so the light stripe peaks at 254 and still fits a byte.
      const uint8_t grain = static_cast<uint8_t>(((x * 37 + y * 91) ^ (x * y)) % 9);
      const uint8_t v = static_cast<uint8_t>((light ? 246 : 212) + grain);
      return Rgba{v, v, v, 255};
    });
  if (name == "Checker")
    return Paint(64, [](int x, int y) {
      // Each half-index is 0 or 1, so the XOR lights the two squares where exactly one of them is
      // 1.
      const uint8_t v = ((x / 32) ^ (y / 32)) ? 255 : 190;
      return Rgba{v, v, v, 255};
    });
  if (name == "Net")
    return Paint(32, [](int x, int y) {
      const bool cord = x % 16 < 2 || y % 16 < 2;
      // The holes are white as well, so linear filtering does not darken the cords' edges.
      return cord ? Rgba{255, 255, 255, 255} : Rgba{255, 255, 255, 0};
    });
  if (name == "Dots")
    return Paint(32, [](int x, int y) {
      const int dx = x % 8 - 4, dy = y % 8 - 4;
      const uint8_t v = dx * dx + dy * dy < 7 ? 255 : 150;
      return Rgba{v, v, v, 255};
    });
  if (name == "Soft")
    // A round spot fading to its rim: particles, and the edges of trails.
    return Paint(32, [](int x, int y) {
      // Sampling at texel centres keeps the spot symmetric: x = 0 gives about -0.97 and x = 31
      // about 0.97.
      const float dx = (static_cast<float>(x) + 0.5f) / 16.0f - 1.0f, dy = (static_cast<float>(y) + 0.5f) / 16.0f - 1.0f;
      const float d = std::sqrt(dx * dx + dy * dy);
      // Solid out to 0.4, then a linear fall that is squared below for a softer rim: at d = 0.7, a
      // is 0.5 and the stored alpha 63.
      const float a = d >= 1.0f ? 0.0f : (d <= 0.4f ? 1.0f : 1.0f - (d - 0.4f) / 0.6f);
      return Rgba{255, 255, 255, static_cast<uint8_t>(a * a * 255.0f)};
    });
  known = false;
  return White();
}

}  // namespace soccer
