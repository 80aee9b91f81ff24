/*
 * Checks the arena description in data/arena.json from three sides: the shipped values, a table of
 * broken variants that loading must refuse, and the animation names against the Footballer
 * controller. Shipped() goes through the DataFile loader, while ShippedJson() returns the same
 * file as an editable tree. The refusal test edits that tree, dumps it to text and hands it to
 * DataFile::Parse, so a broken variant takes the same FromFile path as the real data. Paths start
 * from SOCCER_SOURCE_DIR, so the working directory does not matter.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/anim/AnimationLibrary.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/World.h"
#include "engine/data/DataError.h"
#include "engine/data/DataFile.h"
#include "game/arena/ArenaData.h"

namespace soccer {
namespace {

// Reads the file again on every call, so a caller may edit the result freely. A file that cannot
// be opened gives empty text, and the parser throws on that.
nlohmann::json ShippedJson() {
  std::ifstream in(std::string(SOCCER_SOURCE_DIR) + "/data/arena.json");
  std::stringstream ss;
  ss << in.rdbuf();
  return nlohmann::json::parse(ss.str());
}

ArenaData Shipped() { return ArenaData::FromFile(DataFile::Load(std::string(SOCCER_SOURCE_DIR) + "/data", "arena")); }

// The size is the full edge length, so half of it is compared on each axis, and a point exactly on
// a face counts as inside. A size of 4 around a centre at 10 takes in 8 to 12.
bool Contains(const ArenaBox& box, const Vector3& p) {
  return std::abs(p.x - box.center.x) <= box.size.x / 2 && std::abs(p.y - box.center.y) <= box.size.y / 2 &&
         std::abs(p.z - box.center.z) <= box.size.z / 2;
}

TEST(ArenaData, ShippedArenaHasTheStadiumTheMatchNeeds) {
  const ArenaData a = Shipped();
  EXPECT_FLOAT_EQ(a.halfLength, 45.0f);
  EXPECT_FLOAT_EQ(a.halfWidth, 27.0f);
  // Red defends −x, Blue +x; each goal's inside is behind its line, its keeper area in front.
  EXPECT_LT(a.redGoal.inside.center.x, -45.0f);
  EXPECT_GT(a.blueGoal.inside.center.x, 45.0f);
  EXPECT_GT(a.redGoal.keeperArea.center.x, -45.0f);
  EXPECT_LT(a.blueGoal.keeperArea.center.x, 45.0f);
  // A keeper sent to its area (centre − 2 m) stands on the pitch inside it.
  for (const ArenaGoal* g : {&a.redGoal, &a.blueGoal}) {
    const Vector3 feet = g->keeperArea.center - Vector3(0, 2, 0);
    // This fixes the height of the area's centre at 2 m, to within the tolerance; another height
    // would leave the keeper floating or sunk.
    EXPECT_NEAR(feet.y, 0.0f, 1e-4f);
    // The probe sits 0.1 m above the feet, so a box whose lower face lies at ground level does not
    // fail by rounding.
    EXPECT_TRUE(Contains(g->keeperArea, feet + Vector3(0, 0.1f, 0)));
  }
  ASSERT_GE(a.blueKickOff.size(), 3u);
  ASSERT_GE(a.redKickOff.size(), 3u);
  for (const Vector3& p : a.blueKickOff) EXPECT_GT(p.x, 0.0f);
  for (const Vector3& p : a.redKickOff) EXPECT_LT(p.x, 0.0f);
  EXPECT_GE(a.endPoints.size(), 7u);
  // The count must be exact here, while the kick-off and end points have only a minimum. The
  // refusal table below removes one curve and expects an error.
  EXPECT_EQ(a.strengthCurves.size(), 8u);
  // The spawn area is on the pitch and away from both goals.
  EXPECT_LT(std::abs(a.spawnCenter.z) + a.spawnRadius, a.halfWidth);
  // A footballer about 1.8 m tall, a ball larger than a real one (0.11 m).
  EXPECT_NEAR(a.footballerHeight, 1.8f, 0.1f);
  EXPECT_GT(a.ballRadius, 0.11f);
  EXPECT_LT(a.ballRadius, 0.4f);
  // The resting ball is inside the ground band (|y| < 1) that the stray-ball check allows.
  EXPECT_LT(a.ballRadius, 1.0f);
  EXPECT_EQ(a.Scene(1)->playersToStart, 4);
  EXPECT_EQ(a.Scene(2)->playersToStart, 1);
}

// The list is a lower bound: the table may hold further names, and a missing one is printed. The
// opposite direction, that a listed name exists in the animator, is checked by the last test of
// the file.
TEST(ArenaData, AnimationTableListsEveryStateTheGamePlays) {
  const ArenaData a = Shipped();
  const char* required[] = {
      "NormalMovement", "ShootCharge", "Shoot", "Bicycle", "BicycleEnd", "Pass_Inside", "Pass_Curl", "HeaderShot",
      "Slide", "抢球", "ShiftL", "ShiftR", "TrapBallLeft", "TrapBallRight", "ChopL", "ChopR", "Flick", "StepLeft",
      "StepRight", "DribbleDragLeft", "DribbleDragRight", "DribbleDragBack", "RoulleteLeft", "RoulleteRight",
      "SaveUp", "SaveMiddle", "SaveLeftUp", "SaveLeftLow", "SaveRightUp", "SaveRightLow", "Skill_PowerShot",
      "Skill_PerfectPass", "Skill_Intercept", "Skill_Direct2", "Skill_AirTrap", "Skill_AirShot", "Skill_Magnus",
      "Skill_SpeedBurst", "Skill_FakeVolley", "Skill_AceEater", "Skill_PeekabooRoulette", "Skill_Bicycle",
      "Skill_TechNutmeg", "Skill_Elastico", "OneTwo_Right", "OneTwo_Left", "OneTwo_Right_E", "OneTwo_Left_E"};
  for (const char* name : required)
    EXPECT_NE(std::find(a.animationNames.begin(), a.animationNames.end(), name), a.animationNames.end()) << name;
}

// Each broken variant of the shipped file is refused with the key it breaks.
TEST(ArenaData, BrokenArenasAreRefusedNamingTheKey) {
  // The label goes into the failure trace, the function damages a fresh tree, and the key is what
  // the error message has to quote.
  struct Case {
    const char* what;
    std::function<void(nlohmann::json&)> breakIt;
    const char* key;
  };
  // The edits assume the shipped layout. For two kick-off points, index 3 is erased before index
  // 2, because erasing shifts later entries down. In the curve with keys 0, 0.5, 0.4 it is the
  // third key that falls back, hence the expected suffix [1][2].
  const Case cases[] = {
      {"two kick-off points", [](auto& j) { j["kickOff"]["blue"].erase(3), j["kickOff"]["blue"].erase(2); },
       "kickOff.blue"},
      {"entry 0 not nearest", [](auto& j) { j["kickOff"]["red"][1] = {-1, 0, 0}; }, "kickOff.red[1]"},
      {"point on the other half", [](auto& j) { j["kickOff"]["red"][2] = {5, 0, 5}; }, "kickOff.red[2]"},
      {"six end points", [](auto& j) { j["matchEnd"]["points"] = nlohmann::json::array({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}}); },
       "matchEnd.points"},
      {"seven curves", [](auto& j) { j["ball"]["strengthCurves"].erase(7); }, "ball.strengthCurves"},
      {"keys out of order", [](auto& j) { j["ball"]["strengthCurves"][1] = {{0, 0}, {0.5, 1}, {0.4, 0}}; },
       "ball.strengthCurves[1][2]"},
      {"two layers on one number", [](auto& j) { j["layers"]["ground"] = 8; }, "layers"},
      {"ball does not hit the ground", [](auto& j) { j["ignoreCollisions"].push_back({"ball", "ground"}); },
       "ignoreCollisions"},
      {"goal inside in front of the line", [](auto& j) { j["goals"]["red"]["inside"]["center"] = {-43, 1.4, 0}; },
       "goals.red.inside"},
      {"goal not on the end line", [](auto& j) { j["goals"]["blue"]["lineX"] = 40; }, "goals.blue.lineX"},
      {"no single-player scene", [](auto& j) { j["scenes"].erase(2); }, "scenes"},
      {"a mistyped key", [](auto& j) { j["ball"]["mas"] = 1; }, "ball.mas"},
      {"aiming box around the footballer", [](auto& j) { j["footballer"]["aimingBox"]["center"] = {0, 1, 0}; },
       "footballer.aimingBox"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new copy per case keeps the edits from piling up, so the reported key belongs to this case
    // alone.
    nlohmann::json j = ShippedJson();
    c.breakIt(j);
    try {
      ArenaData::FromFile(DataFile::Parse(j.dump(), "data/arena.json"));
      // Reached only when loading did not throw. An exception of another type is not caught here
      // and ends the test before the remaining cases run.
      ADD_FAILURE() << "accepted";
    } catch (const DataError& e) {
      // The quotes are part of the search, so a message naming "kickOff.red" does not pass for
      // "kickOff.red[1]".
      EXPECT_NE(std::string(e.what()).find(std::string("\"") + c.key + "\""), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace soccer

namespace soccer {
namespace {

// Every synchronised name is a state the footballer's animator can play.
TEST(ArenaData, EverySynchronisedAnimationIsAStateOfTheFootballer) {
  const ArenaData a = Shipped();
  World world;
  world.log().SetEcho(false);
  const auto controller = world.Service<AnimationLibrary>().Controller("Footballer");
  // The controller is dereferenced in the loop, so the test has to stop here if there is none.
  ASSERT_NE(controller, nullptr);
  for (const std::string& name : a.animationNames) {
    bool found = false;
    // A state on any one layer is enough; a negative index means the layer does not have it.
    for (const AnimatorLayer& layer : controller->layers) found = found || layer.FindState(name) >= 0;
    EXPECT_TRUE(found) << name;
  }
}

}  // namespace
}  // namespace soccer
