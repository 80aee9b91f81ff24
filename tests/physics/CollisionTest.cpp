/*
 * Checks which contact and trigger reports reach listeners, in what order, and how layers and the
 * listeners' own actions change them. Journal components write what they hear as text into a
 * vector owned by the test, which steps the world and then compares the entries. Stay reports can
 * repeat from step to step, so sequences are squashed first. Journals keep only a reference to the
 * vector, so the world must not be stepped once it is gone.
 */
#include <string>
#include <vector>

#include "PhysicsFixture.h"
#include "physics/PhysicsListener.h"

namespace soccer {
namespace {

using CollisionTest = PhysicsFixture;

// Writes every report it hears as "kind:other" into a shared journal.
class Journal : public Component, public PhysicsListener {
 public:
  Journal(std::vector<std::string>& out, std::string tag) : out_(out), tag_(std::move(tag)) {}
  void OnCollisionEnter(const Collision& c) override {
    Note("enter", c.gameObject().Name());
    lastImpact = c.relativeVelocity;
    // A report may carry no contact points, so the first is read only when there is one; otherwise
    // the normal is zero.
    lastNormal = c.contactCount > 0 ? c.contacts[0].normal : Vector3::Zero();
  }
  void OnCollisionExit(const Collision& c) override { Note("exit", c.gameObject().Name()); }
  void OnTriggerEnter(Collider& other) override { Note("tenter", other.gameObject().Name()); }
  void OnTriggerStay(Collider& other) override { Note("tstay", other.gameObject().Name()); }
  void OnTriggerExit(Collider& other) override { Note("texit", other.gameObject().Name()); }

  Vector3 lastImpact, lastNormal;

