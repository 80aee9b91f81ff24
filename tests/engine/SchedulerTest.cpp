/*
 * Steps a World by hand in 0.1 s frames and checks in which frame delayed calls, next-frame
 * callbacks and coroutines run, and that cancelling or destroying their component stops them. A
 * test component records the world time of each call, and the tests compare those records with the
 * times the calls were due. Apart from a coroutine's first stretch, which runs inside
 * StartCoroutine, scheduled work happens only while the world is stepped, so each test schedules
 * first, then steps, then reads the records.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/AsyncResult.h"
#include "engine/core/World.h"

namespace soccer {
namespace {

constexpr float kFrame = 0.1f;

class Timed : public Component {
 public:
  std::vector<double> pings, pongs;
  void Ping() { pings.push_back(world().time().time); }
  void Pong() { pongs.push_back(world().time().time); }
  std::span<const NamedMethod> Methods() const override {
    // Invoke finds its target by these strings. The table is static because the returned span only
    // points into it.
    static constexpr NamedMethod table[] = {Named<&Timed::Ping>("Ping"), Named<&Timed::Pong>("Pong")};
    return table;
  }
};

struct SchedulerFixture : ::testing::Test {
  World world;
  // Members are initialised in declaration order, so world has to stay above this reference, which
  // is dead once a test destroys its object.
  Timed& timed = world.CreateObject("t").AddComponent<Timed>();
};

TEST_F(SchedulerFixture, DelayedCallRunsInTheFirstFrameAtOrPastItsTime) {
  timed.Invoke("Ping", 0.3f);
  EXPECT_TRUE(timed.IsInvoking("Ping"));
  world.StepFrames(2, kFrame);
  EXPECT_TRUE(timed.pings.empty());
  world.Step(kFrame);  // t = 0.3
  ASSERT_EQ(timed.pings.size(), 1u);
  EXPECT_NEAR(timed.pings[0], 0.3, 1e-6);
  EXPECT_FALSE(timed.IsInvoking("Ping"));
}

TEST_F(SchedulerFixture, RepeatingCallKeepsItsRhythmUntilCancelled) {
  // The period counts from the due time, not from the frame that ran the call: the call due at 0
  // runs at 0.1, yet the next still comes at 0.2 rather than 0.3.
  timed.InvokeRepeating("Ping", 0.0f, 0.2f);
  world.RunFor(1.0f, kFrame);
  // Due at 0, 0.2, … 1.0; the first frame (t = 0.1) takes the one due at 0.
  const std::vector<double> expected{0.1, 0.2, 0.4, 0.6, 0.8, 1.0};
  ASSERT_EQ(timed.pings.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(timed.pings[i], expected[i], 1e-6);
  timed.CancelInvoke("Ping");
  EXPECT_FALSE(timed.IsInvoking());
  world.RunFor(1.0f, kFrame);
  EXPECT_EQ(timed.pings.size(), expected.size());
}

TEST_F(SchedulerFixture, SameNameScheduledTwiceRunsTwiceAndCancelTakesBoth) {
  timed.Invoke("Ping", 0.1f);
  timed.Invoke("Ping", 0.3f);
  world.RunFor(0.5f, kFrame);
  EXPECT_EQ(timed.pings.size(), 2u);

  timed.Invoke("Ping", 0.1f);
  timed.Invoke("Ping", 0.2f);
  timed.Invoke("Pong", 0.2f);
  // Both waiting Pings go and Pong stays, so IsInvoking without a name is still true and the ping
  // count remains 2 from the first half.
  timed.CancelInvoke("Ping");
  EXPECT_TRUE(timed.IsInvoking());
  world.RunFor(0.5f, kFrame);
  EXPECT_EQ(timed.pings.size(), 2u);
  EXPECT_EQ(timed.pongs.size(), 1u);
}

TEST_F(SchedulerFixture, UnknownNameLogsAnErrorAndSchedulesNothing) {
  timed.Invoke("Pnig", 0.1f);
  EXPECT_TRUE(world.log().Contains(LogLevel::Error, "Timed has no method named \"Pnig\""));
  EXPECT_FALSE(timed.IsInvoking());
}

TEST_F(SchedulerFixture, DestroyedComponentIsNeverCalled) {
  timed.Invoke("Ping", 0.1f);
  world.Destroy(timed.gameObject());
  world.RunFor(0.5f, kFrame);
  // The count is asked of the scheduler because timed no longer exists; zero means the entry was
  // dropped.
  EXPECT_EQ(world.scheduler().PendingInvokes(), 0u);
}

TEST_F(SchedulerFixture, NextFrameCallWaitsOneFrame) {
  int calls = 0;
  world.scheduler().NextFrame(&timed, [&] { ++calls; });
  EXPECT_EQ(calls, 0);
  world.Step(kFrame);
  EXPECT_EQ(calls, 1);
  world.Step(kFrame);
  EXPECT_EQ(calls, 1);
}

// Queues a next-frame call and a coroutine from inside Update, the way game
// code does; neither may run later in that same frame.
class QueuesInUpdate : public Component {
 public:
  std::vector<uint64_t> callFrames, resumeFrames;
  bool queued = false;
  void Update() override {
    // Update runs again in later frames; without this guard each would queue another call and
    // coroutine, and the expected lists would grow.
    if (queued) return;
    queued = true;
    world().scheduler().NextFrame(this, [this] { callFrames.push_back(world().time().frameCount); });
    StartCoroutine(WaitAFrame());
  }
  Coroutine WaitAFrame() {
    co_await NextFrame{};
    resumeFrames.push_back(world().time().frameCount);
    co_await NextFrame{};
    resumeFrames.push_back(world().time().frameCount);
  }
};

TEST(Scheduler, NextFrameFromUpdateWaitsForTheFollowingFrame) {
  World world;
  auto& q = world.CreateObject("q").AddComponent<QueuesInUpdate>();
  world.Step(kFrame);  // frame 1 queues
  EXPECT_TRUE(q.callFrames.empty());
  EXPECT_TRUE(q.resumeFrames.empty());
  // Runs frames 2 to 4; the last one shows that nothing fires a second time.
  world.StepFrames(3, kFrame);
  EXPECT_EQ(q.callFrames, (std::vector<uint64_t>{2}));
  EXPECT_EQ(q.resumeFrames, (std::vector<uint64_t>{2, 3}));
}

// log and world are held by reference across suspensions, so they must outlive every resumption.
// answer is a copy that still sees a Resolve made through another copy.
Coroutine Sequence(std::vector<std::string>& log, World& world, AsyncResult<int> answer) {
  log.push_back("begin");
  co_await NextFrame{};
  log.push_back("frame " + std::to_string(world.time().frameCount));
  co_await WaitForSeconds{0.5f};
  log.push_back("waited");
  const int value = co_await answer;
  log.push_back("answer " + std::to_string(value));
}

TEST_F(SchedulerFixture, CoroutineResumesOnFramesTimeAndResults) {
  std::vector<std::string> log;
  AsyncResult<int> answer;
  timed.StartCoroutine(Sequence(log, world, answer));
  EXPECT_EQ(log, (std::vector<std::string>{"begin"}));
  world.Step(kFrame);
  EXPECT_EQ(log.back(), "frame 1");
  // The wait starts in frame 1 at t = 0.1 and ends at 0.6. This run stops at 0.5, so only the step
  // after it resumes the coroutine.
  world.RunFor(0.4f, kFrame);
  EXPECT_EQ(log.back(), "frame 1");
  world.Step(kFrame);
  EXPECT_EQ(log.back(), "waited");
  // A worker thread would post this; it lands on the main thread next frame.
  world.Post([answer] { answer.Resolve(42); });
  world.Step(kFrame);
  EXPECT_EQ(log.back(), "answer 42");
  EXPECT_EQ(world.scheduler().RunningCoroutines(), 0u);
}

TEST_F(SchedulerFixture, CoroutineStopsWithItsComponent) {
  std::vector<std::string> log;
  AsyncResult<int> never;
  timed.StartCoroutine(Sequence(log, world, never));
  world.Destroy(timed.gameObject());
  world.RunFor(1.0f, kFrame);
  // Only the part before the first co_await ran; the destroyed component's coroutine is not
  // resumed for the next frame.
  EXPECT_EQ(log, (std::vector<std::string>{"begin"}));
  EXPECT_EQ(world.scheduler().RunningCoroutines(), 0u);
}

}  // namespace
}  // namespace soccer
