#pragma once

// Four headless footballers in one public room of a real server, the one at
// `scorer` playing Blue from an input script.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "HeadlessProcess.h"

namespace soccer::gamee2e {

// Starts them one at a time, each once it is in the room, so the join order
// (and with it the master client) is the order of the seats. Player i writes
// <tag><i>.jsonl and <tag><i>.out in `dir` and is named <TAG><i>. Call it in
// ASSERT_NO_FATAL_FAILURE: a player that does not join stops the test.
inline void StartScriptedRoom(std::vector<std::unique_ptr<Process>>& players, const std::string& address,
                              const std::string& room, char tag, int scorer, const std::filesystem::path& script,
                              const std::filesystem::path& dir) {
  const std::string file(1, tag);
  const std::string name(1, static_cast<char>(std::toupper(static_cast<unsigned char>(tag))));
  for (int i = 0; i < 4; ++i) {
    const std::string n = std::to_string(i);
    std::vector<std::string> args{Binary("soccer"), "--headless", "--mode",  "public", "--room", room,
                                  "--region",       "eu",         "--server", address, "--name", name + n,
                                  "--seconds",      "20",         "--trace", (dir / (file + n + ".jsonl")).string(),
                                  "--data-dir",     (dir / ("data" + n)).string()};
    if (i == scorer) {
      for (const char* a : {"--team", "blue", "--input-script"}) args.emplace_back(a);
      args.push_back(script.string());
    }
    players.push_back(std::make_unique<Process>(args, dir / (file + n + ".out")));
    ASSERT_TRUE(players.back()->Started());
    ASSERT_TRUE(WaitForText(dir / (file + n + ".jsonl"), "\"ev\":\"session\"", 20.0))
        << ReadFile(dir / (file + n + ".out"));
  }
}

}  // namespace soccer::gamee2e
