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
