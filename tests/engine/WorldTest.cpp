#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/scene/SceneRegistry.h"

namespace soccer {
namespace {

// Records every lifecycle call into a shared journal.
class Recorder : public Component {
 public:
  explicit Recorder(std::vector<std::string>& journal, std::string tag = "")
      : journal_(journal), tag_(std::move(tag)) {}

  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

 private:
  void Note(const char* what) { journal_.push_back(tag_ + what); }
  std::vector<std::string>& journal_;
  std::string tag_;
};

TEST(World, LifecycleRunsInOrder) {
  std::vector<std::string> journal;  // outlives the World, whose teardown still writes to it
  World world;
  GameObject& go = world.CreateObject("thing");
  go.AddComponent<Recorder>(journal);
  EXPECT_EQ(journal, (std::vector<std::string>{"Awake", "OnEnable"}));

  world.Step(1.0f / 60.0f);
  EXPECT_EQ(journal, (std::vector<std::string>{"Awake", "OnEnable", "Start", "FixedUpdate", "Update",
                                               "LateUpdate"}));
  journal.clear();
  const ObjectId id = go.Id();
  world.Destroy(go);
  EXPECT_EQ(journal, (std::vector<std::string>{"OnDisable", "OnDestroy"}));
  EXPECT_EQ(world.FindById(id), nullptr);
}

TEST(World, InactiveObjectAwakesOnlyWhenActivated) {
  std::vector<std::string> journal;
  World world;
  GameObject& parent = world.CreateObject("parent");
  GameObject& child = world.CreateObject("child", &parent.transform());
  parent.SetActive(false);
  child.AddComponent<Recorder>(journal);
  world.Step(0.1f);
  EXPECT_TRUE(journal.empty());
  parent.SetActive(true);
  EXPECT_EQ(journal, (std::vector<std::string>{"Awake", "OnEnable"}));
  parent.SetActive(false);
  EXPECT_EQ(journal.back(), "OnDisable");
}

// Counts fixed steps and frames, to check the accumulator both ways.
class Counter : public Component {
 public:
  int fixed = 0, frames = 0;
  void FixedUpdate() override { ++fixed; }
  void Update() override { ++frames; }
};

TEST(World, FramesAndFixedStepsInterleave) {
  struct Case {
    float frameDt;
    int frames;
    int expectedFixed;
  };
  // 240 fps: four frames share one step; 20 fps: three steps in each frame.
  for (const Case& c : {Case{1.0f / 240.0f, 240, 60}, Case{1.0f / 20.0f, 20, 60}, Case{1.0f / 60.0f, 60, 60}}) {
    World world;
    Counter& counter = world.CreateObject("c").AddComponent<Counter>();
    world.StepFrames(c.frames, c.frameDt);
    EXPECT_EQ(counter.fixed, c.expectedFixed) << "frame dt " << c.frameDt;
    EXPECT_EQ(counter.frames, c.frames);
  }
}

TEST(World, SceneLoadKeepsSurvivors) {
  World world;
  int built = 0;
  world.scenes().Register(1, "arena", [&](World& w) {
    ++built;
    w.CreateObject("pitch");
  });
  GameObject& keeper = world.CreateObject("ads");
  world.DontDestroyOnLoad(keeper);
  world.CreateObject("menu");
  world.LoadScene(1);
  EXPECT_EQ(world.ActiveScene(), 1);
  EXPECT_NE(world.Find("ads"), nullptr);
  EXPECT_EQ(world.Find("menu"), nullptr);
  EXPECT_NE(world.Find("pitch"), nullptr);

  // During a frame the reload waits for the frame's end.
  world.Step(0.016f);
  world.ReloadScene();
  EXPECT_EQ(built, 2);
  EXPECT_EQ(world.Objects().size(), 2u);
  world.LoadScene(7);
  EXPECT_TRUE(world.log().Contains(LogLevel::Error, "no scene with build index 7"));
}

}  // namespace
}  // namespace soccer

namespace soccer {
namespace {

// A duplicate singleton removes itself from inside Awake, outside any frame.
class SelfDestroying : public Component {
 public:
  void Awake() override { world().Destroy(gameObject()); }
};

TEST(World, DestroyInsideAwakeOutsideAFrameWaitsForTheSetUpToFinish) {
  World world;
  GameObject& go = world.CreateObject("duplicate");
  const ObjectId id = go.Id();
  go.AddComponent<SelfDestroying>();  // must not free the object under AddComponent
  EXPECT_EQ(world.FindById(id), nullptr);
  EXPECT_TRUE(world.Objects().empty());
}

}  // namespace
}  // namespace soccer

