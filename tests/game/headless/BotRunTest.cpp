/*
 * Tests what surrounds a headless run with bots. Options are validated on plain values; trace text
 * goes through SoakReport::Read to a Match, and matches go through Add into a report whose GoalMet
 * judges the whole series. Only the last test runs a client, to show that the skills and abilities
 * in the options reach the loadout. It works in a data directory of its own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <filesystem>
#include <sstream>

#include "engine/core/World.h"
#include "game/headless/HeadlessClient.h"
#include "game/headless/HeadlessOptions.h"
#include "game/progression/CustomizationManager.h"
#include "game/headless/SoakReport.h"

namespace soccer {
namespace {

// Each case starts from default options and changes only the fields it is about, so a wrong
// verdict points to those fields. Several cases sit on either side of a limit: two skills pass and
// three fail, three abilities pass and four fail.
TEST(BotRunOptions, TeamSizesLoadoutNamesAndTheAutopilotAreChecked) {
  struct Case {
    const char* what;
    HeadlessOptions o;
    bool ok;
  };
  // Takes the change as a generic lambda and returns the changed copy, which lets a case fit in
  // one table row.
  auto with = [](auto change) {
    HeadlessOptions o;
    change(o);
    return o;
  };
  const Case cases[] = {
      {"a full single-player match", with([](auto& o) { o.allies = 2, o.enemies = 3, o.autopilot = true; }), true},
      {"no bots", with([](auto& o) { o.allies = 0, o.enemies = 0; }), true},
      {"three allies", with([](auto& o) { o.allies = 3; }), false},
      {"four enemies", with([](auto& o) { o.enemies = 4; }), false},
      {"negative allies", with([](auto& o) { o.allies = -1; }), false},
      {"bots online", with([](auto& o) { o.mode = HeadlessMode::Quick, o.enemies = 1; }), false},
      {"two skills", with([](auto& o) { o.skills = {"PowerShot", "Elastico"}; }), true},
      {"three skills", with([](auto& o) { o.skills = {"PowerShot", "Elastico", "AirTrap"}; }), false},
      {"unknown skill", with([](auto& o) { o.skills = {"Teleport"}; }), false},
      {"None is no skill", with([](auto& o) { o.skills = {"None"}; }), false},
      {"an ability as a skill", with([](auto& o) { o.skills = {"Finisher"}; }), false},
      {"a skill twice", with([](auto& o) { o.skills = {"PowerShot", "PowerShot"}; }), false},
      {"three abilities", with([](auto& o) { o.abilities = {"Finisher", "Nimble", "Wall"}; }), true},
      {"four abilities", with([](auto& o) { o.abilities = {"Finisher", "Nimble", "Wall", "Monster"}; }), false},
      {"an empty name", with([](auto& o) { o.abilities = {"Finisher", ""}; }), false},
      {"names are case-sensitive", with([](auto& o) { o.abilities = {"finisher"}; }), false},
      {"autopilot with a script", with([](auto& o) { o.autopilot = true, o.inputScript = "s.jsonl"; }), false},
      {"until the end", with([](auto& o) { o.untilEnd = true, o.seconds = HeadlessOptions::kUntilEndCap; }), true},
      {"a bot level", with([](auto& o) { o.enemies = 3, o.botLevel = "hard"; }), true},
      {"an unknown bot level", with([](auto& o) { o.botLevel = "brutal"; }), false},
      {"a bot level online", with([](auto& o) { o.mode = HeadlessMode::Quick, o.botLevel = "easy"; }), false},
  };
  for (const Case& c : cases) {
    // Fresh for each case: a message left from a refused case would fail the emptiness check of
    // the next accepted one.
    std::string error;
    EXPECT_EQ(c.o.Validate(error), c.ok) << c.what << ": " << error;
    // A message must be there exactly when the options are refused.
    EXPECT_EQ(error.empty(), c.ok) << c.what;
  }
  // The table only asks for some message; this one must also quote the name that was refused.
  std::string error;
  with([](auto& o) { o.skills = {"Teleport"}; }).Validate(error);
  EXPECT_NE(error.find("\"Teleport\" is not a skill"), std::string::npos) << error;
  EXPECT_EQ(HeadlessOptions::SplitNames("PowerShot,Elastico"), (std::vector<std::string>{"PowerShot", "Elastico"}));
  // The empty name between two commas is kept, so that Validate can refuse it instead of a typing
  // slip passing unnoticed.
  EXPECT_EQ(HeadlessOptions::SplitNames("A,,B"), (std::vector<std::string>{"A", "", "B"}));
}

// A trace fragment: kick-off at 4, a goal at 30, another kick-off at 35 and the end at 70.
std::string Trace(const std::vector<std::string>& middle) {
  // The line break is an ordinary literal joined to the raw one, because inside a raw string a
  // backslash and an n would stay two characters.
  std::string out = R"({"t":0.05,"peer":1,"ev":"started"})" "\n" R"({"t":4,"peer":1,"ev":"kickoff","text":"开球"})" "\n";
  for (const std::string& line : middle) out += line + "\n";
  return out;
}

TEST(SoakReportRead, UntouchedTimeCountsOnlyAFreeBallInLivePlay) {
  const std::string trace = Trace({
      R"({"t":6,"peer":1,"ev":"possession","obj":7})",       // 2 s free after the kick-off
      R"({"t":20,"peer":1,"ev":"shot","obj":7,"force":40,"curveType":1,"pass":false})",
      R"({"t":20,"peer":1,"ev":"possession","obj":null})",  // held 6 … 20: touched all along
      R"({"t":29,"peer":1,"ev":"tackle","obj":8,"credit":100})",  // 9 s free
      R"({"t":30,"peer":1,"ev":"goal","blueScored":true,"scorer":7,"assister":null})",
      R"({"t":30,"peer":1,"ev":"score","scoreBlue":1,"scoreRed":0})",
      R"({"t":35,"peer":1,"ev":"kickoff","text":"开球"})",  // the 5 s pause is nobody's
      R"({"t":39,"peer":1,"ev":"save","obj":9})",
      R"({"t":45,"peer":1,"ev":"possession","obj":8})",  // 6 s free after the save
      R"(not a trace line)",
      R"({"t":70,"peer":1,"ev":"kickoff","text":"蓝队胜利"})",
      R"({"t":70,"peer":1,"ev":"end","scoreBlue":5,"scoreRed":2,"winner":"Blue","mvp":[7]})",
  });
  // The ball is free from 4 to 6, 20 to 29, 35 to 39 and 39 to 45, which is 2, 9, 4 and 6 seconds,
  // so 9 is the longest. The tackle at 29 and the save at 39 end a stretch just as a possession
  // does.
  const SoakReport::Match m = SoakReport::Read(trace, "one");
  EXPECT_TRUE(m.ended);
  // Counted from the first line, at 0.05, and not from the kick-off at 4.
  EXPECT_NEAR(m.minutes, (70.0 - 0.05) / 60.0, 1e-9);
  // The result comes from the end line; the only score line in the trace says 1 to 0.
  EXPECT_EQ(m.scoreBlue, 5);
  EXPECT_EQ(m.scoreRed, 2);
  EXPECT_NEAR(m.longestUntouched, 9.0, 1e-9);

  // A ball lying free until the run stops is untouched to the last line; the match did not end.
  const SoakReport::Match stalled =
      SoakReport::Read(Trace({R"({"t":10,"peer":1,"ev":"possession","obj":null})",
                              R"({"t":1800,"peer":1,"ev":"left","reason":"Ok"})"}),
                       "stalled");
  EXPECT_FALSE(stalled.ended);
  // The possession line at 10 names nobody, and the ball was already free, so the count still runs
  // from the kick-off at 4: 1796 seconds, not 1790.
  EXPECT_NEAR(stalled.longestUntouched, 1800.0 - 4.0, 1e-9);
}

TEST(SoakReportGoal, EveryMatchInRangeAndNoStall) {
  // Builds a match that ended, unless told otherwise; each test below then varies only the length,
  // the untouched time or the ending.
  auto match = [](double minutes, double untouched, bool ended = true, std::string name = "seed") {
    SoakReport::Match m;
    m.name = std::move(name);
    m.ended = ended;
    m.minutes = minutes;
    m.longestUntouched = untouched;
    m.scoreBlue = 5;
    return m;
  };
  SoakReport report;
  for (int i = 0; i < 99; ++i) report.Add(match(4.0, 5.0));
  EXPECT_TRUE(report.GoalMet());

  // One match of a hundred out of range misses the goal, at either end, and is named.
  for (const double minutes : {1.9, 8.1}) {
    // A copy for each length, so the second one is also judged as one bad match among a hundred
    // and not as two among 101.
    SoakReport one = report;
    one.Add(match(minutes, 5.0, true, "seed-042"));
    EXPECT_EQ(one.InRange(), 99);
    EXPECT_FALSE(one.GoalMet()) << minutes;
    // The line must give the count, the name of the match and its length to one decimal, enough to
    // find the run again.
    EXPECT_NE(one.Text().find("ended in 2 to 8 minutes: 99 of 100; out of range: seed-042 (" +
                              std::string(minutes < 2.0 ? "1.9" : "8.1") + " min)"),
              std::string::npos)
        << one.Text();
    EXPECT_NE(one.Text().find("): missed"), std::string::npos) << one.Text();
  }

  // Both bounds belong to the range: exactly 2 and exactly 8 minutes pass, and so does a ball left
  // untouched for exactly 15 seconds.
  SoakReport edges;
  edges.Add(match(2.0, 1.0));
  edges.Add(match(8.0, 15.0));
  EXPECT_EQ(edges.InRange(), 2);
  EXPECT_TRUE(edges.GoalMet());
  EXPECT_EQ(edges.Text().find("out of range"), std::string::npos) << edges.Text();

  // Three minutes is well in range, so only the 15.5 untouched seconds can miss the goal.
  SoakReport stall = edges;
  stall.Add(match(3.0, 15.5));
  EXPECT_FALSE(stall.GoalMet());
  // One match without an end is enough to miss the goal.
  SoakReport unfinished = edges;
  unfinished.Add(match(0.0, 1.0, false));
  EXPECT_FALSE(unfinished.GoalMet());
  // A report without matches misses too, so a series that produced nothing cannot pass.
  EXPECT_FALSE(SoakReport{}.GoalMet());
}

// A short run that only chooses its loadout: the toggles it switched on are the
// loadout the next session (and the reloaded menu) reads.
TEST(BotRunLoadout, SkillsAndAbilitiesAreSwitchedOnBeforeTheMatch) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "soccer-test-loadout";
  // A failed assertion below returns before the removal at the end, so leftovers are cleared here
  // as well. An old store would also spoil the first launch this test relies on.
  std::filesystem::remove_all(dir);
  HeadlessOptions o;
  o.dataDir = dir.string();  // fresh stores: the first launch clears the loadout, then the run chooses
  o.seconds = 1.0;
  o.skills = {"Elastico", "PowerShot"};
  o.abilities = {"Finisher", "Wall"};
  HeadlessClient run(o);
  std::ostringstream out, err;
  ASSERT_EQ(run.Run(out, err), 0) << err.str();
  World::Scope scope(*run.GetWorld());
  const CustomizationManager* loadout = run.GetWorld()->GetInstance<CustomizationManager>();
  ASSERT_NE(loadout, nullptr);
  // Compares the whole mask: a toggle wrongly left on fails just as a missing one does. The flags
  // are joined by or, so the order in which the options name them does not matter.
  EXPECT_EQ(loadout->GetCombinedSkills(),
            static_cast<int>(SkillFlags::PowerShot) | static_cast<int>(SkillFlags::Elastico));
  EXPECT_EQ(loadout->GetCombinedAbilities(),
            static_cast<int>(AbilityFlags::Finisher) | static_cast<int>(AbilityFlags::Wall));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace soccer
