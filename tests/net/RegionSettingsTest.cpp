/*
 * These tests check how region settings are read from JSON and turned into a server address.
 * Parsing works on a settings object that already has default addresses: a good text replaces
 * those it names, and a bad one reports an error and leaves the addresses as they were. The loader
 * is tested with paths it must refuse.
 */
#include <gtest/gtest.h>

#include "net/RegionSettings.h"

namespace soccer {
namespace {

TEST(RegionSettings, AFileMovesRegionsToOtherServers) {
  NetworkAppSettings s;
  std::string error;
  ASSERT_TRUE(ParseRegionSettings(R"({"regions": {"eu": "10.0.0.2:27016", "us": "rooms.example:4000"}})",
                                  "regions.json", s, error))
      << error;
  EXPECT_EQ(s.regionAddresses["eu"], "10.0.0.2:27016");
  EXPECT_EQ(s.regionAddresses["us"], "rooms.example:4000");
  EXPECT_EQ(s.regionAddresses["asia"], "127.0.0.1:27015") << "regions not in the file keep their address";
  // fixedRegion selects the entry that AddressForRegion returns. A region with no entry, such as
  // mars, gives an empty string and not the address of another region.
  s.fixedRegion = "eu";
  EXPECT_EQ(s.AddressForRegion(), "10.0.0.2:27016");
  s.fixedRegion = "mars";
  EXPECT_EQ(s.AddressForRegion(), "");
}

TEST(RegionSettings, BadFilesSayWhereAndChangeNothing) {
  struct Case {
    const char* text;
    const char* message;
  };
  // The messages are fragments, found anywhere in the error. Port 70000 fails because ports end at
  // 65535, "europe-west" because its 11 characters exceed the limit of 8, and the bare 27015
  // because an address must be a string.
  for (const Case& c : {Case{"not json", "regions.json: not a JSON object"},
                        Case{R"({"regions": []})", "\"regions\" must be an object"},
                        Case{R"({"regions": {"eu": "10.0.0.2"}})", "regions.eu: expected \"host:port\""},
                        Case{R"({"regions": {"eu": "10.0.0.2:70000"}})", "regions.eu: expected"},
                        Case{R"({"regions": {"eu": 27015}})", "regions.eu: expected"},
                        Case{R"({"regions": {"europe-west": "a:1"}})", "1 to 8 characters"},
                        Case{R"({"regions": {"eu": "a b:1"}})", "regions.eu"}}) {
    NetworkAppSettings s;
    // A copy taken before the call, so the comparison below also catches a parse that changes some
    // entries and then fails.
    const auto before = s.regionAddresses;
    std::string error;
    EXPECT_FALSE(ParseRegionSettings(c.text, "regions.json", s, error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " gave: " << error;
    EXPECT_EQ(s.regionAddresses, before) << c.text;
  }
  NetworkAppSettings s;
  std::string error;
  EXPECT_FALSE(LoadRegionSettings("/nonexistent/regions.json", s, error));
  EXPECT_NE(error.find("/nonexistent/regions.json"), std::string::npos);
  // Nesting that would run the parser's stack out, and a device that never ends.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // The parser has to give up at a depth limit and return an error, since a parser that recursed
  // 100000 levels could overflow its stack and crash the whole test run.
  EXPECT_FALSE(ParseRegionSettings(deep, "regions.json", s, error));
  EXPECT_NE(error.find("deeper"), std::string::npos) << error;
  EXPECT_FALSE(LoadRegionSettings("/dev/zero", s, error));
  EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
}

}  // namespace
}  // namespace soccer
