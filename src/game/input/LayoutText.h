#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace soccer {

// The stored form of a touch layout: numbers, each followed by the letter
// "I" (x, y and scale of every control in turn). Numbers are the shortest
// decimal text that reads back to the same float, and read back without
// regard to the locale, so a layout survives any number of saves unchanged.
class LayoutText {
 public:
  static constexpr char kSeparator = 'I';

  // Appends the number and its separator.
  static void AppendField(std::string& text, float value);
  // The shortest text that reads back as exactly this float ("120", "-35.5", "1e-08").
  static std::string FormatNumber(float value);
  // A finite number and nothing else (surrounding spaces allowed), or nothing.
  static std::optional<float> ParseNumber(std::string_view field);
  // The fields of the text: the pieces between separators. The empty piece
  // after the final separator ends the text and is not a field.
  static std::vector<std::string_view> Split(std::string_view text);
};

}  // namespace soccer
