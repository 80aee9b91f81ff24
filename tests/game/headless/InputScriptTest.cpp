/*
 * Covers the scripts that play a headless footballer, and the checks on a headless run's options.
 * Script text is parsed into timed records, InputScriptPlayer feeds those that are due to the
 * input service, and PlayerInput gathers the service's state into the record the test reads. What
 * is gathered adds up over frames until ResetInput, so the test resets between the moments it
 * wants to tell apart.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/World.h"
#include "engine/input/InputService.h"
#include "game/headless/HeadlessOptions.h"
#include "game/headless/InputScript.h"
#include "game/input/PlayerInput.h"

namespace soccer {
namespace {

TEST(InputScript, BadLinesAreRefusedWithTheirLineNumber) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"{\"MoveDirection\": [0, 1]}", "script:1: \"t\" (seconds) is missing"},
      {"{\"t\": 1}\n\n{\"t\": 0.5}", "script:3: \"t\" goes back in time"},
      {"{\"t\": -1}", "script:1: \"t\" must be a time"},
      {"{\"t\": 0, \"MoveDirection\": [2, 0]}", "script:1: \"MoveDirection\" must hold numbers within"},
      {"{\"t\": 0, \"MoveDirection\": [1]}", "script:1: \"MoveDirection\" must be an array of 2 numbers"},
      {"{\"t\": 0, \"Jump\": true}", "script:1: \"Jump\" is not a field of the input record"},
      {"{\"t\": 0, \"LeftClick\": 1}", "script:1: \"LeftClick\" must be true or false"},
      {"# comment\n[1, 2]", "script:2: each line must be one JSON object"},
      {"{\"t\": 0,", "script:1: bad JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      // Must throw; reaching the next statement means that the bad text was accepted.
      InputScript::Parse(c.text, "script");
      ADD_FAILURE() << "accepted";
    } catch (const InputScriptError& e) {
      // Searching backwards from position 0 makes this a prefix test, so a message may go on with
      // details of its own.
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
}

// The script reaches the footballer's record through the input service, as
// a player's devices would.
TEST(InputScript, RecordsDriveTheInputRecordThroughTheDevices) {
  World world;
  InputService& in = world.Service<InputService>();
  PlayerInput& p = world.CreateObject("Footballer").AddComponent<PlayerInput>();
  // The line holding only a carriage return must be skipped like an empty one.
  InputScriptPlayer player(InputScript::Parse(
      "{\"t\": 0.0, \"MoveDirection\": [0, 1], \"LeftClick\": true, \"LookRotation\": [5, 90]}\n"
      "\r\n"
      "{\"t\": 0.1, \"CTRLPress\": true}\n"
      "{\"t\": 0.2, \"LeftClick\": false, \"MoveDirection\": [0, 0]}\n"
      "{\"t\": 0.3, \"RightClickUp\": true, \"LookRotationDelta\": [30, 10]}\n",
      "script"));
  double now = 0.0;
  // One frame of 0.05 seconds. The script must feed the devices before the frame begins, and
  // gathering comes last, so that a record takes effect in the frame it is due. The clock moves on
  // afterwards, which puts the first frame at 0.0.
  auto frame = [&] {
    player.Feed(now, in, &p);
    in.BeginFrame();
    p.Gather(in, false);
    now += 0.05;
  };
  frame();
  GameplayInput r = p.CurrentInput();
  EXPECT_EQ(r.MoveDirection, Vector2(0, 1));
  EXPECT_TRUE(r.LeftClick);
  EXPECT_EQ(r.LookRotation, Vector2(5, 90));
  p.ResetInput();
  frame();  // 0.05: still held, still moving
  EXPECT_TRUE(p.CurrentInput().LeftClick);
  EXPECT_EQ(p.CurrentInput().MoveDirection, Vector2(0, 1));
  p.ResetInput();
  frame();  // 0.10: the tap holds C for this frame
  frame();  // 0.15: and releases it
  EXPECT_TRUE(p.CurrentInput().CTRLPress);
  // The record at 0.1 does not mention LeftClick, so the button stays held and no release may
  // show.
  EXPECT_FALSE(p.CurrentInput().LeftClickUp);
  p.ResetInput();
  frame();  // 0.20: the shot button goes up
  EXPECT_TRUE(p.CurrentInput().LeftClickUp);
  EXPECT_EQ(p.CurrentInput().MoveDirection, Vector2::Zero());
  p.ResetInput();
  frame();  // 0.25
  frame();  // 0.30: a whole right click, pressed now …
  frame();  // 0.35: … released here
  // Press and release fall in different frames, yet both are in the record because nothing reset
  // it in between.
  EXPECT_TRUE(p.CurrentInput().RightClick);
  EXPECT_TRUE(p.CurrentInput().RightClickUp);
  // The delta is added to the last rotation: 5 + 30 would be 35, which is held at 20, and 90 + 10
  // gives 100.
  EXPECT_EQ(p.CurrentInput().LookRotation, Vector2(20, 100));  // pitch stops at 20
  EXPECT_TRUE(player.Finished());
}

TEST(HeadlessOptions, ChecksWhatCannotBeRun) {
  struct Case {
    const char* what;
    HeadlessOptions o;
    bool ok;
  };
  auto with = [](auto change) {
    HeadlessOptions o;
    change(o);
    return o;
  };
  // Names are measured in characters, not bytes: sixteen Chinese ones take 48 bytes in UTF-8 and
  // pass, while seventeen plain letters fail. The not-a-number case needs care in Validate, since
  // NaN compares false with every number and slips through a test such as seconds <= 0.
  const Case cases[] = {
      {"defaults", HeadlessOptions{}, true},
      {"public without a room", with([](auto& o) { o.mode = HeadlessMode::Public; }), false},
      {"public room", with([](auto& o) { o.mode = HeadlessMode::Public, o.room = "room-1"; }), true},
      {"room for a quick match", with([](auto& o) { o.mode = HeadlessMode::Quick, o.room = "x"; }), false},
      {"33-character room", with([](auto& o) { o.mode = HeadlessMode::Private, o.room = std::string(33, 'r'); }), false},
      {"16 Chinese characters", with([](auto& o) { o.name = "球员球员球员球员球员球员球员球员"; }), true},
      {"17 characters", with([](auto& o) { o.name = std::string(17, 'n'); }), false},
      {"broken UTF-8 name", with([](auto& o) { o.name = "\xff"; }), false},
      {"unknown region", with([](auto& o) { o.region = "moon"; }), false},
      {"server in single-player", with([](auto& o) { o.server = "127.0.0.1:1"; }), false},
      {"team in single-player", with([](auto& o) { o.team = Team::Red; }), false},
      {"team online", with([](auto& o) { o.mode = HeadlessMode::Quick, o.team = Team::Red; }), true},
      {"zero seconds", with([](auto& o) { o.seconds = 0; }), false},
      {"not a number", with([](auto& o) { o.seconds = std::nan(""); }), false},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(c.o.Validate(error), c.ok) << c.what << ": " << error;
    EXPECT_EQ(error.empty(), c.ok) << c.what;
  }
  EXPECT_EQ(HeadlessOptions::ParseMode("private"), HeadlessMode::Private);
  // A text that is no mode gives an empty result and does not fall back to some default.
  EXPECT_FALSE(HeadlessOptions::ParseMode("Single"));
  EXPECT_EQ(HeadlessOptions::ParseTeam("red"), Team::Red);
}

}  // namespace
}  // namespace soccer
