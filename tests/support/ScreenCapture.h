#pragma once
// Screenshots of the real game under Xvfb, and what a test can read from
// them: the picture, the words the client drew and where.

#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/VirtualDisplay.h"

// In a namespace of their own: soccer::Image is the UI's picture component,
// and a second class of that name in one test program makes the linker keep
// one destructor for both (every UI image then fails to be freed).
namespace soccer::capture {

namespace fs = std::filesystem;

struct Image {
  fs::path file;  // kept when a test fails, for people to look at
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  const unsigned char* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
  bool Ink(int x, int y) const {
    const unsigned char* p = At(x, y);
    return p[0] + p[1] + p[2] > 3 * 128;
  }
};

// The run's folder goes when the test passed; a failure keeps the PNG and the program's output.
inline void KeepOnlyIfFailed(const Image& image) {
  if (::testing::Test::HasFailure())
    std::cout << "screenshot kept: " << image.file.string() << "\n";
  else if (!image.file.empty())
    fs::remove_all(image.file.parent_path());
}

inline size_t Count(const std::vector<bool>& bits) { return static_cast<size_t>(std::count(bits.begin(), bits.end(), true)); }

inline size_t Differ(const std::vector<bool>& a, const std::vector<bool>& b) {
  size_t n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

// Runs soccer with the arguments and loads the screenshot; fails the test
// with the program's output when anything goes wrong.
inline Image Capture(const std::string& name, const std::string& arguments) {
  const VirtualDisplay display;
  EXPECT_FALSE(display.Name().empty()) << "Xvfb did not start";
  const fs::path dir = fs::temp_directory_path() / ("soccer-shot-" + std::to_string(::getpid()) + "-" + name);
  fs::create_directories(dir);
  const fs::path png = dir / (name + ".png");
  const fs::path log = dir / (name + ".log");
  fs::remove(png);
  const std::string command = "DISPLAY=" + display.Name() + " SDL_AUDIODRIVER=dummy timeout 120 '" +
                              std::string(SOCCER_BINARY_DIR) + "/soccer' --data-dir '" + (dir / "data").string() +
                              "' --screenshot '" + png.string() + "' " + arguments + " >'" + log.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  std::stringstream output;
  output << std::ifstream(log).rdbuf();
  Image image;
  EXPECT_EQ(status, 0) << command << "\n" << output.str();
  int channels = 0;
  unsigned char* data = stbi_load(png.c_str(), &image.width, &image.height, &channels, 3);
  EXPECT_NE(data, nullptr) << "no PNG at " << png << "\n" << output.str();
  if (data) {
    image.rgb.assign(data, data + static_cast<size_t>(image.width) * image.height * 3);
    stbi_image_free(data);
  }
  image.file = png;
  return image;
}

// A word of the UI as the client drew it (from the list written beside the PNG).
struct Placed {
  float x = 0, y = 0, width = 0, height = 0;
  std::string text;
};

inline std::vector<Placed> TextPlaces(const Image& image) {
  std::vector<Placed> placed;
  std::ifstream in(image.file.string() + ".texts");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    Placed p;
    fields >> p.x >> p.y >> p.width >> p.height;
    fields.ignore(1);
    std::getline(fields, p.text);
    placed.push_back(p);
  }
  return placed;
}

inline size_t Utf8Length(const std::string& s) {
  return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// The word is drawn with real glyphs: each character's cell carries ink
// against the word's background, and no two cells look alike (a missing
// glyph draws the same box or '?' in every cell). Every character of the
// word must be different.
inline void ExpectRealGlyphs(const Image& image, const std::string& word) {
  const std::vector<Placed> placed = TextPlaces(image);
  const auto found = std::find_if(placed.begin(), placed.end(), [&](const Placed& p) { return p.text == word; });
  ASSERT_NE(found, placed.end()) << "\"" << word << "\" was not drawn";
  const size_t count = Utf8Length(word);
  const int left = static_cast<int>(found->x), top = static_cast<int>(found->y);
  const int cell = static_cast<int>(found->width / static_cast<float>(count));
  const int height = static_cast<int>(found->height);
  ASSERT_GE(cell, 8);
  ASSERT_TRUE(left >= 0 && top >= 0 && left + cell * static_cast<int>(count) <= image.width &&
              top + height <= image.height);
  // The background: the commonest colour of the word's box.
  std::map<int, int> histogram;
  for (int y = top; y < top + height; ++y)
    for (int x = left; x < left + cell * static_cast<int>(count); ++x) {
      const unsigned char* p = image.At(x, y);
      ++histogram[p[0] << 16 | p[1] << 8 | p[2]];
    }
  const int background =
      std::max_element(histogram.begin(), histogram.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
  auto ink = [&](int x, int y) {
    const unsigned char* p = image.At(x, y);
    return std::abs(p[0] - (background >> 16)) + std::abs(p[1] - (background >> 8 & 255)) +
               std::abs(p[2] - (background & 255)) >
           120;
  };
  std::vector<std::vector<bool>> cells(count);
  for (size_t i = 0; i < count; ++i)
    for (int y = top; y < top + height; ++y)
      for (int x = left + static_cast<int>(i) * cell; x < left + static_cast<int>(i + 1) * cell; ++x)
        cells[i].push_back(ink(x, y));
  for (size_t i = 0; i < count; ++i) {
    EXPECT_GT(Count(cells[i]), static_cast<size_t>(cell * height / 30)) << word << ": glyph " << i << " is nearly empty";
    for (size_t j = i + 1; j < count; ++j)
      EXPECT_GT(Differ(cells[i], cells[j]), static_cast<size_t>(cell)) << word << ": glyphs " << i << " and " << j;
  }
}

// No two drawn words share pixels: labels neither run into each other nor
// into a neighbour's text.
inline void ExpectNoTextOverlaps(const Image& image) {
  const std::vector<Placed> placed = TextPlaces(image);
  for (size_t i = 0; i < placed.size(); ++i)
    for (size_t j = i + 1; j < placed.size(); ++j) {
      const Placed& a = placed[i];
      const Placed& b = placed[j];
      // Only what lands inside the picture can be seen to overlap (a nameplate
      // of a footballer beside the view is laid out past its edge).
      const float w = std::min({a.x + a.width, b.x + b.width, static_cast<float>(image.width)}) -
                      std::max({a.x, b.x, 0.0f});
      const float h = std::min({a.y + a.height, b.y + b.height, static_cast<float>(image.height)}) -
                      std::max({a.y, b.y, 0.0f});
      EXPECT_FALSE(w > 1.0f && h > 1.0f) << "\"" << a.text << "\" runs into \"" << b.text << "\"";
    }
}

// Not blank, at the window size asked for: many colours, and no colour covers more than maxShare of the picture.
inline void ExpectNotBlank(const Image& image, size_t minColours, double maxShare, int width = 1280, int height = 720) {
  ASSERT_EQ(image.width, width);
  ASSERT_EQ(image.height, height);
  std::map<int, size_t> colours;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const unsigned char* p = image.At(x, y);
      ++colours[(p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3)];
    }
  size_t most = 0;
  for (const auto& [colour, n] : colours) most = std::max(most, n);
  EXPECT_GT(colours.size(), minColours);
  EXPECT_LT(static_cast<double>(most), maxShare * image.width * image.height) << "the picture is nearly one colour";
}

}  // namespace soccer::capture

namespace soccer {
using namespace capture;
}  // namespace soccer
