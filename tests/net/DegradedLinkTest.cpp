#include <gtest/gtest.h>

#include "NetHarness.h"
#include "net/SessionClient.h"

namespace soccer::nettest {
namespace {

// Two peers in one session; peer 0 is the master client and holds the ball.
class TwoPeers : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 2; ++i) {
      net.AddPeer();
      ASSERT_TRUE(net.Start(i, NetHarness::Shared()).ok) << "peer " << i;
    }
    ASSERT_TRUE(net.ball(0).HasStateAuthority());
  }
  NetworkObject& Ball(size_t i) { return *net.ball(i).Object(); }
  static constexpr int kSecond = 60;  // frames

  NetHarness net;
};

// A round trip of 2.9 s: the grant is still on its way when the caller's
// one-second wait runs out. The request stays pending, a retry is allowed,
// and the take lands once the grant arrives.
TEST_F(TwoPeers, AnUnansweredAuthorityRequestIsRetriedUntilItsGrantArrives) {
  net.network().SetConditions({.latency = 1.45});
  Ball(1).RequestStateAuthority();
  EXPECT_TRUE(net.runner(1).IsStateAuthorityRequestPending(Ball(1)));
  net.Step(kSecond + 2);
  ASSERT_FALSE(Ball(1).HasStateAuthority());
  EXPECT_TRUE(net.runner(1).IsStateAuthorityRequestPending(Ball(1)));
  EXPECT_TRUE(net.runner(1).RetryStateAuthorityRequest(Ball(1)));
  ASSERT_TRUE(net.StepUntil([&] { return Ball(1).HasStateAuthority(); }, 3 * kSecond));
  EXPECT_FALSE(net.runner(1).IsStateAuthorityRequestPending(Ball(1)));
  EXPECT_EQ(net.runner(1).AuthorityRequestsRetried(), 1u);
  EXPECT_EQ(net.runner(1).AuthorityRequestsGivenUp(), 0u);
  // Answered: nothing left to retry.
  EXPECT_FALSE(net.runner(1).RetryStateAuthorityRequest(Ball(1)));
}

// A request the server answered by granting another peer is not retried:
// that is a lost race, not a slow link.
TEST_F(TwoPeers, ARequestAnsweredWithAnotherHolderIsNotRetried) {
  net.AddPeer();
  ASSERT_TRUE(net.Start(2, NetHarness::Shared()).ok);
  Ball(1).RequestStateAuthority();
  net.ball(2).Object()->RequestStateAuthority();  // leaves after peer 1's, so it wins
  ASSERT_TRUE(net.StepUntil([&] { return net.ball(2).HasStateAuthority(); }));
  net.Step(10);
  EXPECT_FALSE(Ball(1).HasStateAuthority());
  EXPECT_FALSE(net.runner(1).IsStateAuthorityRequestPending(Ball(1)));
  EXPECT_FALSE(net.runner(1).RetryStateAuthorityRequest(Ball(1)));
  EXPECT_EQ(net.runner(1).AuthorityRequestsRetried(), 0u);
}

// A request the server never answers (the ball here refuses takes): the
// retries run out, and the give-up is counted and logged, not silent.
TEST(DegradedLink, RetriesRunOutAndTheGiveUpIsCountedAndLogged) {
  NetHarness net;
  const auto lockedBall = [](World& w) {
    BuildArena(w);
    w.FindObjectOfType<BallState>(true)->GetComponent<NetworkObject>()->allowStateAuthorityOverride = false;
  };
  for (int i = 0; i < 2; ++i) {
    net.AddPeer(lockedBall);
    ASSERT_TRUE(net.Start(i, NetHarness::Shared()).ok) << "peer " << i;
  }
  NetworkObject& ball = *net.ball(1).Object();
  ball.RequestStateAuthority();
  for (int i = 0; i < NetworkRunner::kMaxAuthorityRetries; ++i) {
    net.Step(60);
    EXPECT_TRUE(net.runner(1).RetryStateAuthorityRequest(ball)) << "retry " << i;
  }
  net.Step(60);
  EXPECT_FALSE(net.runner(1).RetryStateAuthorityRequest(ball));
  EXPECT_EQ(net.runner(1).AuthorityRequestsRetried(), static_cast<uint64_t>(NetworkRunner::kMaxAuthorityRetries));
  EXPECT_EQ(net.runner(1).AuthorityRequestsGivenUp(), 1u);
  EXPECT_FALSE(net.runner(1).IsStateAuthorityRequestPending(ball));
  EXPECT_TRUE(net.world(1).log().Contains(LogLevel::Warning, "given up"));
  EXPECT_FALSE(ball.HasStateAuthority());
  EXPECT_TRUE(net.runner(1).IsRunning());
}

// Nothing from the server: after the silence limit the session ends with
// ConnectionTimeout (the runner says the connection was lost); a shorter
// outage is ridden out.
TEST_F(TwoPeers, AnOutageLongerThanTheSilenceLimitEndsTheSessionAndAShortOneDoesNot) {
  net.network().SetConditions({.loss = 1.0});
  net.Step(kSecond);
  net.network().SetConditions({});
  net.Step(kSecond);
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(net.runner(i).IsRunning()) << "peer " << i;
    EXPECT_FALSE(net.runner(i).ConnectionLost());
    EXPECT_LT(net.runner(i).SecondsSinceServerHeard(), 0.5);
  }

  net.network().SetConditions({.loss = 1.0});
  int frames = 0;
  while (net.runner(1).IsRunning() && frames < 4 * kSecond) {
    net.Step();
    ++frames;
  }
  EXPECT_FALSE(net.runner(1).IsRunning());
  EXPECT_TRUE(net.runner(1).ConnectionLost());
  EXPECT_EQ(net.runner(1).LastShutdownReason(), ShutdownReason::ConnectionTimeout);
  const double seconds = frames / static_cast<double>(kSecond);
  EXPECT_GT(seconds, SessionClient::kSilenceLimit - 0.1);
  EXPECT_LT(seconds, SessionClient::kSilenceLimit + 0.6);
  EXPECT_TRUE(net.world(1).log().Contains(LogLevel::Warning, "connection to the server was lost"));
}

}  // namespace
}  // namespace soccer::nettest
