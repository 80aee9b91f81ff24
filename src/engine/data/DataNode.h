#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace soccer {

struct DataDocument;

// One value inside a loaded data file, with its key path for messages.
// Every reader checks the shape it asks for and throws DataError naming the
// file and the path:
//
//   DataNode goal = file.Root()["goals"].At(1);
//   Vector3 size = goal.Get<Vector3>("size");      // required
//   float drag = goal.Get("drag", 0.5f);           // optional with a default
//   float speed = goal.GetIn("speed", 0.0f, 50.0f); // required, within bounds
//
// Readable types: int, float, bool, std::string, Vector2, Vector3 (arrays of
// 2 or 3 numbers), Color ("#RRGGBB", "#RRGGBBAA", short forms, or an array of
// 3 or 4 numbers 0 … 1), FloatRange ([min, max] or {"min", "max"}).
// Nodes keep their file alive, so they may outlive the DataFile.
class DataNode {
 public:
  DataNode(std::shared_ptr<const DataDocument> doc, const nlohmann::json* value, std::string path);

  const std::string& FileName() const;
  // "goals[1].size"; empty for the top level.
  const std::string& Path() const { return path_; }

  bool IsObject() const;
  bool IsArray() const;
  bool IsNull() const;

  // Object members. operator[] requires the member; Find gives nothing for a
  // missing one (or one set to null).
  bool Has(std::string_view key) const;
  DataNode operator[](std::string_view key) const;
  std::optional<DataNode> Find(std::string_view key) const;
  // Every member, by name.
  std::vector<std::pair<std::string, DataNode>> Members() const;
  // Fails for a member not in the list: a mistyped optional key must not
  // silently fall back to its default.
  void AllowOnly(std::initializer_list<std::string_view> keys) const;

  // Array elements.
  size_t Size() const;
  DataNode At(size_t index) const;
  std::vector<DataNode> Elements() const;

  // This value as T.
  template <class T>
  T As() const;
  // A required member as T.
  template <class T>
  T Get(std::string_view key) const {
    return (*this)[key].As<T>();
  }
  // An optional member as T, or the default when it is missing.
  template <class T>
  T Get(std::string_view key, T defaultValue) const {
    const std::optional<DataNode> n = Find(key);
    return n ? n->As<T>() : std::move(defaultValue);
  }
  // A required number within [min, max].
  template <class T>
  T GetIn(std::string_view key, T min, T max) const {
    const DataNode n = (*this)[key];
    return n.CheckBounds(n.As<T>(), min, max);
  }
  // An optional number within [min, max], or the default when it is missing.
  template <class T>
  T GetIn(std::string_view key, T min, T max, T defaultValue) const {
    const std::optional<DataNode> n = Find(key);
    return n ? n->CheckBounds(n->As<T>(), min, max) : defaultValue;
  }

  // Throws DataError: "<file>: key \"<path>\" <what>".
  [[noreturn]] void Fail(std::string_view what) const;
  void Check(bool ok, std::string_view what) const {
    if (!ok) Fail(what);
  }

 private:
  int CheckBounds(int v, int min, int max) const;
  float CheckBounds(float v, float min, float max) const;
  std::string ChildPath(std::string_view key) const;
  const nlohmann::json& Value() const { return *value_; }

  std::shared_ptr<const DataDocument> doc_;
  const nlohmann::json* value_;
  std::string path_;
};

}  // namespace soccer

// The readable types (defined in DataNode.cpp).
namespace soccer {
struct Vector2;
struct Vector3;
struct Color;
struct FloatRange;
template <>
int DataNode::As<int>() const;
template <>
float DataNode::As<float>() const;
template <>
bool DataNode::As<bool>() const;
template <>
std::string DataNode::As<std::string>() const;
template <>
Vector2 DataNode::As<Vector2>() const;
template <>
Vector3 DataNode::As<Vector3>() const;
template <>
Color DataNode::As<Color>() const;
template <>
FloatRange DataNode::As<FloatRange>() const;
}  // namespace soccer
