/*
 * Writes and reads the text form of a list of numbers. AppendField closes each number with the
 * separator, Split cuts the text at it, and ParseNumber turns one field into a finite float or
 * nothing.
 */
#include "game/input/LayoutText.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace soccer {

void LayoutText::AppendField(std::string& text, float value) {
  text += FormatNumber(value);
  text += kSeparator;
}

std::string LayoutText::FormatNumber(float value) {
  char buffer[32];
  // Without a precision, to_chars writes the shortest text that reads back as the same float,
  // whatever the locale: 0.1f gives "0.1".
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  // 32 bytes hold any float; the check only keeps a broken library honest.
  if (ec != std::errc()) return "0";
  return std::string(buffer, end);
}

std::optional<float> LayoutText::ParseNumber(std::string_view field) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!field.empty() && space(field.front())) field.remove_prefix(1);
  while (!field.empty() && space(field.back())) field.remove_suffix(1);
  // from_chars takes no plus sign; one before a minus is no number at all.
  if (field.size() > 1 && field.front() == '+' && field[1] != '-') field.remove_prefix(1);
  if (field.empty()) return std::nullopt;
  float value = 0.0f;
  const char* const end = field.data() + field.size();
  const auto [stop, ec] = std::from_chars(field.data(), end, value);
  // The whole field must be a number: "1.5x" stops at the x and is refused, as is "inf".
  if (ec != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::vector<std::string_view> LayoutText::Split(std::string_view text) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == kSeparator) {
      fields.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  // A closing separator adds no empty field at the end, but two in a row give an empty one between
  // them, which keeps later fields in position.
  if (start < text.size()) fields.push_back(text.substr(start));
  return fields;
}

}  // namespace soccer