 private:
  // The tag tells journals apart when they share one vector: "floor." with "enter" and "ball"
  // gives "floor.enter:ball".
  void Note(const char* kind, const std::string& other) { out_.push_back(tag_ + kind + ":" + other); }
  std::vector<std::string>& out_;
  std::string tag_;
};

// Runs of the same entry collapse into one, so a journal reads as a sequence of states.
std::vector<std::string> Squash(const std::vector<std::string>& in) {
  std::vector<std::string> out;
  // Only neighbours collapse: enter, stay, stay, exit becomes enter, stay, exit, while a second
  // enter after the exit would still show up and fail the comparison.
  for (const auto& s : in)
    if (out.empty() || out.back() != s) out.push_back(s);
  return out;
}

TEST_F(CollisionTest, BallHittingThePitchIsReportedToBothSides) {
  std::vector<std::string> journal;
  BoxCollider& floor = Floor();
  floor.gameObject().AddComponent<Journal>(journal, "floor.");
  Ball ball = MakeBall({0, 2, 0});
  Journal& ballEars = ball.object.AddComponent<Journal>(journal, "ball.");
  Step(50);  // a 1.9 m fall takes about 0.62 s
  ASSERT_FALSE(journal.empty());
  // The ball was created after the floor, so the floor hears first.
  EXPECT_EQ(journal[0], "floor.enter:ball");
  EXPECT_EQ(journal[1], "ball.enter:floor");
  EXPECT_LT(ballEars.lastImpact.y, -4.0f);  // falling at ~6 m/s when it hit
  EXPECT_NEAR(ballEars.lastNormal.y, 1.0f, 1e-3f);  // pushes the ball up

  // Thrown up and away it leaves the floor.
  journal.clear();
  // At 5 m/s the ball climbs for about half a second, far longer than the five steps taken, so no
  // new landing can add entries.
  ball.body.SetVelocity({0, 5, 0});
  Step(5);
  EXPECT_EQ(Squash(journal), (std::vector<std::string>{"floor.exit:ball", "ball.exit:floor"}));
}

TEST_F(CollisionTest, TriggerReportsEnterStayExit) {
  std::vector<std::string> journal;
  // The goal spans x = 2.5 to 3.5. At 6 m/s the ball covers about 6 m in the 60 steps, so it
  // enters, crosses and leaves within the run.
  BoxCollider& goal = StaticBox("goal", {3, 1, 0}, {1, 2, 2});
  goal.SetTrigger(true);
  goal.gameObject().AddComponent<Journal>(journal, "");
  Ball ball = MakeBall({0, 1, 0});
  // Without gravity the ball stays level with the goal, and its velocity can be held against the
  // starting 6 m/s at the end.
  ball.body.useGravity = false;
  ball.body.SetVelocity({6, 0, 0});
  Step(60);
  EXPECT_EQ(Squash(journal), (std::vector<std::string>{"tenter:ball", "tstay:ball", "texit:ball"}));
  // The trigger never pushed the ball.
  EXPECT_NEAR(ball.body.Velocity().x, 6.0f, 1e-4f);
}

TEST_F(CollisionTest, FootballerEntersAVolume) {
  std::vector<std::string> journal;
  BoxCollider& box = StaticBox("gkbox", {2, 1, 0}, {1, 2, 4});
  box.SetTrigger(true);
  box.gameObject().AddComponent<Journal>(journal, "");
  Floor();
  CharacterController& cc = Footballer({0, 0, 0});
  for (int i = 0; i < 60; ++i) {
    // The footballer has no Rigidbody and advances only through Move, yet must raise the same
    // trigger reports as the ball. About 4 m of travel takes it past the volume, which ends at x =
    // 2.5.
    cc.Move({4, 0, 0});
    Step();
  }
  EXPECT_EQ(Squash(journal), (std::vector<std::string>{"tenter:footballer", "tstay:footballer", "texit:footballer"}));
}

TEST_F(CollisionTest, OwnTriggerFollowsItsBodyAndNeverReportsIt) {
  std::vector<std::string> journal;
  Floor();
  Ball ball = MakeBall({0, 3, 0}, 0.11f, 8);
  ball.object.AddComponent<Journal>(journal, "");
  GameObject& reach = world.CreateObject("reach", &ball.object.transform());
  // A layer of its own lets the queries below find the volume without also hitting the ball or the
  // floor.
  reach.layer = 10;
  SphereCollider& volume = reach.AddComponent<SphereCollider>(1.0f);
  volume.SetTrigger(true);
  ball.body.SetVelocity({2, 0, 0});
  Step(60);
  // The ball sits inside its own volume throughout, so a report between the two would name "reach"
  // here. Entries for the floor are expected and pass.
  for (const auto& entry : journal) EXPECT_EQ(entry.find("reach"), std::string::npos) << entry;
  // The trigger rode along: it is found around the ball, not where it started.
  const Vector3 at = ball.object.transform().Position();
  EXPECT_GT(at.x, 1.5f);
  // A point 0.8 m from the ball's centre is outside the ball, whose radius is 0.11, but inside the
  // 1 m volume. The second query looks where the volume was at the start and must find nothing.
  const auto found = physics.OverlapSphere(at + Vector3{0.8f, 0, 0}, 0.1f, LayerMask::Layer(10));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], &volume);
  EXPECT_TRUE(physics.OverlapSphere({-0.8f, 3, 0}, 0.1f, LayerMask::Layer(10)).empty());
  // The child has no Rigidbody of its own; its collider belongs to the body on the parent.
  EXPECT_EQ(volume.AttachedRigidbody(), &ball.body);
}

