/*
 * Reads typed values out of a parsed JSON document and reports a bad shape with the file name and
 * key path. A node holds the shared document, a raw pointer to one value in it and the path that
 * led there; Find, At and Members make child nodes by extending that path. The As specialisations
 * convert the value, and the Get and GetIn templates in the header combine them with lookup and
 * bounds. Failures end in Throw, so a reader that returns has a value of the type asked for.
 */
#include "engine/data/DataNode.h"

#include <cfloat>
#include <climits>
#include <cmath>

#include "engine/data/DataDocument.h"
#include "engine/data/DataError.h"
#include "engine/data/FloatRange.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace soccer {

namespace {

// Starts from six decimals and trims: 0.5 goes from "0.500000" to "0.5", and 100 from "100.000000"
// to "100". Trimming stops at the point, so the zeros of a whole number survive.
std::string FormatNumber(double v) {
  std::string s = std::to_string(v);
  // "12.500000" reads worse than "12.5".
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  return s;
}

[[noreturn]] void Throw(const std::string& file, const std::string& path, std::string_view what) {
  if (path.empty()) throw DataError(file + ": the top level " + std::string(what));
  throw DataError(file + ": key \"" + path + "\" " + std::string(what));
}

// A JSON number that a float can hold; nothing for anything else.
std::optional<float> FloatOf(const nlohmann::json& v) {
  if (!v.is_number()) return std::nullopt;
  const double d = v.get<double>();
  // The range is tested before the cast, since converting a double beyond float's range is
  // undefined. 1e39 fits a double but is refused here.
  if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) return std::nullopt;
  return static_cast<float>(d);
}

}  // namespace

DataNode::DataNode(std::shared_ptr<const DataDocument> doc, const nlohmann::json* value, std::string path)
    : doc_(std::move(doc)), value_(value), path_(std::move(path)) {}

const std::string& DataNode::FileName() const { return doc_->name; }

bool DataNode::IsObject() const { return Value().is_object(); }
bool DataNode::IsArray() const { return Value().is_array(); }
bool DataNode::IsNull() const { return Value().is_null(); }

void DataNode::Fail(std::string_view what) const { Throw(doc_->name, path_, what); }

std::string DataNode::ChildPath(std::string_view key) const {
  return path_.empty() ? std::string(key) : path_ + "." + std::string(key);
}

bool DataNode::Has(std::string_view key) const { return Find(key).has_value(); }

std::optional<DataNode> DataNode::Find(std::string_view key) const {
  if (!Value().is_object()) Fail("must be an object");
  const auto it = Value().find(key);
  // A member set to null counts as absent, so Get with a default returns the default and
  // operator[] reports the key as missing.
  if (it == Value().end() || it->is_null()) return std::nullopt;
  return DataNode(doc_, &*it, ChildPath(key));
}

DataNode DataNode::operator[](std::string_view key) const {
  std::optional<DataNode> n = Find(key);
  // The message names the path of the absent child, not of this object, so the reader sees which
  // key to add.
  if (!n) Throw(doc_->name, ChildPath(key), "is missing");
  return std::move(*n);
}

std::vector<std::pair<std::string, DataNode>> DataNode::Members() const {
  if (!Value().is_object()) Fail("must be an object");
  std::vector<std::pair<std::string, DataNode>> out;
  // Unlike Find, this also yields members set to null, so a caller may meet a node whose IsNull is
  // true.
  for (auto it = Value().begin(); it != Value().end(); ++it)
    out.emplace_back(it.key(), DataNode(doc_, &it.value(), ChildPath(it.key())));
  return out;
}

void DataNode::AllowOnly(std::initializer_list<std::string_view> keys) const {
  if (!Value().is_object()) Fail("must be an object");
  // Members set to null are checked too, although Find treats them as absent.
  for (auto it = Value().begin(); it != Value().end(); ++it) {
    bool known = false;
    for (std::string_view k : keys) known = known || k == it.key();
    if (known) continue;
    std::string list;
    for (std::string_view k : keys) list += (list.empty() ? "\"" : ", \"") + std::string(k) + "\"";
    Throw(doc_->name, ChildPath(it.key()), "is not a known key (known: " + list + ")");
  }
}

size_t DataNode::Size() const {
  if (!Value().is_array()) Fail("must be an array");
  return Value().size();
}

DataNode DataNode::At(size_t index) const {
  // Size fails first when this is not an array. With two elements in "goals", At(2) then reports
  // "goals[2]" as missing.
  const size_t size = Size();
  const std::string path = path_ + "[" + std::to_string(index) + "]";
  if (index >= size) Throw(doc_->name, path, "is missing (the array has " + std::to_string(size) + " elements)");
  return DataNode(doc_, &Value()[index], path);
}

