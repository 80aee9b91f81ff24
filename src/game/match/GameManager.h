#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Vector3.h"
#include "game/match/AnimationIndex.h"
#include "game/match/Team.h"
#include "net/NetworkBehaviour.h"
#include "net/NetworkedLayout.h"
#include "net/RpcInfo.h"
#include "physics/LayerMask.h"

namespace soccer {

class Animator;
class Ball;
class Button;
class Collider;
class GKBox;
class GameObject;
class Image;
class NetworkObject;
class Player;
class Slider;
class Text;
class TextLabel;
class Transform;
class UIGameMenu;

// The match controller: one networked object per match scene that every
// peer has. It holds the replicated score, phase flags and goalkeeper slots,
// the scene references the rest of the game reaches through it, spawns this
// peer's footballer, and drives the match each simulation tick.
//
// The peer holding its state authority (the master client) is the match
// authority: only it starts the match, applies the team rule and changes
// the score. Every peer runs the presentation (score texts, notices).
class GameManager : public NetworkBehaviour {
 public:
  static GameManager* Instance();

  // --- replicated state, seven words ---
  using NetworkedState = NetworkedLayout<
      NetworkedField<"GKBLUENO", NetworkObject*>,
      NetworkedField<"GKREDNO", NetworkObject*>,
      NetworkedField<"ScoreBlue", int32_t>,
      NetworkedField<"ScoreRed", int32_t>,
      NetworkedField<"GameStarted", bool>,
      NetworkedField<"GoalScored", bool>,
      NetworkedField<"GameEnded", bool>>;
  NetworkedState::Property<"GKBLUENO"> GKBLUENO{this};
  NetworkedState::Property<"GKREDNO"> GKREDNO{this};
  NetworkedState::Property<"ScoreBlue"> ScoreBlue{this};
  NetworkedState::Property<"ScoreRed"> ScoreRed{this};
  NetworkedState::Property<"GameStarted"> GameStarted{this};
  NetworkedState::Property<"GoalScored"> GoalScored{this};
  NetworkedState::Property<"GameEnded"> GameEnded{this};

  // The goalkeeper slot holders; none before spawn or while a slot is free.
  Player* curGKBLUE() const;
  Player* curGKRED() const;

  // --- scene references and settings (set by the scene builder) ---
  Transform* startingSpawn = nullptr;
  float SpawnRadius = 3.0f;
  std::string PlayerPrefab = "Player";
  Player* localPlayer = nullptr;
  Ball* currentBall = nullptr;
  UIGameMenu* menu = nullptr;
  LayerMask playerCheckLayer;
  LayerMask ballLayer;
  LayerMask ballPredictLayer;
  LayerMask groundLayer;
  std::vector<std::string> animationNames;
  int playersToStart = 4;
  std::vector<Transform*> team1Spawns;  // Blue kick-off points, entry 0 first
  std::vector<Transform*> team2Spawns;  // Red
  Transform* team1BlueBallSpawn = nullptr;
  Transform* team2RedBallSpawn = nullptr;
  GameObject* redBox = nullptr;  // goalkeeper areas
  GameObject* blueBox = nullptr;
  GameObject* inGoalRed = nullptr;  // the insides of the nets
  GameObject* inGoalBlue = nullptr;
  // The keeper area and the net of the end `team` defends (Red's for no team).
  GameObject* BoxOf(Team team) const { return team == Team::Blue ? blueBox : redBox; }
  GameObject* GoalOf(Team team) const { return team == Team::Blue ? inGoalBlue : inGoalRed; }
  GKBox* GKRedScript = nullptr;
  GKBox* GKBlueScript = nullptr;
  std::vector<Vector3> GameEndSpawns;
  Transform* GameEndCamPos = nullptr;

  // --- head-up display ---
  Text* BlueScoreText = nullptr;
  Text* RedScoreText = nullptr;
  TextLabel* stadiumScore = nullptr;
  Animator* ScoreAnimation = nullptr;
  Text* kickOfftext = nullptr;
  Text* notifText = nullptr;
  Text* pingText = nullptr;
  Text* RoomCode = nullptr;
  // "等待玩家 n/m" online until the match starts.
  Text* waitingText = nullptr;
  GameObject* TeamSelectionUI = nullptr;
  Text* RedTeamNumber = nullptr;
  Text* BlueTeamNumber = nullptr;
  GameObject* GKLOCKEDUI = nullptr;
  GameObject* NormalUI = nullptr;
  GameObject* GoalUI = nullptr;
  Text* TackleText = nullptr;
  Text* GKreturnText = nullptr;
  GameObject* ballPredictionUI = nullptr;
  Slider* holdTimerSlider = nullptr;
  Slider* staminaSlider = nullptr;
  Image* staminaFill = nullptr;
  GameObject* crosshairUI = nullptr;
  GameObject* triangleDir = nullptr;
  Button* SkillButton = nullptr;
  Text* SkillButtonText = nullptr;
  Text* SkillButtonCDText = nullptr;
  Button* SkillButton2 = nullptr;
  Text* SkillButtonText2 = nullptr;
  Text* SkillButtonCDText2 = nullptr;