TEST_F(CollisionTest, LayerMatrixLetsTheBallThroughAFootballer) {
  constexpr int kFootballers = 8, kBall = 9;
  // A fresh World for each setting keeps the layer matrix and the positions of one run out of the
  // other.
  for (const bool ignore : {false, true}) {
    World w;
    w.log().SetEcho(false);
    PhysicsWorld& pw = w.Service<PhysicsWorld>();
    pw.IgnoreLayerCollision(kBall, kFootballers, ignore);
    EXPECT_EQ(pw.GetIgnoreLayerCollision(kFootballers, kBall), ignore);  // symmetric
    EXPECT_EQ(pw.LayerCollisionMask(kBall).Contains(kFootballers), !ignore);

    GameObject& player = w.CreateObject("footballer");
    player.layer = kFootballers;
    CharacterController& cc = player.AddComponent<CharacterController>();
    // There is no floor in this world, so gravity would drop the footballer out of the ball's
    // path.
    cc.SetGravity(0.0f);
    GameObject& ballObject = w.CreateObject("ball");
    ballObject.layer = kBall;
    ballObject.transform().SetPosition({-3, 1, 0});
    ballObject.AddComponent<SphereCollider>(0.11f);
    Rigidbody& ball = ballObject.AddComponent<Rigidbody>(0.43f);
    ball.useGravity = false;
    ball.SetVelocity({10, 0, 0});
    for (int i = 0; i < 60; ++i) {
      cc.Move(Vector3::Zero());
      w.Step(kDt);
    }
    const float x = ballObject.transform().Position().x;
    if (ignore) {
      // Unhindered, the ball goes from -3 to about 7 in one second at 10 m/s.
      EXPECT_GT(x, 5.0f) << "went through";
      EXPECT_NEAR(ball.Velocity().x, 10.0f, 1e-3f);
    } else {
      EXPECT_LT(x, -0.4f) << "bounced off";
      EXPECT_LT(ball.Velocity().x, 0.0f);
    }
    EXPECT_NEAR(player.transform().Position().x, 0.0f, 1e-4f);  // a dynamic body never moves a controller
  }
}

TEST_F(CollisionTest, IgnoringLayersStopsTriggersToo) {
  std::vector<std::string> journal;
  // Without a third argument the call turns ignoring on; passing false below restores the pair.
  physics.IgnoreLayerCollision(3, 4);
  BoxCollider& zone = StaticBox("zone", {3, 1, 0}, {1, 2, 2}, 3);
  zone.SetTrigger(true);
  zone.gameObject().AddComponent<Journal>(journal, "");
  Ball ball = MakeBall({0, 1, 0}, 0.11f, 4);
  ball.body.useGravity = false;
  ball.body.SetVelocity({6, 0, 0});
  Step(60);
  EXPECT_TRUE(journal.empty());

  physics.IgnoreLayerCollision(3, 4, false);
  // Nothing has slowed the ball, so putting it back at the start repeats the same flight with only
  // the layer setting changed. The jump back across the zone must not count as a visit.
  ball.body.SetPosition({0, 1, 0});
  Step(60);
  EXPECT_EQ(Squash(journal), (std::vector<std::string>{"tenter:ball", "tstay:ball", "texit:ball"}));

  physics.IgnoreLayerCollision(3, 40);  // refused, said so
  EXPECT_TRUE(world.log().Contains(LogLevel::Warning, "IgnoreLayerCollision"));
}

// A listener that switches the other collider off when touched.
class Switcher : public Component, public PhysicsListener {
 public:
  // This switches an object off while reports are still being handed out, so a listener on that
  // object must not be called for the same contact afterwards.
  void OnCollisionEnter(const Collision& c) override { c.gameObject().SetActive(false); }
};

TEST_F(CollisionTest, ListenerMayDisableWhatItTouches) {
  Floor().gameObject().AddComponent<Switcher>();
  std::vector<Ball> balls;
  // At 1 m apart the balls never touch each other, so each one's only contact is with the pitch.
  // They fall just 0.19 m, well within the 30 steps.
  for (int i = 0; i < 4; ++i) balls.push_back(MakeBall({i * 1.0f, 0.3f, 0}));
  std::vector<std::string> journal;
  balls[3].object.AddComponent<Journal>(journal, "");
  Step(30);
  for (const Ball& b : balls) EXPECT_FALSE(b.object.ActiveSelf());
  // The last ball was switched off by the pitch's report, before its own.
  EXPECT_TRUE(journal.empty());
}

}  // namespace
}  // namespace soccer
