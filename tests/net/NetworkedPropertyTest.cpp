/*
 * These tests pin down how networked properties map onto the 32-bit words of a behaviour, and what
 * happens when the mapping is wrong. Looks declares its fields once in a layout, which yields the
 * word count, the offsets and the typed properties, while the small classes after it each carry a
 * different placement fault. The fixture registers a template per class and starts a runner, which
 * must happen before a test can spawn. Spawning is where a layout gets checked: a sound one gives
 * an object to write and read through, a faulty one gives null and an error in the world's log.
 */
#include <gtest/gtest.h>

#include "NetHarness.h"
#include "net/InvalidOperationError.h"

namespace soccer::nettest {
namespace {

enum class Team : int32_t { None = 0, Red = 1, Blue = 2 };

// Every kind of networked value, laid out like the footballer's looks.
class Looks : public NetworkBehaviour {
 public:
  // Taken from the layout, so the count follows by itself when a field is added or removed.
  int NetworkedWordCount() const override { return NetworkedState::kWords; }
  using NetworkedState = NetworkedLayout<
      NetworkedField<"TeamID", Team>,
      NetworkedField<"Nickname", NetworkString<16>>,
      NetworkedField<"hairGradient", float>,
      NetworkedField<"hairColor", Color>,
      NetworkedField<"spot", Vector3>,
      NetworkedField<"ready", bool>,
      NetworkedField<"mate", NetworkObject*>,
      NetworkedField<"ovr", int32_t>,
      NetworkedField<"owner", PlayerRef>,
      NetworkedField<"playerPing", int32_t>>;
  // Each member picks its field by name, and with it the type and offset. Passing `this` ties it
  // to the behaviour whose words it reads and writes, so the order of these members does not set
  // the offsets.
  NetworkedState::Property<"TeamID"> TeamID{this};
  NetworkedState::Property<"Nickname"> Nickname{this};
  NetworkedState::Property<"hairGradient"> hairGradient{this};
  NetworkedState::Property<"hairColor"> hairColor{this};
  NetworkedState::Property<"spot"> spot{this};
  NetworkedState::Property<"ready"> ready{this};
  NetworkedState::Property<"mate"> mate{this};
  NetworkedState::Property<"ovr"> ovr{this};
  NetworkedState::Property<"owner"> owner{this};
  NetworkedState::Property<"playerPing"> playerPing{this};
};

// The offsets follow from the types, in the declared order.
static_assert(Looks::NetworkedState::OffsetOf<"Nickname">() == 1);
// Nickname starts at word 1 and takes a length word plus sixteen character words, so the next
// field starts at 1 + 17 = 18.
static_assert(Looks::NetworkedState::OffsetOf<"hairGradient">() == 18);
// hairGradient takes word 18 and the four parts of hairColor words 19-22, which puts spot at 23.
static_assert(Looks::NetworkedState::OffsetOf<"spot">() == 23);
// spot takes words 23-25, and the five one-word fields after it take 26-30, so the total is 31.
static_assert(Looks::NetworkedState::kWords == 31);

// Words placed by hand, as a layout never places them, to make the faults
// a layout cannot show on its own.
class PlacedWords : public NetworkedProperty {
 public:
  // The name given here is the one the error text shows after the class, as in Overlapping.ping.
  PlacedWords(NetworkBehaviour* owner, int first, int count, const char* name)
      : NetworkedProperty(owner, first, count, name, {}) {}
};

// spot takes words 0-2 and ping takes word 2 again. The count of 3 agrees with the highest word
// used, so the overlap is the sole fault.
class Overlapping : public NetworkBehaviour {
 public:
  int NetworkedWordCount() const override { return 3; }
  PlacedWords spot{this, 0, 3, "spot"};
  PlacedWords ping{this, 2, 1, "ping"};
};
class Overcounted : public NetworkBehaviour {  // a count that says fewer words than the properties take
 public:
  int NetworkedWordCount() const override { return 2; }
  PlacedWords where{this, 0, 3, "where"};
};
class Undercounted : public NetworkBehaviour {  // a count with words no property takes at its end
 public:
  int NetworkedWordCount() const override { return 4; }
  PlacedWords where{this, 0, 3, "where"};
};
// team ends at word 0 and ping starts at word 3. The count of 4 matches the end of ping, which
// leaves the hole at words 1-2 as the one thing to report.
class Gapped : public NetworkBehaviour {
 public:
  int NetworkedWordCount() const override { return 4; }
  PlacedWords team{this, 0, 1, "team"};
  PlacedWords ping{this, 3, 1, "ping"};
};
// A layout's field held by two members, and one held by none.
class HeldTwice : public NetworkBehaviour {
 public:
  int NetworkedWordCount() const override { return NetworkedState::kWords; }
  using NetworkedState = NetworkedLayout<NetworkedField<"score", int32_t>, NetworkedField<"ping", int32_t>>;
  NetworkedState::Property<"score"> score{this};
  // The member is called ping but is bound to the "score" field, so both members land on word 0.
  // The error therefore names score twice, as names come from the field and not from the member.
  // Word 1 is left unheld as well, yet the overlap is what gets reported.
  NetworkedState::Property<"score"> ping{this};
};
class HeldByNone : public NetworkBehaviour {
 public:
  int NetworkedWordCount() const override { return NetworkedState::kWords; }
  using NetworkedState = NetworkedLayout<NetworkedField<"score", int32_t>, NetworkedField<"ping", int32_t>>;
  // Bound to word 1, with nothing on word 0. No property comes before the gap, so the error can
  // name just the one after it.
  NetworkedState::Property<"ping"> ping{this};
};

// Registers a template that builds an object with a NetworkObject and the faulty behaviour B. The
// lambda keeps the pointer and not a copy of the text, so `name` must outlive the world's
// templates; the string literals passed in SetUp do.
template <class B>
void RegisterFaulty(World& world, const char* name) {
  world.templates().Register(name, [name](World& w) -> GameObject& {
    GameObject& go = w.CreateObject(name);
    go.AddComponent<NetworkObject>();
    go.AddComponent<B>();
    return go;
  });
}

class Properties : public ::testing::Test {
 protected:
  void SetUp() override {
    // The faulty spawns log errors on purpose. Turning the echo off still leaves them in the log,
    // where the tests search for them.
    world.log().SetEcho(false);
    world.templates().Register("Looks", [](World& w) -> GameObject& {
      GameObject& go = w.CreateObject("Looks");
      go.AddComponent<NetworkObject>();
      go.AddComponent<Looks>();
      return go;
    });
    RegisterFaulty<Overlapping>(world, "Overlapping");
    RegisterFaulty<Overcounted>(world, "Overcounted");
    RegisterFaulty<Undercounted>(world, "Undercounted");
    RegisterFaulty<Gapped>(world, "Gapped");
    RegisterFaulty<HeldTwice>(world, "HeldTwice");
    RegisterFaulty<HeldByNone>(world, "HeldByNone");
    runner = &world.CreateObject("Runner").AddComponent<NetworkRunner>();
    // A failed start ends the set-up here, and gtest then skips the test body, so no test spawns
    // through a runner that is not running.
    ASSERT_TRUE(runner->StartGame({}).Value().ok);
  }
  World world;
  NetworkRunner* runner = nullptr;
};

TEST_F(Properties, EveryTypeReadsBackWhatWasWritten) {
  NetworkObject* o = runner->Spawn("Looks");
  NetworkObject* other = runner->Spawn("Looks");
  // Both pointers are needed below, so a failed spawn must end the test before the first
  // dereference.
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
  // The lowest int32_t has just its sign bit set, so it shows that the trip through an unsigned
  // word keeps the sign.
  l.playerPing = std::numeric_limits<int32_t>::min();
  // A compound assignment has to read the stored value and write the result back: 87 + 3 gives the
  // 90 expected below.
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
  // The limit counts characters and not bytes. Each of these takes three bytes in UTF-8, so the
  // sixteen that are kept make 48 bytes, and the last one is dropped whole.
  l.Nickname = "一二三四五六七八九十壹贰叁肆伍陆柒";  // seventeen characters
  EXPECT_EQ(l.Nickname.Get().Value(), "一二三四五六七八九十壹贰叁肆伍陆");
  EXPECT_EQ(l.Nickname.Get().Length(), 16u);
  // A live view of the words: later writes to Nickname show up in it, and writes to it change what
  // Nickname reads. The indices used here agree with the layout, with the length at 1 and the
  // first character at 2.
  const std::span<uint32_t> words = l.NetworkedWords("Nickname");
  EXPECT_EQ(words[1], 16u) << "the length word";
  EXPECT_EQ(words[2], 0x4E00u) << "one character a word";
  l.Nickname = "ab";
  EXPECT_EQ(words[1], 2u);
  // "ab" fills words 2 and 3. Word 4 held the third character of the longer text, so it is the
  // first that would keep old data if the write did not clear the rest.
  EXPECT_EQ(words[4], 0u) << "the rest is cleared";
  // Words from a peer that make no sense still read as bounded text.
  words[1] = 1000;
  // This is above 0x10FFFF, the highest Unicode code point, so it has to read back as the
  // replacement character U+FFFD.
  words[2] = 0xFFFFFFFF;
  const std::string read = l.Nickname.Get().Value();
  // A length of 1000 is cut to the capacity of 16. Decoding with room for 100 would reveal a
  // longer text, so the 16 comes from the read itself.
  EXPECT_EQ(Utf8::Decode(read, 100).size(), 16u);
  EXPECT_EQ(Utf8::Decode(read, 1)[0], 0xFFFDu);
}

TEST_F(Properties, AFaultyLayoutStopsTheSpawnNamingTheClassAndItsProperties) {
  // Word ranges in the messages include both ends: a property with first word 0 and count 3 prints
  // as words 0-2, and a property of one word prints as a single number.
  const struct {
    const char* templateName;
    const char* error;
  } cases[] = {
      {"Overlapping", "Overlapping.ping (word 2) overlaps Overlapping.spot (words 0-2)"},
      {"Overcounted", "Overcounted declares 2 networked words but its properties take 3 (the last is "
                      "Overcounted.where (words 0-2))"},
      {"Undercounted", "Undercounted declares 4 networked words but its properties take 3"},
      {"Gapped", "Gapped leaves words 1-2 to no property (between team and ping)"},
      {"HeldTwice", "HeldTwice.score (word 0) overlaps HeldTwice.score (word 0)"},
      {"HeldByNone", "HeldByNone leaves word 0 to no property (before ping)"},
  };
  for (const auto& c : cases) {
    // A faulty layout makes Spawn return null instead of throwing. The cases share one log, but
    // each message begins with its own class name, so an earlier case cannot satisfy a later one.
    EXPECT_EQ(runner->Spawn(c.templateName), nullptr) << c.templateName;
    EXPECT_TRUE(world.log().Contains(LogLevel::Error, c.error)) << c.templateName << " should log: " << c.error;
  }
  // A sound layout still spawns beside them.
  EXPECT_NE(runner->Spawn("Looks"), nullptr);
}

}  // namespace
}  // namespace soccer::nettest
