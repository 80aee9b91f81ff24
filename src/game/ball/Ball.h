#pragma once

#include <cmath>
#include <memory>
#include <span>
#include <vector>

#include "engine/math/Vector3.h"
#include "game/ball/StrengthCurve.h"
#include "net/NetworkBehaviour.h"
#include "net/NetworkedLayout.h"
#include "net/RpcInfo.h"

namespace soccer {

class AudioClip;
class AudioSource;
class AuthorityHandler;
class GameManager;
class NetworkObject;
class ParticleSystem;
class Player;
class Rigidbody;
class TrailRenderer;

// The match ball: who possesses it (its one networked word), the three
// grace timers, the shooter bookkeeping, the shot RPCs and the flight model.
// The graces and the last possessor seen are this peer's own and change only
// through the intents below, each named for what happened, so a reader finds
// every rule that holds footballers off the ball in this class.
// It has no fixed owner: whoever wants to change it first takes its state
// authority through the AuthorityHandler beside it and acts in the
// callback; the rigid body's state then reaches the other peers through the
// body synchroniser.
class Ball : public NetworkBehaviour {
 public:
  // --- possession, grace timers, bookkeeping ---
  Vector3 vel;  // smoothed velocity from the positions
  AuthorityHandler* auth = nullptr;
  // The ball's replicated words, in the order they travel.
  using NetworkedState = NetworkedLayout<
      NetworkedField<"CurPossessorNO", NetworkObject*>,
      NetworkedField<"LastTouchedRedNO", NetworkObject*>,
      NetworkedField<"LastTouchedBlueNO", NetworkObject*>,
      NetworkedField<"SecondLastTouchedRedNO", NetworkObject*>,
      NetworkedField<"SecondLastTouchedBlueNO", NetworkObject*>>;
  NetworkedState::Property<"CurPossessorNO"> CurPossessorNO{this};
  bool spawned = false;
  Player* LastTouchedRed = nullptr;
  Player* LastTouchedBlue = nullptr;
  Player* SecondLastTouchedRed = nullptr;
  Player* SecondLastTouchedBlue = nullptr;
  // The same four as the ball's state carries them: the state authority
  // writes them, and every other peer reads its touch record from them, so a
  // goal seen in a state update is credited with the shot that state carries.
  NetworkedState::Property<"LastTouchedRedNO"> LastTouchedRedNO{this};
  NetworkedState::Property<"LastTouchedBlueNO"> LastTouchedBlueNO{this};
  NetworkedState::Property<"SecondLastTouchedRedNO"> SecondLastTouchedRedNO{this};
  NetworkedState::Property<"SecondLastTouchedBlueNO"> SecondLastTouchedBlueNO{this};
  Rigidbody* rb = nullptr;
  GameManager* gameManager = nullptr;

  // --- flight and effects ---
  std::vector<StrengthCurve> animCurves;  // by curve type; 0 is never evaluated
  std::vector<ParticleSystem*> kickParticles;  // 0: up to force 40, 1: harder
  ParticleSystem* speedRings = nullptr;
  TrailRenderer* trail = nullptr;
  AudioSource* audio = nullptr;
  std::shared_ptr<const AudioClip> bounceSound;
  float angleThreshold = 45.0f;
  Vector3 curveDirTemp;
  int curveTypeTemp = 0;
  float startTime = 0.0f;
  float inAirCheck = 0.0f;
  Player* TargetPos = nullptr;
  Vector3 lastPosition;
  Vector3 curvel;
  Vector3 lastVelocity;
  float smoothingFactor = 0.1f;
  float soundCD = 0.0f;
  bool hasEmittedOnce = false;
  Vector3 lastSpeedRingPos;
  float distanceSinceLastEmit = 0.0f;
  static constexpr float emitDistance = 5.0f;
  bool IsPass = false;
  // Possession claims this peer dropped because they named no footballer.
  int refusedClaims = 0;

  // Limits of a shot's numbers, checked where any peer's RPC arrives.
  static constexpr float kMaxShotForce = 200.0f;
  static constexpr float kMaxShotCurve = 100.0f;
  // The field box: a ball outside it (strictly) is put back in play.
  static constexpr float kFieldX = 51.0f;
  static constexpr float kFieldZ = 30.0f;
  // On the ground behind an end wall and outside its goal, under the caps,
  // where no footballer can go: a ball there would lie untouched for good, so
  // it is put back in play as beyond the field box. A ball up on a cap is not
  // in it: the cap rolls it back onto the pitch.
  static constexpr float kEndWallBackX = 46.0f;  // the end walls' back faces
  static constexpr float kGoalMouthZ = 4.2f;     // past the side nets, where the end walls begin
  static constexpr float kGoalBackX = 48.6f;     // past the wall behind the net
  static constexpr float kGroundY = 1.0f;        // the height below which the ball is on the ground
  static bool BehindTheEndWalls(const Vector3& p) {
    const float x = std::fabs(p.x);
    return p.y < kGroundY && x > kEndWallBackX && (std::fabs(p.z) > kGoalMouthZ || x > kGoalBackX);
  }

  // The possessing footballer; none before spawn or while the ball is free.
  Player* curPossesor() const;

  // --- grace: while a timer is above zero this peer's footballers keep off ---
  // A take waits for IFramesPossess to run out; an authority request and the
  // tackle credit wait for IFramesShoot, a volley for IframesVolley.
  float IFramesPossess() const { return iFramesPossess_; }
  float IFramesShoot() const { return iFramesShoot_; }
  float IframesVolley() const { return iframesVolley_; }
  // The last possessor this peer saw: the pass bonus, the tackle credit and the
  // keepers read it.
  Player* lastPossesedByClientSide() const { return lastPossesedByClientSide_; }

