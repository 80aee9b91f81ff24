/*
 * Gathers characters into a bitset and turns it into the range list for a font atlas. Text is
 * decoded to code points and passed through Add, which applies the limits; JSON files are read,
 * checked and parsed before Collect walks their strings into the same path. Sets only grow, so
 * sources can be added in whatever order, with Ranges called last.
 */
#include "client/GlyphSet.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Utf8.h"
#include "engine/data/DataFile.h"
#include "engine/data/JsonLimits.h"

namespace soccer {

namespace {

// Numbers, booleans and null add nothing here.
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

// Control characters are ignored without being counted. dropped_ counts occurrences, not distinct
// characters: U+1F600 added twice makes it 2.
void GlyphSet::Add(char32_t c) {
  if (c >= kLimit) {
    ++dropped_;
    return;
  }
  if (c >= 0x20) set_.set(c);
}

void GlyphSet::AddText(std::string_view utf8) {
  // A real U+FFFD in the text is skipped too, with no loss, since the constructor has already
  // added it.
  for (char32_t c : Decode(utf8))
    if (c != 0xFFFD) Add(c);
}

bool GlyphSet::AddJsonFile(const std::filesystem::path& file, std::string& error) {
  // The same bounds as the game's own reading of these files: collecting the
  // texts walks the document recursively, so nesting is checked first.
  std::string text;
  try {
    text = ReadDataText(file, file.string(), DataFile::kMaxBytes);
  } catch (const DataError& e) {
    error = e.what();
    return false;
  }
  if (jsonlimits::DepthFaultAt(text) != 0) {
    error = file.string() + ": nested deeper than " + std::to_string(jsonlimits::kMaxDepth) + " levels";
    return false;
  }
  // With exceptions turned off, a syntax error comes back as a discarded value.
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) {
    error = file.string() + ": not valid JSON";
    return false;
  }
  Collect(doc, *this);
  return true;
}

// A folder that does not exist gives 0 and no error entry; a failure while walking ends the walk
// with what was read so far.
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

// A freshly built set gives 0x20, 0x7E, 0x2026, 0x2026, 0xFFFD, 0xFFFD, 0. The scan starts at 1
// because a 0 would end the list early.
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
  // Next moves i itself, so the loop has no step of its own.
  for (size_t i = 0; i < s.size();) out.push_back(Utf8::Next(s, i).value_or(0xFFFD));
  return out;
}

}  // namespace soccer
