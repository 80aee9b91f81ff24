/*
 * Looks one code up in a comma-separated table. Find splits the text into rows and each row into
 * fields, as views into sheetData, and copies the code only into the Row it returns.
 */
#include "game/progression/RedeemCodeTable.h"

#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "game/progression/TextFields.h"

namespace soccer {

namespace {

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

std::optional<RedeemCodeTable::Row> RedeemCodeTable::Find(std::string_view sheetData, std::string_view code,
                                                          Log& log) {
  std::vector<std::string_view> rows, fields;
  Split(sheetData, '\n', rows);
  for (std::string_view row : rows) {
    Split(row, ',', fields);
    // Also passes over blank lines, which Split turns into a single empty field.
    if (fields.size() < 3) continue;
    const std::string_view rowCode = TextFields::Trim(fields[0]);
    const std::string_view flag = TextFields::Trim(fields[1]);
    const std::string_view coins = TextFields::Trim(fields[2]);
    log.Info(rowCode);
    const std::optional<int> amount = TextFields::ParseInt(coins);
    // The row "GOAL10, Yes ,500" gives expired true and 500 coins. Only the exact text "Yes"
    // retires a code; "yes" leaves it active.
    if (amount && rowCode == code) return Row{std::string(rowCode), flag == "Yes", *amount};
  }
  return std::nullopt;
}

}  // namespace soccer
