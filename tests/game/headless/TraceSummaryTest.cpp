/*
 * Feeds a short trace line by line to a TraceSummary and checks the text it tells. Spawn lines tie
 * an object number to a name, so later lines that carry only the number can be told by name, while
 * running counts go into the closing lines.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/headless/TraceSummary.h"

namespace soccer {
namespace {

TEST(TraceSummary, TellsTheRunInOrderAndSurvivesJunk) {
  TraceSummary s;
  for (const char* line : {
           R"({"t":0.017,"peer":1,"ev":"session","mode":"shared","region":"eu","session":"room-1","player":2,"master":false})",
           R"({"t":0.03,"peer":2,"ev":"spawn","obj":7,"kind":"Player","name":"阿强","bot":false,"stateAuthority":2,"inputAuthority":2})",
           R"({"t":0.03,"peer":2,"ev":"spawn","obj":1,"kind":"Ball","name":"Ball","bot":false,"stateAuthority":1,"inputAuthority":0})",
           "not json at all",
           R"({"t":0.3,"peer":2,"ev":"team","obj":7,"team":"Red"})",
           R"({"t":0.4,"peer":2,"ev":"notice","text":"\n\n\n\n\nTOO MANY PLAYERS ON THAT TEAM!","seconds":1})",
           R"({"t":4.3,"peer":2,"ev":"kickoff","text":"开球"})",
           R"({"t":9.0,"peer":2,"ev":"possession","obj":7})",
           R"({"t":20.0,"peer":2,"ev":"score","scoreBlue":1,"scoreRed":2})",
           R"({"t":30.0,"peer":0,"ev":"left","reason":"Ok"})",
       })
    s.Add(line);
  const std::string text = s.Text();
  const auto at = [&](const char* part) { return text.find(part); };
  EXPECT_NE(at("shared session \"room-1\" in eu, player 2"), std::string::npos) << text;
  EXPECT_LT(at("footballer 阿强 spawned"), at("阿强 is in Red"));
  // The line breaks in front of the notice are dropped: its words follow the label directly.
  EXPECT_LT(at("阿强 is in Red"), at("notice: TOO MANY PLAYERS ON THAT TEAM!"));
  EXPECT_LT(at("notice: TOO MANY"), at("kick-off: 开球"));
  // Red is told first, although the trace line gives Blue's score first.
  EXPECT_NE(at("score Red 2 - 1 Blue"), std::string::npos);
  // The two objects are the spawned footballer and the ball; only the footballer is listed by name
  // and team below.
  EXPECT_NE(at("final score: Red 2 - 1 Blue; 1 possession changes, 1 notices, 2 network objects"), std::string::npos)
      << text;
  EXPECT_NE(at("footballers: 阿强 (Red)"), std::string::npos);
  EXPECT_NE(at("left the session: Ok"), std::string::npos);
  // The junk line is skipped but still counted, so a damaged trace can be noticed.
  EXPECT_NE(at("(1 lines were not trace events)"), std::string::npos);
}

}  // namespace
}  // namespace soccer
