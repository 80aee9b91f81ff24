#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/data/DataError.h"
#include "engine/data/DataNode.h"

namespace soccer {

class World;

// One shipped JSON file, data/<name>.json, loaded and parsed at start.
// Everything wrong with it throws DataError with the file named:
//   data/arena.json: cannot read /path/to/data/arena.json (No such file or directory)
//   data/arena.json: bad JSON: parse error at line 3, column 5: ...
//   data/arena.json: key "speed" appears twice in one object
// Readers on the nodes report missing keys and wrong types the same way.
class DataFile {
 public:
  static constexpr size_t kMaxBytes = 16u << 20;

  // From the World's assets directory (Application; found from the program unless --assets).
  static DataFile Load(World& world, std::string_view name);
  // From a directory; name is "arena" or "skins/default" (letters, digits,
  // '_', '-', '.', and '/' between parts; no "." or ".." parts).
  static DataFile Load(const std::filesystem::path& dataDirectory, std::string_view name);
  // Text already in hand, called displayName in messages.
  static DataFile Parse(std::string_view text, std::string displayName);

  // "data/arena.json".
  const std::string& Name() const;
  DataNode Root() const;

 private:
  explicit DataFile(std::shared_ptr<const DataDocument> doc) : doc_(std::move(doc)) {}
  std::shared_ptr<const DataDocument> doc_;
};

}  // namespace soccer