namespace soccer {
namespace {

class Shape : public Component {};
class Round : public Shape {};
class Square : public Shape {};

std::vector<std::string> NamesOf(const std::vector<Shape*>& shapes) {
  std::vector<std::string> out;
  for (const Shape* s : shapes) out.push_back(s->gameObject().Name());
  return out;
}

// The searches remember what they found; each change below must still show.
TEST(World, TypeSearchesFollowAddsDestroysActivityAndParents) {
  World world;
  GameObject& a = world.CreateObject("a");
  a.AddComponent<Round>();
  GameObject& b = world.CreateObject("b");
  b.AddComponent<Square>();
  world.CreateObject("plain").AddComponent<Counter>();
  EXPECT_EQ(NamesOf(world.FindObjectsOfType<Shape>()), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(world.FindObjectOfType<Square>()->gameObject().Name(), "b");

  // A newer one joins at the end; a derived search sees only its own.
  GameObject& c = world.CreateObject("c");
  c.AddComponent<Round>();
  EXPECT_EQ(NamesOf(world.FindObjectsOfType<Shape>()), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(world.FindObjectsOfType<Round>().size(), 2u);

  // Destroyed: gone at once, and freed at the flush without a dangling entry.
  world.Destroy(a);
  EXPECT_EQ(NamesOf(world.FindObjectsOfType<Shape>()), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(world.FindObjectOfType<Round>()->gameObject().Name(), "c");

  // Under an inactive parent, then back under an active one.
  GameObject& hidden = world.CreateObject("hidden");
  hidden.SetActive(false);
  c.transform().SetParent(&hidden.transform(), false);
  EXPECT_EQ(world.FindObjectOfType<Round>(), nullptr);
  EXPECT_NE(world.FindObjectOfType<Round>(true), nullptr);
  c.transform().SetParent(nullptr, false);
  EXPECT_NE(world.FindObjectOfType<Round>(), nullptr);

  b.GetComponent<Square>()->SetEnabled(false);
  EXPECT_EQ(world.FindObjectOfType<Square>(), nullptr);
  EXPECT_EQ(world.FindObjectsOfType<Shape>(true).size(), 2u);
  world.Destroy(*c.GetComponent<Round>());
  EXPECT_EQ(world.FindObjectsOfType<Shape>(true).size(), 1u);
}

// Components that could not start at first start later, when what held them
// back changes, and their hooks still run in creation order.
TEST(World, LateStartersStartWhenFreedAndKeepCreationOrder) {
  std::vector<std::string> journal;
  World world;
  GameObject& hidden = world.CreateObject("hidden");
  hidden.SetActive(false);
  GameObject& late = world.CreateObject("late", &hidden.transform());
  late.AddComponent<Recorder>(journal, "late.");
  world.CreateObject("early").AddComponent<Recorder>(journal, "early.");
  Recorder& off = world.CreateObject("off").AddComponent<Recorder>(journal, "off.");
  off.SetEnabled(false);
  world.Step(1.0f / 60.0f);
  world.Step(1.0f / 60.0f);  // nothing changed: nothing more starts
  journal.clear();

  const auto startsAndUpdates = [&] {
    std::vector<std::string> out;
    for (const std::string& line : journal)
      if (line.ends_with(".Update") || line.ends_with(".Start")) out.push_back(line);
    journal.clear();
    return out;
  };
  hidden.SetActive(true);
  world.Step(1.0f / 60.0f);
  EXPECT_EQ(startsAndUpdates(), (std::vector<std::string>{"late.Start", "late.Update", "early.Update"}));
  off.SetEnabled(true);  // on its own, with nothing else changing this frame
  world.Step(1.0f / 60.0f);
  EXPECT_EQ(startsAndUpdates(),
            (std::vector<std::string>{"off.Start", "late.Update", "early.Update", "off.Update"}));
}

// A component that keeps only some of the per-frame hooks.
class UpdateOnly : public Component {
 public:
  UpdateOnly(std::vector<std::string>& journal, std::string tag) : journal_(journal), tag_(std::move(tag)) {}
  void Update() override { journal_.push_back(tag_ + ".Update"); }

 private:
  std::vector<std::string>& journal_;
  std::string tag_;
};
class LateOnly : public Component {
 public:
  explicit LateOnly(std::vector<std::string>& journal) : journal_(journal) {}
  void LateUpdate() override { journal_.push_back("late.LateUpdate"); }

 private:
  std::vector<std::string>& journal_;
};
class NoHooks : public Component {};

TEST(World, HooksKeepTheirOrderAsComponentsWithoutThemDropOutAndOthersComeAndGo) {
  std::vector<std::string> journal;
  World world;
  GameObject& a = world.CreateObject("a");
  a.AddComponent<UpdateOnly>(journal, "a");
  world.CreateObject("none").AddComponent<NoHooks>();
  world.CreateObject("late").AddComponent<LateOnly>(journal);
  GameObject& b = world.CreateObject("b");
  b.AddComponent<UpdateOnly>(journal, "b");
  const std::vector<std::string> frame{"a.Update", "b.Update", "late.LateUpdate"};
  for (int i = 0; i < 3; ++i) {
    world.Step(1.0f / 60.0f);
    EXPECT_EQ(journal, frame) << "frame " << i;
    journal.clear();
  }
  world.Destroy(a);
  world.CreateObject("c").AddComponent<UpdateOnly>(journal, "c");
  b.SetActive(false);
  world.Step(1.0f / 60.0f);
  EXPECT_EQ(journal, (std::vector<std::string>{"c.Update", "late.LateUpdate"}));
  journal.clear();
  b.SetActive(true);  // still listed while it was away
  world.Step(1.0f / 60.0f);
  EXPECT_EQ(journal, (std::vector<std::string>{"b.Update", "c.Update", "late.LateUpdate"}));
}

// Calling the base hook first is a common habit; it must not cost the
// component its place in any hook's list, whether the base is Component
// itself or a component class between.
class CallsBaseHooks : public Component {
 public:
  explicit CallsBaseHooks(std::vector<std::string>& journal) : journal_(journal) {}

 protected:
  void FixedUpdate() override {
    Component::FixedUpdate();
    journal_.push_back("FixedUpdate");
  }
  void Update() override {
    Component::Update();
    journal_.push_back("Update");
  }
  void LateUpdate() override {
    Component::LateUpdate();
    journal_.push_back("LateUpdate");
  }
  std::vector<std::string>& journal_;
};
class CallsBaseThroughAMiddleClass : public CallsBaseHooks {
 public:
  using CallsBaseHooks::CallsBaseHooks;

 protected:
  void Update() override {
    CallsBaseHooks::Update();
    journal_.push_back("Update again");
  }
};

TEST(World, AHookThatCallsTheBaseHookKeepsRunning) {
  std::vector<std::string> direct, middle;
  World world;
  world.CreateObject("direct").AddComponent<CallsBaseHooks>(direct);
  world.CreateObject("middle").AddComponent<CallsBaseThroughAMiddleClass>(middle);
  for (int i = 0; i < 3; ++i) {
    direct.clear();
    middle.clear();
    world.Step(1.0f / 60.0f);  // one fixed step a frame at the default rate
    EXPECT_EQ(direct, (std::vector<std::string>{"FixedUpdate", "Update", "LateUpdate"})) << "frame " << i;
    EXPECT_EQ(middle, (std::vector<std::string>{"FixedUpdate", "Update", "Update again", "LateUpdate"}))
        << "frame " << i;
  }
}

}  // namespace
}  // namespace soccer

namespace soccer {
namespace {

// GetComponent remembers its answers; adding and destroying must change them.
TEST(World, GetComponentAnswersFollowAddsAndDestroys) {
  World world;
  GameObject& go = world.CreateObject("holder");
  EXPECT_EQ(go.GetComponent<Shape>(), nullptr);
  Square& square = go.AddComponent<Square>();
  EXPECT_EQ(go.GetComponent<Shape>(), &square);
  Round& round = go.AddComponent<Round>();
  EXPECT_EQ(go.GetComponent<Shape>(), &square);  // still the first in order
  EXPECT_EQ(go.GetComponent<Round>(), &round);
  world.Destroy(square);
  EXPECT_EQ(go.GetComponent<Shape>(), &round);
  EXPECT_EQ(go.GetComponent<Square>(), nullptr);
}

}  // namespace
}  // namespace soccer

namespace soccer {
namespace {

struct Tally {
  explicit Tally(World&) {}
  int count = 0;
};

TEST(World, ServiceIsMadeOnceAndFoundOnlyAfterwards) {
  World world;
  EXPECT_EQ(world.FindService<Tally>(), nullptr);
  EXPECT_EQ(world.FindService<Tally>(), nullptr);  // asking twice makes nothing
  Tally& tally = world.Service<Tally>();
  ++tally.count;
  EXPECT_EQ(world.FindService<Tally>(), &tally);
  EXPECT_EQ(world.Service<Tally>().count, 1);
}

}  // namespace
}  // namespace soccer
