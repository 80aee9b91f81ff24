#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace soccer {

class Log;

// The published table of redeem codes: comma-separated text, one row per
// line, fields code, expired flag ("Yes" = retired) and coins. No quoting.
// Rows with fewer than three fields, or whose third field is not an integer
// (a header row, a typo), are skipped.
class RedeemCodeTable {
 public:
  struct Row {
    std::string code;
    bool expired = false;
    int coins = 0;
  };

  // The first usable row whose code equals `code` exactly (case and spaces
  // count). Logs the code field of every row it looks at, so an operator can
  // see what the device received.
  static std::optional<Row> Find(std::string_view sheetData, std::string_view code, Log& log);
};

}  // namespace soccer
