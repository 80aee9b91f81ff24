#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace soccer {

// One stored preference. The type travels with the value: a key written with
// SetFloat is not an int, so GetInt on it gives the caller's default.
using PrefValue = std::variant<int, float, std::string>;

// A value as the bytes of one row: a type letter and the value as text, so a
// plain store is readable with the sqlite3 tool ("i42", "f0.25", "shello").
// Floats use the shortest text that reads back to the same float.
std::string EncodePrefValue(const PrefValue& value);
// Nothing for bytes that EncodePrefValue could not have made.
std::optional<PrefValue> DecodePrefValue(std::string_view bytes);

}  // namespace soccer