std::vector<DataNode> DataNode::Elements() const {
  const size_t size = Size();
  std::vector<DataNode> out;
  out.reserve(size);
  for (size_t i = 0; i < size; ++i) out.push_back(At(i));
  return out;
}

int DataNode::CheckBounds(int v, int min, int max) const {
  // Both ends are allowed values.
  if (v < min || v > max)
    Fail("must be from " + std::to_string(min) + " to " + std::to_string(max) + " (is " + std::to_string(v) + ")");
  return v;
}

float DataNode::CheckBounds(float v, float min, float max) const {
  if (v < min || v > max)
    Fail("must be from " + FormatNumber(min) + " to " + FormatNumber(max) + " (is " + FormatNumber(v) + ")");
  return v;
}

template <>
int DataNode::As<int>() const {
  const nlohmann::json& v = Value();
  // The library's is_number_integer is also true for unsigned values, so the unsigned case must
  // come first. 3000000000 is unsigned but above INT_MAX and drops through to Fail; so does 2.0,
  // which is stored as a floating-point number.
  if (v.is_number_unsigned()) {
    const auto u = v.get<uint64_t>();
    if (u <= static_cast<uint64_t>(INT_MAX)) return static_cast<int>(u);
  } else if (v.is_number_integer()) {
    const auto i = v.get<int64_t>();
    if (i >= INT_MIN && i <= INT_MAX) return static_cast<int>(i);
  }
  Fail("must be a whole number");
}

template <>
float DataNode::As<float>() const {
  const std::optional<float> f = FloatOf(Value());
  if (!f) Fail("must be a number");
  return *f;
}

template <>
bool DataNode::As<bool>() const {
  if (!Value().is_boolean()) Fail("must be true or false");
  return Value().get<bool>();
}

template <>
std::string DataNode::As<std::string>() const {
  if (!Value().is_string()) Fail("must be a string");
  return Value().get<std::string>();
}

template <>
Vector2 DataNode::As<Vector2>() const {
  const nlohmann::json& v = Value();
  if (v.is_array() && v.size() == 2) {
    const auto x = FloatOf(v[0]), y = FloatOf(v[1]);
    // This tests that both numbers are present, not that they are nonzero, so [0, 0] is accepted.
    if (x && y) return {*x, *y};
  }
  Fail("must be an array of 2 numbers");
}

template <>
Vector3 DataNode::As<Vector3>() const {
  const nlohmann::json& v = Value();
  if (v.is_array() && v.size() == 3) {
    const auto x = FloatOf(v[0]), y = FloatOf(v[1]), z = FloatOf(v[2]);
    if (x && y && z) return {*x, *y, *z};
  }
  Fail("must be an array of 3 numbers");
}

template <>
Color DataNode::As<Color>() const {
  const nlohmann::json& v = Value();
  if (v.is_string()) {
    // A string that does not parse as a colour falls through to the shared message at the end.
    if (const std::optional<Color> c = Color::ParseHtml(v.get_ref<const std::string&>())) return *c;
  } else if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
    // Alpha starts at 1, so [1, 0.5, 0] gives an opaque colour while a fourth number replaces it.
    float ch[4] = {0, 0, 0, 1};
    bool ok = true;
    for (size_t i = 0; i < v.size(); ++i) {
      const std::optional<float> f = FloatOf(v[i]);
      // Once ok is false it stays false, and the order of the tests keeps an empty f from being
      // dereferenced.
      ok = ok && f && *f >= 0.0f && *f <= 1.0f;
      if (ok) ch[i] = *f;
    }
    if (ok) return {ch[0], ch[1], ch[2], ch[3]};
  }
  Fail("must be a colour (\"#RRGGBB\", \"#RRGGBBAA\", \"#RGB\" or an array of 3 or 4 numbers from 0 to 1)");
}

template <>
FloatRange DataNode::As<FloatRange>() const {
  const nlohmann::json& v = Value();
  std::optional<float> lo, hi;
  if (v.is_array() && v.size() == 2) {
    lo = FloatOf(v[0]);
    hi = FloatOf(v[1]);
  } else if (v.is_object() && v.size() == 2 && v.contains("min") && v.contains("max")) {
    // Both keys were confirmed above, which matters because the library's const operator[]
    // requires the key to exist.
    lo = FloatOf(v["min"]);
    hi = FloatOf(v["max"]);
  }
  // Equal ends pass, so [2, 2] is a fixed value, while [3, 1] is refused rather than swapped. The
  // presence tests must precede the comparison, which dereferences both.
  if (!lo || !hi || *lo > *hi) Fail("must be a range ([min, max] or {\"min\": a, \"max\": b} with min <= max)");
  return {*lo, *hi};
}

}  // namespace soccer
