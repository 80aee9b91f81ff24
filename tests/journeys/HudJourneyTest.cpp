// What the match's heads-up display shows depends on how the match is played.

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "game/match/GameManager.h"
#include "journeys/Journey.h"

namespace soccer::journey {
namespace {

TEST_F(JourneyTest, ASinglePlayerMatchShowsNoRoomCodeAndNoPing) {
  const Launch l = Play(FirstVisit({"SinglePlayerButton"}));
  ASSERT_EQ(l.code, 0) << l.err;
  const GameManager* gm = l.Instance<GameManager>();
  ASSERT_TRUE(gm && gm->RoomCode && gm->pingText);
  EXPECT_FALSE(gm->RoomCode->gameObject().ActiveSelf()) << gm->RoomCode->text;
  EXPECT_FALSE(gm->pingText->gameObject().ActiveSelf()) << gm->pingText->text;
}

}  // namespace
}  // namespace soccer::journey