  // How long each grace lasts, in seconds.
  static constexpr float kGraceAfterPassSeen = 0.5f;
  static constexpr float kVolleyGraceAfterPass = 1.0f;
  static constexpr float kShotGraceWhileCharging = 1.0f;
  static constexpr float kGraceWhileSkillMovesIt = 2.0f;
  static constexpr float kGraceAfterGoal = 5.0f;
  static constexpr float kGraceAfterAuthorityMoved = 0.5f;
  static constexpr float kGraceAfterKeeperCatch = 1.0f;
  static constexpr float kGraceWhileHeldByAnother = 1.0f;
  static constexpr float kGraceWhileHeldBySelf = 0.5f;
  static constexpr float kVolleyGraceAfterKick = 1.0f;
  // Below zero: a one-two leaves the ball open to its footballers at once.
  static constexpr float kOpen = -1.0f;

  // A pass was seen played on another peer: nobody here takes it or shoots
  // it for a moment, and an opponent's pass cannot be volleyed at once.
  void PassSeen(bool byOpponent);
  // Its holder on another peer is charging a shot.
  void ChargedShotSeen();
  // A one-two was seen played; its grace depends on who saw it.
  void OneTwoSeen(float possessGrace);
  // A skill of another peer is about to move the ball.
  void SkillWillMoveIt();
  // A goal was scored: nobody here plays the ball before the kick-off.
  void GoalScoredGrace();
  // The ball's state authority went to another peer than this one.
  void AuthorityWentToAnotherPeer();
  // The possession upkeep a footballer runs each tick calls these in this
  // order: the shot grace runs down, then what the footballer sees of
  // the holder, then a one-two of his opens it, then the volley grace runs down.
  void ShotGraceRunsDown(float dt);
  void KeeperCaughtIt();
  void HeldByAnother();
  void HeldBySelf();
  void PossessGraceRunsDown(float dt);
  void OpenForOneTwo();
  void VolleyGraceRunsDown(float dt);
  // Who holds it now, as the pass check saw it.
  void PossessorSeen(Player* possessor);
  // Back on the spot at `at`, free and still, with no last possessor.
  void ResetOnSpot(Vector3 at);
  // Handed to `holder` whatever the grace, with no last possessor.
  void ResetHeldBy(NetworkObject* holder);

  void Rpc_ChangePossesorToAll(NetworkObject* playerNO, bool ignoreIframes, RpcInfo info = {});
  void MCCheck();

  // The one entry for every kick, on the kicker's peer, from a callback of
  // the authority request.
  void ShootBall(Vector3 startPos, Vector3 Force, Vector3 curve, int curveType, Player* bot, bool isPass);
  void RPC_ShootBall(Vector3 startPos, Vector3 Force, Vector3 Curve, int32_t curveType, bool ispass,
                     RpcInfo info = {});
  void Rpc_ShootBallAll(int32_t particleNo, bool ispass, RpcInfo info = {});

  // Drops every reference to a footballer that is going away.
  void ForgetPlayer(const Player* player);
  // Off the state authority: the touch record from the last state received
  // (a footballer that has gone reads as none). Nothing on the authority.
  void ReadShotRecord();
  // The goal's credit as the peer that judged it saw the record, so every
  // peer credits the same footballers however late its own record comes.
  // Objects that are not footballers of this session leave the record as it is.
  void TakeGoalCredit(bool blueScored, NetworkObject* scorer, NetworkObject* assister);
  // The credit a goal judge gives: the scoring team's last and second-last
  // shooters, unless a footballer of that team holds the ball in the net. He
  // carried it in, which no shot records: he scored it, and the teammate who
  // touched it before him assists. A holder of the other side (a keeper who
  // caught it behind the line) takes nothing from the shooters.
  NetworkObject* ScorerObject(bool blueScored) const;
  NetworkObject* AssisterObject(bool blueScored) const;

  void SimulatePhysics();
  void SpeedRingsUpdate();

  int NetworkedWordCount() const override { return NetworkedState::kWords; }
  std::span<const RpcMethod> Rpcs() const override;
  std::span<const NamedMethod> Methods() const override;

 protected:
  void Awake() override;
  void Spawned() override;
  void Despawned(NetworkRunner& runner, bool hasState) override;
  void FixedUpdateNetwork() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  void Render() override;
  void PlayerLeft(PlayerRef player) override;

 private:
  // Test fixtures stage a moment (a grace running, a last possessor) directly.
  friend struct BallTestAccess;
  float iFramesPossess_ = 0.0f;
  float iFramesShoot_ = 0.0f;
  float iframesVolley_ = 0.0f;
  Player* lastPossesedByClientSide_ = nullptr;
  // On the state authority: the touch record into the state.
  void WriteShotRecord();
  // The possessor when it plays for the scoring team; none otherwise.
  const Player* ScoringCarrier(bool blueScored) const;
  // The bot whose kick this peer is applying right now: the all-peers
  // announcement names it as the shooter instead of this peer's own footballer.
  Player* botKicker_ = nullptr;
  void RefuseClaim(const char* what, const RpcInfo& info);
  void PutBackInPlay();
  // The master client claims a ball whose authority peer has gone.
  void TakeOverFromLeaver();
  void PinToPossessor();
};

}  // namespace soccer