  // --- local state ---
  bool spawned = false;
  // allAnimNames and nameToIndex.
  AnimationIndex animationIndex;
  float goalScoredTimer = 0.0f;
  float goalScoredLocal = 0.0f;
  float timerGameEnded = 0.0f;
  bool BlueScoredTemp = false;
  Vector3 resetPos;
  int indexGameEndTeleport = 0;
  // Claims from other peers dropped because the sender had no right to them.
  int refusedClaims = 0;
  // The goal pause's reset and kick-off came due here while another peer ran
  // the match: if the match passes to this peer before the pause is over, it
  // does what that peer may never have done.
  bool resetMissed = false;
  bool kickOffMissed = false;

  static constexpr int kTeamSizeLimit = 3;
  static constexpr int kWinningScore = 5;

  // --- the match state and tick loop ---
  void UpdateScores();
  void Notification(std::string_view notifText_, float time, Player* source);
  void StopNotif();
  // Counts and logs (sparingly) a claim from another peer that is dropped.
  void RefuseClaim(const char* what, const RpcInfo& info);
  // The ball sits in a net during play and no goal has been given for it yet:
  // its judge may be a peer that has just gone, and the goal waits for the next.
  bool BallAwaitsGoalJudgement() const;
  // `player` holds the match controller's state authority.
  bool IsMatchAuthority(PlayerRef player) const;
  // Shows the banner texts while the banner animator plays them, every frame.
  void ShowBanners();
  void WaitForPlayerLoad();
  bool BallSlowdownHelper(GameObject* inGoal);
  uint8_t FindAnimationIndex(std::string_view anim) const { return animationIndex.Find(anim); }
  void PingCheck();
  void RoomCheck();

  // --- teams and goalkeeper slots ---
  void TeamCheck();
  void SelectTeam(bool wantsBlue);
  void RPC_SelectTeam(bool wantsBlue, RpcInfo info = {});
  NetworkObject* CheckGKHelper(NetworkObject* GKNO, GameObject* box, Team team);
  void Rpc_RequestGK(Team team, NetworkObject* NO);

  // --- kick-off ---
  void RPC_KickOff(float delay, RpcInfo info = {});
  void KickOff();
  // The final scoreboard: MVP texts and end positions.
  // Returns the MVPs' object ids (several on a tie), for the trace.
  std::vector<uint32_t> TeleportGameEnd();

  // --- goals and the kick-off reset ---
  // The scorer and assister are the judge's shot record; none given: each
  // peer's own record.
  void RPC_GoalScoredAuthority(bool blueScored, NetworkObject* scorer = nullptr, NetworkObject* assister = nullptr,
                               RpcInfo info = {});
  void RPC_GoalScored(bool BlueScored, NetworkObject* scorer = nullptr, NetworkObject* assister = nullptr,
                      RpcInfo info = {});
  void RPC_TeleportAllPlayersToSpawns(float delay, bool BlueScored, RpcInfo info = {});
  void TeleportAllPlayersToSpawns();
  void ResetBall(NetworkObject* playerNO);
  void RequestBallAndGKBox();

  // The team counts of the team rule: footballers registered as player
  // objects of the active players (bots do not count).
  struct TeamCounts {
    int blue = 0;
    int red = 0;
  };
  TeamCounts CountRegisteredTeams() const;
  // The team rule: a side that is full, or would be two ahead, refuses.
  static bool TeamRefuses(const TeamCounts& counts, bool wantsBlue);
  // The waiting notice: shown online until the match starts, with the count.
  void ShowWaiting();

  int NetworkedWordCount() const override { return NetworkedState::kWords; }
  std::span<const RpcMethod> Rpcs() const override;
  bool TicksOnAllPeers() const override { return true; }
  std::span<const NamedMethod> Methods() const override;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnDestroy() override;
  void Spawned() override;
  void Despawned(NetworkRunner& runner, bool hasState) override;
  void FixedUpdateNetwork() override;
  void StateAuthorityChanged() override;

 private:
  int shownPlayers_ = -1;  // the count the waiting notice last showed
  std::vector<Collider*> overlapScratch_;
  // The kick-off teleport's lists, kept so that a kick-off allocates nothing once they have grown.
  std::vector<Player*> teleportOrder_, teleportFound_;
  std::vector<int> teleportBlue_, teleportRed_;
  std::vector<Player*> playersScratch_;  // the team count's footballers, kept for the same reason  // the keeper areas' query results, kept so a tick allocates none
  Player* PlayerOf(NetworkObject* object) const;

  // Teams this authority has granted whose owners' state has not come back
  // yet: until it does, the team rule counts the grant, or two requests a
  // moment apart would both see the old teams and both be let in.
  struct PendingTeam {
    PlayerRef player;
    Team team = Team::None;
    double until = 0.0;  // world time after which the grant is no longer counted
  };
  static constexpr double kPendingTeamSeconds = 5.0;
  std::vector<PendingTeam> pendingTeams_;

  // The match authority announces a pending kick-off again when players join.
  void TellJoinersOfThePendingKickOff();
  double kickOffDue_ = -1.0;  // world time of the scheduled "KickOff", below 0 for none
  size_t playersSeen_ = 0;
};

}  // namespace soccer
