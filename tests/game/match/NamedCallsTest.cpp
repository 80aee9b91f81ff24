/*
 * Guards the calls that are scheduled by a method's name given as a string, which the compiler
 * cannot check. One test reads game sources at run time, picks out the names and looks them up in
 * the Methods() table of the matching component. The other plays a single-player match, leaves it
 * and expects no error in the log.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>

#include "game/GameHarness.h"
#include "game/match/GKBox.h"
#include "game/skills/SkillPlayer.h"

namespace soccer::gametest {
namespace {

// A file that cannot be opened yields an empty string, which the caller's check for empty text
// turns into a failure.
std::string Source(const std::string& path) {
  std::ifstream in(std::string(SOCCER_SOURCE_DIR) + "/" + path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Every name a class schedules by name is in that class's own table, so no
// delayed call is ever dropped with an error at run time.
TEST(NamedCalls, EveryLiteralNameResolvesInItsClass) {
  World world;
  world.log().SetEcho(false);
  GameObject& holder = world.CreateObject("Holder");
  holder.SetActive(false);  // tables only: nothing wakes
  struct Case {
    const char* file;
    std::function<Component&()> make;
  };
  // A class spread over several files needs a row for each: Player.cpp and Goalkeeping.cpp are
  // both checked against Player.
  const Case cases[] = {
      {"src/game/match/GameManager.cpp", [&]() -> Component& { return holder.AddComponent<GameManager>(); }},
      {"src/game/match/GKBox.cpp", [&]() -> Component& { return holder.AddComponent<GKBox>(); }},
      {"src/game/player/Player.cpp", [&]() -> Component& { return holder.AddComponent<Player>(); }},
      {"src/game/player/Goalkeeping.cpp", [&]() -> Component& { return holder.AddComponent<Player>(); }},
      {"src/game/ball/Ball.cpp", [&]() -> Component& { return holder.AddComponent<Ball>(); }},
      {"src/game/ball/AuthorityHandler.cpp", [&]() -> Component& { return holder.AddComponent<AuthorityHandler>(); }},
      {"src/game/menus/UIGameMenu.cpp", [&]() -> Component& { return holder.AddComponent<UIGameMenu>(); }},
      {"src/game/skills/SkillPlayer.cpp", [&]() -> Component& { return holder.AddComponent<SkillPlayer>(); }},
  };
  // Captures the name only when a string literal directly follows the parenthesis; a name passed
  // through a variable is not seen.
  const std::regex call(R"re((?:Invoke|InvokeRepeating|CancelInvoke|IsInvoking)\("([A-Za-z0-9_]+)")re");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string text = Source(c.file);
    ASSERT_FALSE(text.empty());
    const Component& component = c.make();
    int names = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), call); it != std::sregex_iterator(); ++it) {
      const std::string name = (*it)[1];
      ++names;
      EXPECT_NE(FindNamedMethod(component.Methods(), name), nullptr) << name;
    }
    // Without this, a file in which the pattern finds nothing would pass unchecked.
    EXPECT_GT(names, 0);
  }
}

TEST(NamedCalls, AWholeSinglePlayerRunLogsNoErrors) {
  GameHarness net;
  net.AddPeer(ArenaScenes::kSinglePlayerArena);
  ASSERT_TRUE(net.Join(0, UIGameMenu::kSinglePlayer));
  net.StepSeconds(8.0);
  {
    World::Scope scope(net.world(0));
    net.menu(0).DisconnectClicked();
  }
  // Lets the disconnection run its course, so errors logged while leaving are caught too.
  net.Step(3);
  for (const LogEntry& e : net.world(0).log().Entries())
    EXPECT_NE(e.level, LogLevel::Error) << e.text;
}

}  // namespace
}  // namespace soccer::gametest
