/*
 * Runs a NetworkRunner in single mode, with no server, and checks that networked gameplay code
 * behaves there as it does in a session. SetUp builds the world, the scene and the runner but does
 * not start the session, so that a test can also look at the state before Start. Once started, the
 * local player has authority over the scene and over what it spawns, and RPCs run within the call.
 * Ticks and change callbacks come only when the world is stepped.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "NetHarness.h"
#include "net/InvalidOperationError.h"

namespace soccer::nettest {
namespace {

// One peer, no server: the single-player session of the menu's start condition 0.
class SinglePlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    world.log().SetEcho(false);
    // The scene must be registered before LoadScene can build it. It is loaded before the runner
    // exists, so the GameManager is present but not yet spawned on the network.
    world.scenes().Register(kSceneIndex, "arena", BuildArena);
    RegisterTemplates(world);
    world.LoadScene(kSceneIndex);
    runner = &world.CreateObject("Runner").AddComponent<NetworkRunner>();
  }
  StartGameResult Start() {
    StartGameArgs args;
    args.gameMode = GameMode::Single;
    args.playerCount = 8;
    auto task = runner->StartGame(args);
    // In single mode the task must be finished when StartGame returns, without a world step, so
    // its value can be read right away.
    EXPECT_TRUE(task.IsDone());
    return task.Value();
  }
  GameManager& gm() { return *world.FindObjectOfType<GameManager>(true); }

  World world;
  NetworkRunner* runner = nullptr;
};

TEST_F(SinglePlayer, PropertiesBeforeSpawnFailWithTheExactMessage) {
  // A try block and not EXPECT_THROW, because the text of the message is compared too. The cast
  // below is what performs the read.
  try {
    (void)static_cast<int32_t>(gm().ScoreRed);
    FAIL() << "reading before spawn must throw";
  } catch (const InvalidOperationError& e) {
    EXPECT_STREQ(e.what(),
                 "Error when accessing GameManager.ScoreRed. Networked properties can only be accessed when "
                 "Spawned() has been called.");
  }
  EXPECT_THROW(gm().GameStarted = true, InvalidOperationError);  // writes too
  ASSERT_TRUE(Start().ok);
  gm().ScoreRed = 2;
  EXPECT_EQ(gm().ScoreRed, 2);
  // After the session ends the words are gone again.
  runner->Shutdown(false);
  // The scene's GameManager is still there, so the access throws just as it did before Start.
  EXPECT_THROW((void)static_cast<bool>(gm().GameEnded), InvalidOperationError);
}

TEST_F(SinglePlayer, EverythingIsLocal) {
  const StartGameResult result = Start();
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(result.shutdownReason, ShutdownReason::Ok);
  EXPECT_TRUE(runner->IsSinglePlayer());
  EXPECT_TRUE(runner->IsSharedModeMasterClient());
  EXPECT_EQ(runner->ActivePlayers(), std::vector<PlayerRef>{runner->LocalPlayer()});
  EXPECT_TRUE(gm().HasStateAuthority());
  EXPECT_EQ(gm().spawnedCalls, 1);
  EXPECT_EQ(runner->GetPlayerRtt(runner->LocalPlayer()), 0.0);
  // Nobody with this number is in the session, and an unknown player's round trip time reads as
  // infinity, not as 0 like the local one.
  EXPECT_TRUE(std::isinf(runner->GetPlayerRtt(PlayerRef(9))));
  EXPECT_EQ(runner->SessionInfo().PlayerCount(), 1);
  EXPECT_EQ(runner->SessionInfo().MaxPlayers(), 8);
  runner->SessionInfo().SetIsVisible(false);
  runner->SessionInfo().SetIsOpen(false);
  EXPECT_FALSE(runner->SessionInfo().IsVisible());
  EXPECT_FALSE(runner->SessionInfo().IsOpen());
  // A second start is refused through its result; it neither throws nor disturbs the running
  // session's mode.
  EXPECT_EQ(runner->StartGame({}).Value().shutdownReason, ShutdownReason::AlreadyRunning);
}

TEST_F(SinglePlayer, TicksRunAtTheTickRate) {
  ASSERT_TRUE(Start().ok);
  EXPECT_EQ(runner->DeltaTime(), 1.0f / 60.0f);
  const int before = runner->Tick();
  world.StepFrames(30, 1.0f / 30.0f);  // one second at 30 frames a second: two ticks a frame
  // Tick() is compared as a difference because its value after Start is not assumed. gm().ticks
  // must be the full 60, so no tick may have reached the GameManager during Start.
  EXPECT_EQ(runner->Tick() - before, 60);
  EXPECT_EQ(gm().ticks, 60);
  EXPECT_NEAR(runner->SimulationTime(), 1.0f, 1e-4f);
}

TEST_F(SinglePlayer, SpawnRegisterAndDespawn) {
  ASSERT_TRUE(Start().ok);
  const PlayerRef me = runner->LocalPlayer();
  int before = 0;
  NetworkObject* o = runner->Spawn("Footballer", {1, 2, 3}, Quaternion::Identity(), me,
                                   [&](NetworkRunner&, NetworkObject& obj) {
                                     // This callback runs inside Spawn, and networked properties
                                     // can already be written in it. The check after Spawn shows
                                     // that the value survives the rest of the spawn.
                                     ++before;
                                     obj.GetComponent<Footballer>()->Nickname = "written early";
                                   });
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(before, 1);
  EXPECT_TRUE(o->HasStateAuthority());
  EXPECT_TRUE(o->HasInputAuthority());
  EXPECT_EQ(o->transform().Position(), Vector3(1, 2, 3));
  EXPECT_EQ(o->GetComponent<Footballer>()->Nickname.Get().Value(), "written early");

  NetworkObject* found = nullptr;
  // Giving a player the input authority does not make the object that player's object; only
  // SetPlayerObject does.
  EXPECT_FALSE(runner->TryGetPlayerObject(me, found));
  runner->SetPlayerObject(me, o);
  ASSERT_TRUE(runner->TryGetPlayerObject(me, found));
  EXPECT_EQ(found, o);

  EXPECT_EQ(runner->Spawn("NoSuchTemplate"), nullptr);
  EXPECT_TRUE(world.log().Contains(LogLevel::Error, "NoSuchTemplate"));

  int despawned = 0;
  o->GetComponent<Footballer>()->onDespawned = [&] { ++despawned; };
  runner->Despawn(*o);
  EXPECT_EQ(despawned, 1);
  // Despawn also removes the registration, so the lookup fails instead of handing out an object
  // that is gone.
  EXPECT_FALSE(runner->TryGetPlayerObject(me, found));
  EXPECT_EQ(world.FindObjectOfType<Footballer>(), nullptr);
}

TEST_F(SinglePlayer, RpcsRunInsideTheSend) {
  ASSERT_TRUE(Start().ok);
  gm().journal.push_back("before");
  gm().RPC_GoalScored(true);
  gm().journal.push_back("after");
  gm().RPC_SelectTeam(false);
  EXPECT_EQ(gm().journal, (std::vector<std::string>{"before", "GoalScored blue from [Player:1] local", "after",
                                                    "SelectTeam red from [Player:1]"}));
}

TEST_F(SinglePlayer, ChangeCallbacksFireAtRenderTime) {
  ASSERT_TRUE(Start().ok);
  NetworkObject* o = runner->Spawn("Footballer");
  ASSERT_NE(o, nullptr);
  Footballer& f = *o->GetComponent<Footballer>();
  // The step after the spawn must not report the initial value as a change, so the count starts
  // from 0.
  world.Step(1.0f / 60.0f);
  EXPECT_EQ(f.teamChanges, 0);
  f.TeamID = 1;
  EXPECT_EQ(f.teamChanges, 0);  // not at the write
  world.Step(1.0f / 60.0f);
  EXPECT_EQ(f.teamChanges, 1);
  f.TeamID = 1;  // the same value is no change
  f.score = 400;  // another property is not this one's change
  world.Step(1.0f / 60.0f);
  EXPECT_EQ(f.teamChanges, 1);
}

TEST_F(SinglePlayer, ShutdownDespawnsAndDestroysTheRunner) {
  ASSERT_TRUE(Start().ok);
  int despawned = 0;
  runner->Spawn("Footballer")->GetComponent<Footballer>()->onDespawned = [&] { ++despawned; };
  world.Step(1.0f / 60.0f);
  // The default Shutdown also destroys the runner's object, so runner must not be used after this
  // and the later checks go through world.
  auto done = runner->Shutdown();
  EXPECT_TRUE(done.IsDone());
  EXPECT_EQ(despawned, 1);
  EXPECT_EQ(NetworkRunner::Find(world), nullptr);  // its object is gone
  EXPECT_EQ(world.FindObjectOfType<Footballer>(), nullptr);
  EXPECT_NE(world.FindObjectOfType<GameManager>(), nullptr);  // scene objects stay with the scene
}

}  // namespace
}  // namespace soccer::nettest
