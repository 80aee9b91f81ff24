#include "game/progression/RedeemCodeTable.h"

#include <charconv>
#include <string>
#include <vector>

#include "engine/log/Log.h"

namespace soccer {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Splits at every `sep`; "a,,b" gives three fields, "" gives one.
void Split(std::string_view text, char sep, std::vector<std::string_view>& out) {
  out.clear();
  size_t start = 0;
  while (true) {
    const size_t at = text.find(sep, start);
    if (at == std::string_view::npos) {
      out.push_back(text.substr(start));
      return;
    }
    out.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

}  // namespace

std::string_view RedeemCodeTable::Trim(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && IsSpace(text[b])) ++b;
  while (e > b && IsSpace(text[e - 1])) --e;
  return text.substr(b, e - b);
}

std::optional<int> RedeemCodeTable::ParseInt(std::string_view text) {
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // "+-5" is not a number.
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value, 10);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

std::optional<RedeemCodeTable::Row> RedeemCodeTable::Find(std::string_view sheetData, std::string_view code,
                                                          Log& log) {
  std::vector<std::string_view> rows, fields;
  Split(sheetData, '\n', rows);
  for (std::string_view row : rows) {
    Split(row, ',', fields);
    if (fields.size() < 3) continue;
    const std::string_view rowCode = Trim(fields[0]);
    const std::string_view flag = Trim(fields[1]);
    const std::string_view coins = Trim(fields[2]);
    log.Info(rowCode);
    const std::optional<int> amount = ParseInt(coins);
    if (amount && rowCode == code) return Row{std::string(rowCode), flag == "Yes", *amount};
  }
  return std::nullopt;
}

}  // namespace soccer
