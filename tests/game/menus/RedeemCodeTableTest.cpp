#include <gtest/gtest.h>

#include "engine/log/Log.h"
#include "game/progression/RedeemCodeTable.h"
#include "game/progression/TextFields.h"

namespace soccer {
namespace {

class RedeemTable : public ::testing::Test {
 protected:
  Log log{"test"};
  void SetUp() override { log.SetEcho(false); }
};

TEST_F(RedeemTable, FindsRowsTheWayThePublishedSheetWritesThem) {
  const std::string sheet =
      "Code,Expired,Coins\r\n"
      "HELLO500 , No , 500 \r\n"
      "OLD,Yes,900\r\n"
      "TWOFIELDS,No\r\n"
      "TWOFIELDS,No,70,extra,fields\r\n"
      "BAD,No,lots\r\n"
      "BAD,No,+25\r\n"
      "NEG,,-300\r\n"
      "last,No,1";  // no line feed at the end

  struct Case {
    const char* typed;
    bool found;
    bool expired;
    int coins;
  };
  const Case cases[] = {
      {"HELLO500", true, false, 500},   // trimmed, CR removed
      {"HELLO500 ", false, false, 0},   // the typed text is not trimmed
      {"hello500", false, false, 0},    // case counts
      {"OLD", true, true, 900},
      {"TWOFIELDS", true, false, 70},   // short row skipped, the later one used
      {"BAD", true, false, 25},         // non-number skipped, search goes on
      {"NEG", true, false, -300},
      {"last", true, false, 1},
      {"Code", false, false, 0},        // the header's third field is text
      {"", false, false, 0},
  };
  for (const Case& c : cases) {
    const auto row = RedeemCodeTable::Find(sheet, c.typed, log);
    ASSERT_EQ(row.has_value(), c.found) << c.typed;
    if (!row) continue;
    EXPECT_EQ(row->expired, c.expired) << c.typed;
    EXPECT_EQ(row->coins, c.coins) << c.typed;
  }
}

TEST_F(RedeemTable, OnlyWholeThirtyTwoBitIntegersCount) {
  EXPECT_EQ(TextFields::ParseInt("2147483647"), 2147483647);
  EXPECT_EQ(TextFields::ParseInt("-2147483648"), -2147483647 - 1);
  EXPECT_FALSE(TextFields::ParseInt("2147483648"));
  for (const char* bad : {"", "+", "-", "+-1", "1.5", "1e3", "12a", "0x10", " 5"})
    EXPECT_FALSE(TextFields::ParseInt(bad)) << bad;
}

}  // namespace
}  // namespace soccer
