#include <gtest/gtest.h>

#include <string>

#include "engine/log/Log.h"

namespace soccer {
namespace {

// Lines joined from parts read as one; a line longer than a storage block is kept whole.
TEST(LogTest, KeepsEveryLineAsSaidInOrder) {
  Log log;
  log.SetEcho(false);
  const std::string name = "Keeper";
  log.Info({"Respawn ", name});
  log.Warning("");
  const std::string huge(200 * 1024, 'x');
  log.Error(huge);
  log.Info("after");
  ASSERT_EQ(log.Entries().size(), 4u);
  EXPECT_EQ(log.Entries()[0].text, "Respawn Keeper");
  EXPECT_EQ(log.Entries()[0].level, LogLevel::Info);
  EXPECT_EQ(log.Entries()[1].text, "");
  EXPECT_EQ(log.Entries()[2].text, huge);
  EXPECT_EQ(log.Entries()[3].text, "after");
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Keeper"));
  EXPECT_FALSE(log.Contains(LogLevel::Warning, "Keeper"));
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

// A full log drops its oldest half; the texts kept must still read right
// after their storage has been moved, and a cleared log starts over.
TEST(LogTest, AFullLogDropsItsOldestHalfAndKeepsTheRestReadable) {
  Log log;
  log.SetEcho(false);
  for (int i = 0; i < 10000; ++i) log.Info("line " + std::to_string(i) + std::string(40, '.'));
  log.Info("line 10000");
  ASSERT_EQ(log.Entries().size(), 5001u);
  EXPECT_EQ(log.Entries().front().text, "line 5000" + std::string(40, '.'));
  EXPECT_EQ(log.Entries()[4999].text, "line 9999" + std::string(40, '.'));
  EXPECT_EQ(log.Entries().back().text, "line 10000");
  EXPECT_FALSE(log.Contains(LogLevel::Info, "line 4999."));

  log.Clear();
  EXPECT_TRUE(log.Entries().empty());
  log.Warning("again");
  ASSERT_EQ(log.Entries().size(), 1u);
  EXPECT_EQ(log.Entries()[0].text, "again");
}

}  // namespace
}  // namespace soccer
