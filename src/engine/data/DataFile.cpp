/*
 * Turns the name of a shipped JSON file into a parsed, shared document. The World overload of Load
 * only looks up the assets directory; the other checks the name, reads the text and hands it to
 * Parse, which also takes text from elsewhere. Parse checks size and depth before the JSON library
 * runs, then watches for repeated keys. The document is held by a shared pointer that Root passes
 * on to its node.
 */
#include "engine/data/DataFile.h"

#include <cerrno>
#include <cstring>
#include <set>
#include <vector>

#include "engine/core/World.h"
#include "engine/data/DataDocument.h"
#include "engine/data/JsonLimits.h"
#include "engine/platform/Application.h"

namespace soccer {

namespace {

// Names come from code, but they become paths: keep them inside the data folder.
bool IsValidName(std::string_view name) {
  if (name.empty() || name.size() > 200) return false;
  size_t partStart = 0;
  // The loop runs one step past the last character so the final part is checked like the others.
  // For "skins/default" it tests "skins" at the slash and "default" at the end; a leading,
  // trailing or doubled slash leaves an empty part and is refused.
  for (size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || name[i] == '/') {
      const std::string_view part = name.substr(partStart, i - partStart);
      if (part.empty() || part == "." || part == "..") return false;
      partStart = i + 1;
      continue;
    }
    const char c = name[i];
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

DataFile DataFile::Load(World& world, std::string_view name) {
  return Load(world.Service<Application>().AssetsDirectory(), name);
}

DataFile DataFile::Load(const std::filesystem::path& dataDirectory, std::string_view name) {
  if (!IsValidName(name)) throw DataError("data file name \"" + std::string(name.substr(0, 200)) + "\" is not valid");
  const std::string displayName = "data/" + std::string(name) + ".json";
  const std::filesystem::path path = dataDirectory / (std::string(name) + ".json");

  const std::string text = ReadDataText(path, displayName, kMaxBytes);
  return Parse(text, displayName);
}

DataFile DataFile::Parse(std::string_view text, std::string displayName) {
  if (text.size() > kMaxBytes)
    throw DataError(displayName + ": larger than " + std::to_string(kMaxBytes >> 20) + " MiB");
  // The offset is 1-based, so 0 is free to mean that the depth is fine.
  if (const size_t at = jsonlimits::DepthFaultAt(text))
    throw DataError(displayName + ": nested deeper than " + std::to_string(jsonlimits::kMaxDepth) +
                    " levels at byte " + std::to_string(at));
  auto doc = std::make_shared<DataDocument>();
  doc->name = std::move(displayName);

  // JSON lets a key appear twice and keeps the last; in hand-edited data that
  // is always a mistake, so it is refused.
  std::vector<std::set<std::string>> keysOfOpenObjects;
  std::string duplicate;
  const nlohmann::json::parser_callback_t watch = [&](int, nlohmann::json::parse_event_t event,
                                                      nlohmann::json& parsed) {
    using Event = nlohmann::json::parse_event_t;
    if (event == Event::object_start) {
      keysOfOpenObjects.emplace_back();
    } else if (event == Event::object_end) {
      if (!keysOfOpenObjects.empty()) keysOfOpenObjects.pop_back();
    } else if (event == Event::key && !keysOfOpenObjects.empty()) {
      const std::string& key = parsed.get_ref<const std::string&>();
      // Each open object has its own set, so the same key may recur in a nested or sibling object.
      // The first repeat found is the one reported.
      if (!keysOfOpenObjects.back().insert(key).second && duplicate.empty()) duplicate = key;
    }
    // Returning false would drop the value from the document.
    return true;
  };
  try {
    doc->json = nlohmann::json::parse(text.begin(), text.end(), watch);
  } catch (const nlohmann::json::exception& e) {
    // A syntax error, or a number past what a double holds: bad data either way.
    throw DataError(doc->name + ": bad JSON: " + jsonlimits::ReasonOf(e));
  }
  if (!duplicate.empty()) throw DataError(doc->name + ": key \"" + duplicate + "\" appears twice in one object");
  return DataFile(std::move(doc));
}

const std::string& DataFile::Name() const { return doc_->name; }

// The raw pointer stays valid because the node shares ownership of the document it points into.
DataNode DataFile::Root() const { return DataNode(doc_, &doc_->json, ""); }

}  // namespace soccer
