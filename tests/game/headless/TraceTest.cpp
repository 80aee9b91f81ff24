/*
 * Checks how trace events become lines of JSON. Trace::Event opens an event, fields are chained
 * onto it, and the line goes to the sink when the event object ends. The tests collect the lines
 * and mostly parse them back, so escaping is judged by a real JSON parser; raw text is compared
 * where the order of fields matters.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "game/trace/Trace.h"

namespace soccer {
namespace {

TEST(Trace, EachEventIsOneJsonLineWithTimePeerAndEventFirst) {
  World world;
  std::vector<std::string> lines;
  Trace& trace = Trace::Of(world);
  trace.SetSink([&](const std::string& line) { lines.push_back(line); });
  // Steps of 0.25 add up to 1.5 without rounding, so the time can be compared as the text 1.500.
  world.RunFor(1.5f, 0.25f);
  trace.SetPeer(3);
  trace.Event("notice").Str("text", "\n\n\n\n\nTOO MANY PLAYERS ON THAT TEAM!").Num("seconds", 1);
  // An empty number is written as null, not left out, so the field is there for a reader to find.
  trace.Event("possession").Obj("obj", std::nullopt);
  trace.Event("spawn").Obj("obj", 12).Str("kind", "Player").Str("name", "球员\"1\"\\").Bool("bot", false);
  ASSERT_EQ(lines.size(), 3u);
  // The notice holds five line breaks; unescaped, they would split one event over several lines.
  for (const std::string& l : lines) EXPECT_EQ(l.find('\n'), std::string::npos) << l;
  EXPECT_EQ(lines[0].rfind(R"({"t":1.500,"peer":3,"ev":"notice",)", 0), 0u) << lines[0];
  const auto notice = nlohmann::json::parse(lines[0]);
  EXPECT_EQ(notice["text"], "\n\n\n\n\nTOO MANY PLAYERS ON THAT TEAM!");
  EXPECT_EQ(notice["seconds"], 1);
  EXPECT_TRUE(nlohmann::json::parse(lines[1])["obj"].is_null());
  const auto spawn = nlohmann::json::parse(lines[2]);
  EXPECT_EQ(spawn["name"], "球员\"1\"\\");
  EXPECT_EQ(spawn["obj"], 12);
  EXPECT_EQ(spawn["bot"], false);
}

TEST(Trace, BytesThatAreNotTextStillMakeValidJson) {
  World world;
  std::string line;
  Trace::Of(world).SetSink([&](const std::string& l) { line = l; });
  Trace::Of(world).Event("spawn").Str("name", std::string("a\xff\xc3(b\x01", 6)).Num("x", 1.0 / 0.0);
  const auto j = nlohmann::json::parse(line);  // throws on invalid UTF-8
  // Each bad byte becomes one replacement character: 0xff never occurs in UTF-8, and 0xc3 needs a
  // continuation byte, which the bracket after it is not. The bracket itself must survive.
  EXPECT_EQ(j["name"], "a\xEF\xBF\xBD\xEF\xBF\xBD(b\x01");
  // JSON has no infinity, so the number is written as null.
  EXPECT_TRUE(j["x"].is_null());
}

// Lines are built in one buffer kept by the trace: an event built while
// another is still open (a field computed by code that traces), a moved
// event, and the watcher must each see whole lines of their own.
TEST(Trace, EventsOpenAtOnceAndTheWatcherKeepTheirOwnLines) {
  World world;
  std::vector<std::string> lines, watched;
  Trace& trace = Trace::Of(world);
  trace.SetSink([&](const std::string& line) { lines.push_back(line); });
  trace.SetWatcher([&](const std::string& line) { watched.push_back(line); });
  {
    TraceEvent outer = trace.Event("outer");
    outer.Int("a", 1);
    // This temporary ends with its statement, so its line comes out before that of outer, which
    // was opened first and is still being built.
    trace.Event("inner").Str("text", std::string(200, 'x'));
    TraceEvent moved = std::move(outer);
    moved.Int("b", -2);
    outer.Int("lost", 3);  // a moved-from event writes nothing
  }
  trace.Event("after").Ids("ids", {4, 5});
  // Three lines for four event objects: outer and moved share one, written when the block ends.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(nlohmann::json::parse(lines[0])["ev"], "inner");
  EXPECT_EQ(nlohmann::json::parse(lines[0])["text"].get<std::string>().size(), 200u);
  const auto outer = nlohmann::json::parse(lines[1]);
  EXPECT_EQ(outer["ev"], "outer");
  EXPECT_EQ(outer["a"], 1);
  EXPECT_EQ(outer["b"], -2);
  EXPECT_FALSE(outer.contains("lost"));
  EXPECT_TRUE(lines[2].ends_with(R"(,"ev":"after","ids":[4,5]})")) << lines[2];
  EXPECT_EQ(watched, lines);
}

TEST(Trace, WithoutASinkNothingIsWritten) {
  World world;
  Trace& trace = Trace::Of(world);
  EXPECT_FALSE(trace.Enabled());
  trace.Event("started").Int("n", 1);  // must not crash or buffer
  int count = 0;
  // A sink set late must see only what follows: a count of 1 shows that the earlier event was not
  // kept for it.
  trace.SetSink([&](const std::string&) { ++count; });
  trace.Event("started");
  EXPECT_EQ(count, 1);
}

}  // namespace
}  // namespace soccer
