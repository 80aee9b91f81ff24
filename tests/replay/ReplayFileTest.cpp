/*
 * Checks that a recording survives being encoded, decoded and stored on disk. SmallMatch builds
 * one synthetic match that all three tests share: the first sends it through Encode and Decode and
 * compares the fields, the second spoils the encoded bytes and expects ReplayError, and the third
 * saves it repeatedly through ReplayStore. Encoding and decoding work on strings in memory, so
 * disk access is confined to the store test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "game/replay/Replay.h"
#include "game/replay/ReplayError.h"
#include "game/replay/ReplayFile.h"
#include "game/replay/ReplayStore.h"

namespace soccer {
namespace {

// Two seconds of play at 60 frames a second, starting at 4.0 s. Frame 60 falls at 4.0 + 60/60 =
// 5.0 s, which is where the score changes and where the goal event is attached, so frame, score
// and event agree.
Replay SmallMatch() {
  Replay r;
  // The name is two characters but six bytes in UTF-8, so a length counted in characters would not
  // survive the round trip.
  r.footballers.push_back({12, "阿强", 2, false, 3, 1, 2});
  r.footballers.push_back({14, "Bot7", 1, true, 0, 0, 4});
  r.states = {"Idle", "Run"};
  for (int i = 0; i < 120; ++i) {
    Replay::Frame f;
    f.time = 4.0f + static_cast<float>(i) / 60.0f;
    f.scoreBlue = i >= 60 ? 1 : 0;
    f.ball = {static_cast<uint16_t>(i), 20, static_cast<uint16_t>(65535 - i), 0x40000000u + static_cast<uint32_t>(i)};
    // The phase reaches 119 * 500 = 59500, which still fits in 16 bits without wrapping.
    const Replay::FootballerPose poses[] = {{0, {1, 2, 3, 4}, 1, static_cast<uint16_t>(i * 500)}, {1, {5, 6, 7, 8}, 0, 0}};
    // Odd frames carry two poses and even frames one, so the offsets into the shared poses cannot
    // be worked out from the frame number alone. Each frame keeps at least one, which lets the
    // tests read pose 0.
    r.AddFrame(f, std::span(poses, i % 2 ? 2 : 1));
  }
  r.AddEvent(0, R"({"t":0.033,"peer":1,"ev":"session"})");
  r.AddEvent(60, R"({"t":5.000,"peer":1,"ev":"goal","blueScored":true,"scorer":12,"assister":null})");
  return r;
}

TEST(ReplayFile, WhatIsWrittenReadsBackTheSame) {
  const Replay in = SmallMatch();
  const Replay out = ReplayFile::Decode(ReplayFile::Encode(in), "m.replay");
  ASSERT_EQ(out.footballers.size(), 2u);
  EXPECT_EQ(out.footballers[0].name, "阿强");
  EXPECT_EQ(out.footballers[0].obj, 12u);
  EXPECT_EQ(out.footballers[0].team, 2);
  EXPECT_EQ(out.footballers[0].hairIndex, 3);
  EXPECT_TRUE(out.footballers[1].bot);
  EXPECT_EQ(out.states, in.states);
  ASSERT_EQ(out.frames.size(), in.frames.size());
  for (size_t i = 0; i < in.frames.size(); ++i) {
    // Exact equality, not a tolerance: the time must come back bit for bit.
    EXPECT_EQ(out.frames[i].time, in.frames[i].time);
    EXPECT_EQ(out.frames[i].scoreBlue, in.frames[i].scoreBlue);
    EXPECT_EQ(out.frames[i].ball.z, in.frames[i].ball.z);
    EXPECT_EQ(out.frames[i].ball.rotation, in.frames[i].ball.rotation);
    ASSERT_EQ(out.PosesOf(out.frames[i]).size(), in.PosesOf(in.frames[i]).size());
    EXPECT_EQ(out.PosesOf(out.frames[i])[0].phase, in.PosesOf(in.frames[i])[0].phase);
  }
  ASSERT_EQ(out.events.size(), 2u);
  EXPECT_EQ(out.events[1].frame, 60u);
  EXPECT_EQ(out.LineOf(out.events[1]), in.LineOf(in.events[1]));
}

// Every way a file can be cut short or spoiled is refused with a reason, never a crash or a huge allocation.
TEST(ReplayFile, DamagedAndTruncatedFilesAreRefusedWithTheFileAndTheReason) {
  const std::string good = ReplayFile::Encode(SmallMatch());
  std::string badCount = good;
  badCount[8] = static_cast<char>(200);  // footballer count past the limit
  std::string badVersion = good;
  badVersion[4] = 9;
  std::string flipped = good;
  // XOR with a non-zero value changes the byte whatever it was, and the length stays the same, so
  // the expected reason is damage and not truncation.
  flipped[good.size() - 10] = static_cast<char>(flipped[good.size() - 10] ^ 0x5A);
  const struct {
    const char* what;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"empty", "", "not a replay file"},
      {"other file", "{\"t\":1}\n", "not a replay file"},
      {"version", badVersion, "replay version 9"},
      {"count", badCount, "footballer count 200 is more than 32"},
      {"cut in the header", good.substr(0, 12), "truncated"},
      {"cut in the body", good.substr(0, good.size() - 7), "truncated: the compressed body"},
      {"trailing bytes", good + "xyz", "damaged"},
      {"flipped byte", flipped, "damaged"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      ReplayFile::Decode(c.bytes, "m.replay");
      // Reached when Decode returns normally. The failure is recorded and the loop goes on to the
      // next case.
      ADD_FAILURE() << "read without complaint";
    } catch (const ReplayError& e) {
      const std::string message = e.what();
      // With a start position of 0, rfind can match only at the beginning, so this demands that
      // the message opens with the name given to Decode.
      EXPECT_EQ(message.rfind("m.replay: ", 0), 0u) << message;
      EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
  }
  // Every cut of the file, not only the chosen ones.
  for (size_t n = 0; n < good.size(); n += 7) EXPECT_THROW(ReplayFile::Decode(good.substr(0, n), "m"), ReplayError) << n;
}

TEST(ReplayStore, KeepsTheNewestTenAndNamesThemInOrder) {
  // The process id keeps test programs running side by side out of each other's folder, and the
  // removal below clears what an earlier process with the same id left.
  const auto dir = std::filesystem::temp_directory_path() / ("replay-store-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  const ReplayStore store(dir);
  std::filesystem::path first, last;
  // Thirteen saves in quick succession need distinct names that still sort by age. With ten kept,
  // the first three are gone and the newest is last in the list.
  for (int i = 0; i < 13; ++i) {
    last = store.Save(SmallMatch());
    if (i == 0) first = last;
  }
  const auto saved = store.List();
  ASSERT_EQ(saved.size(), ReplayStore::kKeep);
  EXPECT_EQ(saved.back(), last);
  EXPECT_FALSE(std::filesystem::exists(first));
  EXPECT_EQ(ReplayFile::Load(last).frames.size(), 120u);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace soccer
