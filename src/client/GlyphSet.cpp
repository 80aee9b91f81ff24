#include "client/GlyphSet.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace soccer {

namespace {

void Collect(const nlohmann::json& node, GlyphSet& set) {
  if (node.is_string()) {
    set.AddText(node.get_ref<const std::string&>());
  } else if (node.is_object()) {
    for (auto it = node.begin(); it != node.end(); ++it) {
      set.AddText(it.key());
      Collect(it.value(), set);
    }
  } else if (node.is_array()) {
    for (const auto& item : node) Collect(item, set);
  }
}

}  // namespace

GlyphSet::GlyphSet() {
  for (char32_t c = 0x20; c < 0x7F; ++c) Add(c);
  // What the atlas shows for anything missing, and the ellipsis of clipped text.
  Add(0xFFFD);
  Add(0x2026);
}

void GlyphSet::Add(char32_t c) {
  if (c >= kLimit) {
    ++dropped_;
    return;
  }
  if (c >= 0x20) set_.set(c);
}

void GlyphSet::AddText(std::string_view utf8) {
  for (char32_t c : Decode(utf8))
    if (c != 0xFFFD) Add(c);
}

bool GlyphSet::AddJsonFile(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = file.string() + ": cannot be read";
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  const nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
  if (doc.is_discarded()) {
    error = file.string() + ": not valid JSON";
    return false;
  }
  Collect(doc, *this);
  return true;
}

int GlyphSet::AddJsonFolder(const std::filesystem::path& folder, std::vector<std::string>& errors) {
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return 0;
  int read = 0;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
    std::string error;
    if (AddJsonFile(it->path(), error))
      ++read;
    else
      errors.push_back(error);
  }
  return read;
}

std::vector<uint16_t> GlyphSet::Ranges() const {
  std::vector<uint16_t> ranges;
  size_t c = 1;
  while (c < kLimit) {
    if (!set_.test(c)) {
      ++c;
      continue;
    }
    const size_t first = c;
    while (c + 1 < kLimit && set_.test(c + 1)) ++c;
    ranges.push_back(static_cast<uint16_t>(first));
    ranges.push_back(static_cast<uint16_t>(c));
    ++c;
  }
  ranges.push_back(0);
  return ranges;
}

std::u32string GlyphSet::Decode(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    int extra = 0;
    char32_t c = 0;
    if (b0 < 0x80) {
      c = b0;
    } else if ((b0 & 0xE0) == 0xC0) {
      extra = 1;
      c = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
      extra = 2;
      c = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
      extra = 3;
      c = b0 & 0x07;
    } else {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    if (i + extra >= s.size() && extra > 0) {  // cut off by the end of the text
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      const auto b = static_cast<unsigned char>(s[i + k]);
      if ((b & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      c = (c << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    if (!ok || c < kMinimum[extra] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(c);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

}  // namespace soccer
