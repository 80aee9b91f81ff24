/*
 * Reads JSON through DataFile and DataNode and checks both the typed values and the exact wording
 * of the errors. Most tests parse text held in memory, with Arena supplying one document that
 * mixes good values with deliberately wrong ones. The DataDirTest cases write real files to a
 * temporary directory and load them by name. Failures arrive as DataError exceptions, which
 * ErrorOf turns into strings to compare.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/core/World.h"
#include "engine/data/DataFile.h"
#include "engine/data/FloatRange.h"
#include "engine/data/JsonLimits.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/platform/Application.h"

namespace soccer {
namespace {

namespace fs = std::filesystem;

// The message a failing read throws, or "" when it does not throw.
template <class Fn>
std::string ErrorOf(Fn fn) {
  // Only DataError is caught. Any other exception leaves the function and fails the test, so a
  // read that breaks in some other way is not taken for a proper data error.
  try {
    fn();
  } catch (const DataError& e) {
    return e.what();
  }
  return "";
}

// Several entries are wrong on purpose for the error cases, such as the second goal's two-number
// size, the string in "wrong" and the last two lights. Changing a value here can break tests
// further down.
DataFile Arena() {
  return DataFile::Parse(R"({
    "name": "Stadium",
    "goals": [
      {"size": [7.3, 2.4, 2], "team": 1},
      {"size": [7.3, 2.4], "team": 2, "colour": "#FF000080"}
    ],
    "ball": {"radius": 0.11, "mass": 0.43, "bounce": [0.2, 0.6], "spin": {"min": -1, "max": 1}},
    "lights": ["#fff", [0.5, 0.25, 1.0], [1, 1, 1, 0.5], "red", [2, 0, 0]],
    "players": 6,
    "shadows": true,
    "big": 3000000000,
    "wrong": "12",
    "spawn": [1.5, -2]
  })",
                         "data/arena.json");
}

TEST(DataFile, ReadsTypedValues) {
  const DataFile file = Arena();
  const DataNode root = file.Root();
  EXPECT_EQ(root.Get<std::string>("name"), "Stadium");
  EXPECT_EQ(root.Get<int>("players"), 6);
  EXPECT_TRUE(root.Get<bool>("shadows"));
  EXPECT_EQ(root["goals"].Size(), 2u);
  EXPECT_EQ(root["goals"].At(0).Get<Vector3>("size"), (Vector3{7.3f, 2.4f, 2.0f}));
  EXPECT_EQ(root.Get<Vector2>("spawn"), (Vector2{1.5f, -2.0f}));
  // A range can be written as a two-number array or, as with "spin" below, as an object with min
  // and max.
  EXPECT_EQ(root["ball"].Get<FloatRange>("bounce"), (FloatRange{0.2f, 0.6f}));
  EXPECT_EQ(root["ball"].Get<FloatRange>("spin"), (FloatRange{-1.0f, 1.0f}));
  // The fourth hex pair is alpha: 80 is 128, hence 128 / 255.
  EXPECT_EQ(root["goals"].At(1).Get<Color>("colour"), (Color{1, 0, 0, 128.0f / 255.0f}));
  EXPECT_EQ(root["lights"].At(0).As<Color>(), Color::White());
  // Three numbers leave alpha at 1; a fourth sets it, as in the next light.
  EXPECT_EQ(root["lights"].At(1).As<Color>(), (Color{0.5f, 0.25f, 1.0f, 1.0f}));
  EXPECT_EQ(root["lights"].At(2).As<Color>(), (Color{1, 1, 1, 0.5f}));

  // Optional members: the default only when missing.
  EXPECT_EQ(root["ball"].Get("drag", 0.5f), 0.5f);
  EXPECT_EQ(root["ball"].Get("mass", 1.0f), 0.43f);
  // The limits are inclusive: 6 passes with 6 as the maximum.
  EXPECT_EQ(root.GetIn("players", 2, 6), 6);
  // The key is missing, so the fourth argument is returned as the default.
  EXPECT_EQ(root.GetIn("teams", 1, 2, 2), 2);
  EXPECT_FALSE(root.Has("teams"));

  // Nodes keep their file alive.
  const DataNode ball = Arena().Root()["ball"];
  EXPECT_EQ(ball.Get<float>("radius"), 0.11f);
  EXPECT_EQ(ball.FileName(), "data/arena.json");
}

TEST(DataFile, ErrorsNameTheFileAndTheKeyPath) {
  const DataFile file = Arena();
  const DataNode root = file.Root();
  // Wrapping each read in a std::function<void()> lets reads with different result types sit in
  // one table.
  struct Case {
    std::function<void()> read;
    const char* message;
  };
  // Some cases guard finer rules. A default does not hide a value of the wrong type ("wrong" read
  // as a float). 3000000000 is above the int maximum of 2147483647 and is refused, not wrapped. A
  // colour component of 2 is out of range. The path in the message grows with each step, as in
  // goals[1].size.
  const Case cases[] = {
      {[&] { root["goals"].At(1).Get<Vector3>("size"); },
       "data/arena.json: key \"goals[1].size\" must be an array of 3 numbers"},
      {[&] { root["goals"].At(0).Get<Vector3>("position"); }, "data/arena.json: key \"goals[0].position\" is missing"},
      {[&] { root["goals"].At(2); }, "data/arena.json: key \"goals[2]\" is missing (the array has 2 elements)"},
      {[&] { root.Get<int>("wrong"); }, "data/arena.json: key \"wrong\" must be a whole number"},
      {[&] { root.Get("wrong", 1.0f); }, "data/arena.json: key \"wrong\" must be a number"},
      {[&] { root["ball"].Get<int>("mass"); }, "data/arena.json: key \"ball.mass\" must be a whole number"},
      {[&] { root.Get<int>("big"); }, "data/arena.json: key \"big\" must be a whole number"},
      {[&] { root.Get<bool>("players"); }, "data/arena.json: key \"players\" must be true or false"},
      {[&] { root.Get<std::string>("players"); }, "data/arena.json: key \"players\" must be a string"},
      {[&] { root["name"]["x"]; }, "data/arena.json: key \"name\" must be an object"},
      {[&] { root["ball"].Size(); }, "data/arena.json: key \"ball\" must be an array"},
      {[&] { root["lights"].At(3).As<Color>(); }, "data/arena.json: key \"lights[3]\" must be a colour"},
      {[&] { root["lights"].At(4).As<Color>(); }, "data/arena.json: key \"lights[4]\" must be a colour"},
      {[&] { root["goals"].At(0).Get<FloatRange>("size"); }, "data/arena.json: key \"goals[0].size\" must be a range"},
      {[&] { root.GetIn("players", 1, 4); }, "data/arena.json: key \"players\" must be from 1 to 4 (is 6)"},
      {[&] { root["ball"].GetIn("radius", 0.2f, 1.5f); },
       "data/arena.json: key \"ball.radius\" must be from 0.2 to 1.5 (is 0.11)"},
      {[&] { root["ball"].AllowOnly({"radius", "mass", "bounce"}); },
       "data/arena.json: key \"ball.spin\" is not a known key (known: \"radius\", \"mass\", \"bounce\")"},
      {[&] { root["goals"].At(0).Check(false, "must face the pitch"); },
       "data/arena.json: key \"goals[0]\" must face the pitch"},
      {[&] { DataFile::Parse("[1]", "data/list.json").Root()["a"]; },
       "data/list.json: the top level must be an object"},
  };
  for (const Case& c : cases) {
    const std::string message = ErrorOf(c.read);
    // rfind(text, 0) gives 0 only when the message starts with the text, so a message may carry
    // more detail after the expected part.
    EXPECT_EQ(message.rfind(c.message, 0), 0u) << "got: " << message << "\nwanted: " << c.message;
  }
  // A good read of the same file still works after the failures.
  EXPECT_NO_THROW(root["ball"].AllowOnly({"radius", "mass", "bounce", "spin"}));
}

TEST(DataFile, BadJsonAndDuplicateKeys) {
  // The second line is a space, "b", a colon, a space and then the brace, which makes the brace
  // column 7: the place where a value was due.
  EXPECT_EQ(ErrorOf([] { DataFile::Parse("{\"a\": 1,\n \"b\": }", "data/x.json"); })
                .rfind("data/x.json: bad JSON: parse error at line 2, column 7", 0),
            0u);
  EXPECT_EQ(ErrorOf([] { DataFile::Parse("", "data/x.json"); }).rfind("data/x.json: bad JSON", 0), 0u);
  // The repeated key is refused even inside a nested object, rather than one value silently
  // replacing the other.
  EXPECT_EQ(ErrorOf([] { DataFile::Parse(R"({"a": {"s": 1, "s": 2}})", "data/x.json"); }),
            "data/x.json: key \"s\" appears twice in one object");
  // A number past what a double holds is bad data, not a crash.
  EXPECT_EQ(ErrorOf([] { DataFile::Parse(R"({"a": 1e309})", "data/x.json"); }).rfind("data/x.json: bad JSON", 0), 0u);
  // The same key in two different objects is fine.
  EXPECT_EQ(ErrorOf([] { DataFile::Parse(R"({"a": {"s": 1}, "b": {"s": 2}, "s": 3})", "data/x.json"); }), "");
}

// Nesting is counted on the text, so brackets inside strings (escaped quotes
// included) do not count and the limit itself still reads.
TEST(DataFile, NestingDeeperThanTheLimitIsRefusedBeforeParsing) {
  // Builds arrays nested to the given depth, for example [[[]]] for 3.
  const auto nested = [](size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_EQ(ErrorOf([&] { DataFile::Parse(nested(jsonlimits::kMaxDepth), "data/x.json"); }), "");
  // The bracket that goes one too deep is the 65th character, and the position counts from 1.
  EXPECT_EQ(ErrorOf([&] { DataFile::Parse(nested(jsonlimits::kMaxDepth + 1), "data/x.json"); }),
            "data/x.json: nested deeper than 64 levels at byte 65");
  EXPECT_EQ(ErrorOf([&] { DataFile::Parse(nested(1000000), "data/x.json"); }).rfind("data/x.json: nested", 0), 0u);
  // The text is a string that begins with an escaped quote and goes on with 500 open brackets. If
  // the scan took the escaped quote for the end of the string, it would count the brackets and
  // pass the limit.
  const std::string brackets = "{\"a\": \"\\\"" + std::string(500, '[') + "\"}";
  EXPECT_EQ(ErrorOf([&] { DataFile::Parse(brackets, "data/x.json"); }), "");
  // With a limit of 3, the outer array, the object and the array at byte 8 fit, and the bracket at
  // byte 9 is the fourth level. Had the ] inside the key been counted, the depth would have
  // dropped by one and no fault been found.
  EXPECT_EQ(jsonlimits::DepthFaultAt("[{\"]\": [[]]}]", 3), 9u);
}

// Gives each test an empty directory of its own and deletes it afterwards, so files from one test
// cannot reach another.
class DataDirTest : public ::testing::Test {
 protected:
  DataDirTest() {
    std::string pattern = (fs::temp_directory_path() / "soccer-data-XXXXXX").string();
    // mkdtemp writes the chosen name over the X characters, so it needs a string it can modify.
    dir = mkdtemp(pattern.data());
  }
  // remove_all deletes a symbolic link itself and does not follow it, which matters for the device
  // link made below.
  ~DataDirTest() override { fs::remove_all(dir); }
  void Write(const std::string& name, const std::string& text) {
    fs::create_directories((dir / name).parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of the statement, before
    // the test loads the file.
    std::ofstream(dir / name) << text;
  }
  fs::path dir;
};

TEST_F(DataDirTest, LoadsFromTheAssetsDirectory) {
  Write("arena.json", R"({"players": 6})");
  Write("skins/default.json", R"({"hair": "#123456"})");
  EXPECT_EQ(DataFile::Load(dir, "arena").Root().Get<int>("players"), 6);
  // Callers leave out the extension. The reported name starts with data/ whatever the real
  // directory is, which keeps messages the same on every machine.
  EXPECT_EQ(DataFile::Load(dir, "skins/default").Name(), "data/skins/default.json");

  World world;
  world.log().SetEcho(false);
  // The overload that takes a World finds its directory through the Application service, so this
  // must be set before the load.
  world.Service<Application>().SetAssetsDirectory(dir);
  EXPECT_EQ(DataFile::Load(world, "arena").Root().Get<int>("players"), 6);
}

TEST_F(DataDirTest, MissingFileAndBadNames) {
  const std::string missing = ErrorOf([&] { DataFile::Load(dir, "nope"); });
  // The message holds both the short data name and the real path that was tried.
  EXPECT_EQ(missing.rfind("data/nope.json: cannot read " + (dir / "nope.json").string(), 0), 0u) << missing;
  EXPECT_NE(missing.find("No such file"), std::string::npos);
  fs::create_directories(dir / "folder.json");
  EXPECT_NE(ErrorOf([&] { DataFile::Load(dir, "folder"); }).find("is a directory"), std::string::npos);
  // A link to a device would be read forever; it is refused by what it is, before any read.
  fs::create_symlink("/dev/zero", dir / "zero.json");
  EXPECT_NE(ErrorOf([&] { DataFile::Load(dir, "zero"); }).find("is not a regular file"), std::string::npos);
  Write("big.json", "{}");
  // Extends the file to one byte over the limit without having to write all that content.
  fs::resize_file(dir / "big.json", DataFile::kMaxBytes + 1);
  EXPECT_EQ(ErrorOf([&] { DataFile::Load(dir, "big"); }).rfind("data/big.json: larger than 16 MiB", 0), 0u);
  // These are refused for the form of the name, with the same message for each: parent and current
  // directory steps, an absolute path, a doubled slash, a space and a backslash among them. The
  // directory is therefore not consulted to tell them apart.
  for (const char* name : {"../secret", "/etc/passwd", "a//b", "", "a/./b", "a b", "a\\b"})
    EXPECT_NE(ErrorOf([&] { DataFile::Load(dir, name); }).find("is not valid"), std::string::npos) << name;
}

}  // namespace
}  // namespace soccer
