#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "game/input/GameplayInput.h"
#include "game/match/Team.h"
#include "game/player/PendingKick.h"
#include "game/player/PlayerTimers.h"
#include "game/player/PlayerTuning.h"
#include "game/progression/AbilityFlags.h"
#include "net/NetworkBehaviour.h"
#include "net/NetworkString.h"
#include "net/NetworkedLayout.h"
#include "net/PlayerRef.h"
#include "net/RpcInfo.h"

namespace soccer {

class AIBot;
class Animator;
class Camera;
class CameraShaker;
class CharacterController;
class Collider;
class GameManager;
class GameObject;
class MeshRenderer;
class ParticleSystem;
class PlayerInput;
class RootMotionHandler;
class SkillPlayer;
class Text;
class TextLabel;
class Transform;

// The networked footballer. The peer that spawned it (its owner: state and
// input authority) simulates it each tick from its input record; the other
// peers see its replicated state, its character controller's position and
// its RPCs.
class Player : public NetworkBehaviour {
 public:
  // --- replicated state, 33 words ---
  using NetworkedState = NetworkedLayout<
      NetworkedField<"TeamID", Team>,
      NetworkedField<"Nickname", NetworkString<16>>,
      NetworkedField<"score", int32_t>,
      NetworkedField<"glassesIndex", int32_t>,
      NetworkedField<"hairGradient", float>,
      NetworkedField<"hairIndex", int32_t>,
      NetworkedField<"hairColor", Color>,
      NetworkedField<"hairColor2", Color>,
      NetworkedField<"skinColor", int32_t>,
      NetworkedField<"playerPing", int32_t>,
      NetworkedField<"ovr", int32_t>>;
  NetworkedState::Property<"TeamID"> TeamID{this};
  NetworkedState::Property<"Nickname"> Nickname{this};
  NetworkedState::Property<"score"> score{this};
  NetworkedState::Property<"glassesIndex"> glassesIndex{this};
  NetworkedState::Property<"hairGradient"> hairGradient{this};
  NetworkedState::Property<"hairIndex"> hairIndex{this};
  NetworkedState::Property<"hairColor"> hairColor{this};
  NetworkedState::Property<"hairColor2"> hairColor2{this};
  NetworkedState::Property<"skinColor"> skinColor{this};
  NetworkedState::Property<"playerPing"> playerPing{this};
  NetworkedState::Property<"ovr"> ovr{this};

  // --- references (set by the template) ---
  CharacterController* moveController = nullptr;
  PlayerInput* playerInput = nullptr;  // named so the field does not hide its type
  SkillPlayer* skill = nullptr;
  Animator* anim = nullptr;
  Transform* CameraPivot = nullptr;
  Transform* CameraHandle = nullptr;
  Transform* camHolder = nullptr;
  Camera* cam = nullptr;
  CameraShaker* camShake = nullptr;
  Transform* ClientPrediction = nullptr;
  GameManager* gameManager = nullptr;
  TextLabel* NameTag = nullptr;
  TextLabel* MVPTEXT = nullptr;
  GameObject* playerGFX = nullptr;  // the body; its boxes carry the skin and kit slots
  std::vector<GameObject*> hairs;
  std::vector<GameObject*> glasses;
  GameObject* kickPos = nullptr;
  GameObject* passPos = nullptr;
  GameObject* headerPos = nullptr;
  GameObject* dribblePos = nullptr;
  GameObject* flickPos = nullptr;
  GameObject* ballRefPos = nullptr;
  GameObject* ImpactFrameCanvas = nullptr;
  GameObject* DirectionIndicator = nullptr;
  GameObject* BallIndicator = nullptr;
  Transform* foot = nullptr;
  ParticleSystem* grassSparksFX = nullptr;
  Camera* botCam = nullptr;
  CameraShaker* botCamShake = nullptr;
  Player* BotTargetPass = nullptr;
  RootMotionHandler* rootMotion = nullptr;  // on the model while celebrating

  // --- editor values (data/player.json, given by the template) ---
  PlayerTuning tuning;
  float MultiplierPrediction = 0.0f;  // the remote marker's lead; from the arena's data

  // --- state shared between the footballer's parts ---
  bool isBot = false;
  AbilityFlags abilities = AbilityFlags::None;
  float Stamina = 100.0f;  // 0 … 100; a sprint starts only at 100
  float PredictionRadius = 5.0f;  // the reach sphere's, recomputed every frame
  Vector3 _moveVelocity;
  Vector3 moveDirection;
  bool switchedStance = false;
  bool IsUsingSkill = false;
  bool Celebrating = false;
  bool IsGameEndCam = false;
  Vector3 posTemp, lookTemp;  // pending teleport; zero = none
  bool BallNearby = false, BallNearbyTackl = false;
  Vector3 offsetBall, smoothedOffsetBall;
  float smoothedPredictionRadius = 0.0f;
  float rightClickHoldTimer = 0.0f, leftClickHoldTimer = 0.0f, currentTimer = 0.0f;
  float isSprint = 0.0f, sprintCooldown = 0.0f, shiftTimer = 0.0f;
  bool hadBall = false, shotBall = false, justCaughtByGK = false, HasPossesorOther = false;
  PlayerRef curBallStateAuthority;
  bool DragLeft = false, DragRight = false, DragBack = false, triggeredMonster = false;
  PendingKick pendingKick;
  Vector3 lookDirSet;
  Player* OneTwoInititor = nullptr;

  PlayerTimers timers;  // counted down each frame on the input-authority peer

