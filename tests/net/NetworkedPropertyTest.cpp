#include <gtest/gtest.h>

#include "NetHarness.h"
#include "net/InvalidOperationError.h"

namespace soccer::nettest {
namespace {

enum class Team : int32_t { None = 0, Red = 1, Blue = 2 };

// Every kind of networked value, laid out like the footballer's looks.
class Looks : public NetworkBehaviour {
 public:
  int NetworkedWordCount() const override { return 31; }
  Networked<Team> TeamID{this, 0, "TeamID"};
  Networked<NetworkString<16>> Nickname{this, 1, "Nickname"};
  Networked<float> hairGradient{this, 18, "hairGradient"};
  Networked<Color> hairColor{this, 19, "hairColor"};
  Networked<Vector3> spot{this, 23, "spot"};
  Networked<bool> ready{this, 26, "ready"};
  Networked<NetworkObject*> mate{this, 27, "mate"};
  Networked<int32_t> ovr{this, 28, "ovr"};
  Networked<PlayerRef> owner{this, 29, "owner"};
  Networked<int32_t> playerPing{this, 30, "playerPing"};
};

// Declares fewer words than its properties need.
class Miscounted : public NetworkBehaviour {
 public:
  int NetworkedWordCount() const override { return 2; }
  Networked<Vector3> where{this, 0, "where"};
};

class Properties : public ::testing::Test {
 protected:
  void SetUp() override {
    world.log().SetEcho(false);
    world.templates().Register("Looks", [](World& w) -> GameObject& {
      GameObject& go = w.CreateObject("Looks");
      go.AddComponent<NetworkObject>();
      go.AddComponent<Looks>();
      return go;
    });
    world.templates().Register("Miscounted", [](World& w) -> GameObject& {
      GameObject& go = w.CreateObject("Miscounted");
      go.AddComponent<NetworkObject>();
      go.AddComponent<Miscounted>();
      return go;
    });
    runner = &world.CreateObject("Runner").AddComponent<NetworkRunner>();
    ASSERT_TRUE(runner->StartGame({}).Value().ok);
  }
  World world;
  NetworkRunner* runner = nullptr;
};

TEST_F(Properties, EveryTypeReadsBackWhatWasWritten) {
  NetworkObject* o = runner->Spawn("Looks");
  NetworkObject* other = runner->Spawn("Looks");
  ASSERT_TRUE(o && other);
  Looks& l = *o->GetComponent<Looks>();
  l.TeamID = Team::Blue;
  l.Nickname = "Player1234";
  l.hairGradient = 0.25f;
  l.hairColor = Color(0.1f, 0.2f, 0.3f, 1.0f);
  l.spot = Vector3(1, -2, 3.5f);
  l.ready = true;
  l.mate = other;
  l.ovr = 87;
  l.owner = runner->LocalPlayer();
  l.playerPing = std::numeric_limits<int32_t>::min();
  l.ovr += 3;
  EXPECT_EQ(l.TeamID, Team::Blue);
  EXPECT_EQ(l.Nickname.Get(), "Player1234");
  EXPECT_EQ(l.hairGradient, 0.25f);
  EXPECT_EQ(l.hairColor.Get(), Color(0.1f, 0.2f, 0.3f, 1.0f));
  EXPECT_EQ(l.spot.Get(), Vector3(1, -2, 3.5f));
  EXPECT_TRUE(l.ready);
  EXPECT_EQ(l.mate.Get(), other);
  EXPECT_EQ(l.ovr, 90);
  EXPECT_EQ(l.owner.Get(), runner->LocalPlayer());
  EXPECT_EQ(l.playerPing, std::numeric_limits<int32_t>::min());
  // A reference to an object that is gone reads as none.
  runner->Despawn(*other);
  EXPECT_EQ(l.mate.Get(), nullptr);
}

TEST_F(Properties, TextKeepsItsFirstSixteenCharacters) {
  Looks& l = *runner->Spawn("Looks")->GetComponent<Looks>();
  l.Nickname = "一二三四五六七八九十壹贰叁肆伍陆柒";  // seventeen characters
  EXPECT_EQ(l.Nickname.Get().Value(), "一二三四五六七八九十壹贰叁肆伍陆");
  EXPECT_EQ(l.Nickname.Get().Length(), 16u);
  const std::span<uint32_t> words = l.NetworkedWords("Nickname");
  EXPECT_EQ(words[1], 16u) << "the length word";
  EXPECT_EQ(words[2], 0x4E00u) << "one character a word";
  l.Nickname = "ab";
  EXPECT_EQ(words[1], 2u);
  EXPECT_EQ(words[4], 0u) << "the rest is cleared";
  // Words from a peer that make no sense still read as bounded text.
  words[1] = 1000;
  words[2] = 0xFFFFFFFF;
  const std::string read = l.Nickname.Get().Value();
  EXPECT_EQ(Utf8::Decode(read, 100).size(), 16u);
  EXPECT_EQ(Utf8::Decode(read, 1)[0], 0xFFFDu);
}

TEST_F(Properties, AMiscountedLayoutStopsTheSpawn) {
  EXPECT_EQ(runner->Spawn("Miscounted"), nullptr);
  EXPECT_TRUE(world.log().Contains(LogLevel::Error, "Miscounted.where lies outside the 2 networked words"));
}

}  // namespace
}  // namespace soccer::nettest