  bool HasAbility(AbilityFlags flag) const {
    return (static_cast<int32_t>(abilities) & static_cast<int32_t>(flag)) != 0;
  }
  // The ball's possessor is this footballer.
  bool HasBall() const;
  // The team of a footballer some other object points at: none when there is
  // nobody, or when it has already left the session.
  static Team TeamOf(const Player* footballer);

  // --- lifecycle and looks ---
  void Customize();
  void SetSinglePlayerTeam();
  void CheckPing();

  // --- RPCs: team, notices, teleports ---
  void RPC_SetTeam(Team team, RpcInfo info = {});
  void RPC_NotifyTooManyOnTeam(RpcInfo info = {});
  void RPC_GKLOCKEDUI(RpcInfo info = {});
  void StopGKLOCKEDUI();
  void RPC_Teleport(Vector3 pos, Vector3 lookat, RpcInfo info = {});
  void RPC_TeleportDebuff(Vector3 pos, Vector3 lookat, RpcInfo info = {});
  void RPC_TeleportGameEnd(Vector3 pos, RpcInfo info = {});

  // --- the tick ---
  void ProcessInput(const GameplayInput& input);
  void NetworkUpdateRespawn();
  void PredictionCheckUpdate();
  void CountDownTimers(float frameDeltaTime);

  // --- animation ---
  void PlayAnimation(std::string_view name, float transition);
  void RPC_SyncAnim(uint8_t animIndex, RpcInfo info = {});

  // --- the kick primitive: every kick of a footballer goes through it ---
  void ShootBall(GameObject* startPos, Vector3 Force, std::string_view animName, float delay);
  void ShootBallCurve(GameObject* startPos, Vector3 Force, Vector3 curve, int curveType, std::string_view animName,
                      float delay, bool isPass);
  void ShootBall2();
  void FinishBicycle();

  // --- goals: credit and celebration, on the footballer's owner ---
  void ScoredGoalCheck(bool BlueScored);
  void ScoredNotif(int32_t i, Player* goaler);
  std::string GetScorerNotif(const Player* goaler) const;
  void Celebrate();
  void FinishCelebrate();

  // --- entry points of the actions, called by input processing and the tick ---
  virtual void Dribble(const GameplayInput& input);
  virtual void ShootBallLeftClick(const GameplayInput& input);
  virtual void ShootBallPass(const GameplayInput& input);
  virtual void Tackle(const GameplayInput& input);
  virtual void HandleGK(const GameplayInput& input);
  virtual void BallPossessNetworkUpdate();
  virtual void PassCheck();
  virtual void SlideUpdate();
  virtual void CommsUpdate(const GameplayInput& input);
  virtual void MusicIntensityUpdate();
  void RequestGKBoxAuthority();
  // The keeper's catch attempt, also repeated by name after a dive; its credit; the pause on the own goal.
  void GKSAVEREQUEST();
  void GKSAVENOTIF(bool near);
  void GKSTOPTIMER();
  // The ball-related head-up display of a human footballer, each frame on its authority peer.
  void BallPossesionLateUpdate();
  void DribbleDrag(const GameplayInput& input);
  void CheckTackleNotif();
  // The goalkeeper's near-save check, run first in each physics step's slide step.
  virtual void GKUpdate();
  void DribbleFinish();
  // Turns the footballer toward `dir` (flattened) for `setdirTime` seconds.
  void LookatcamCurrent(float setdirTime, Vector3 dir);

  int NetworkedWordCount() const override { return NetworkedState::kWords; }
  std::span<const RpcMethod> Rpcs() const override;
  std::span<const NamedMethod> Methods() const override;

  // Largest distance a teleport may go from the centre: the stadium and a margin.
  static constexpr float kMaxTeleportReach = 200.0f;

 protected:
  void Awake() override;
  void Spawned() override;
  void FixedUpdateNetwork() override;
  void FixedUpdate() override;
  void Update() override;
  void LateUpdate() override;
  void Despawned(NetworkRunner& runner, bool hasState) override;
  void OnDestroy() override;

 private:
  // The RPC's sender may send it: this footballer's owner or the match authority.
  bool FromOwnerOrMatch(const RpcInfo& info, const char* rpc);
  // Clears every reference other objects hold to this footballer.
  void ForgetThisFootballer();
  friend class Goalkeeping;
  Vector3 CameraForward() const;
  Vector3 CameraRight() const;
  Vector3 CameraUp() const;
  void RequestKick();
  bool SkillBusy() const;

  // The steps of ProcessInput, in the order it takes them.
  struct MovePace {
    float speed;
    float acceleration;
  };
  void ApplyGravity(CharacterController& cc) const;
  void ReadMoveDirection(const GameplayInput& input);
  void ChargeDribble(const GameplayInput& input, float dt);
  float ChargeShot(const GameplayInput& input, float dt);  // the charge's slowdown, 0 … 1
  bool TapCancelsCharge(const GameplayInput& input);
  void FakeOut(const GameplayInput& input, float s0);
  void ReleaseShot(const GameplayInput& input);
  void RunSprintAndStamina(const GameplayInput& input, float dt, float s0);
  MovePace Pace() const;
  void SharpTurn(const CharacterController& cc, float dt);
  void DribbleTouch(const GameplayInput& input, const CharacterController& cc);
  void ShiftAction(const GameplayInput& input);
  void StartSkills(const GameplayInput& input);
  void Face(CharacterController& cc, float dt);
  void ApplyVelocity(CharacterController& cc, float dt, float speed, float acceleration);

  void SetKit(Team team);
  std::vector<Collider*> overlapScratch_;  // the reach tests' results, kept so a frame allocates none
  std::vector<AIBot*> botsScratch_;        // the bots told of an animation, kept likewise
  std::vector<Collider*> possessScratch_;  // the trap test's results, kept likewise
};

}  // namespace soccer
