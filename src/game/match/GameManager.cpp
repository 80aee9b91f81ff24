#include "game/match/GameManager.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/InputService.h"
#include "engine/platform/Application.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/audio/AudioManager.h"
#include "game/ball/AuthorityHandler.h"
#include "game/ball/Ball.h"
#include "game/match/GKBox.h"
#include "game/match/RoundTrip.h"
#include "game/menus/UIGameMenu.h"
#include "game/player/Player.h"
#include "game/progression/CustomizationManager.h"
#include "game/trace/Trace.h"
#include "net/NetworkObject.h"
#include "net/NetworkRunner.h"
#include "net/RpcMethod.h"
#include "physics/Collider.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody.h"

namespace soccer {

namespace {

void SetShown(GameObject* object, bool shown) {
  if (object) object->SetActive(shown);
}

}  // namespace

GameManager* GameManager::Instance() {
  World* world = World::Current();
  return world ? world->GetInstance<GameManager>() : nullptr;
}

std::span<const RpcMethod> GameManager::Rpcs() const {
  static const RpcMethod table[] = {
      MakeRpc<&GameManager::RPC_SelectTeam>("RPC_SelectTeam", RpcSources::All, RpcTargets::StateAuthority),
      MakeRpc<&GameManager::RPC_KickOff>("RPC_KickOff", RpcSources::StateAuthority, RpcTargets::All),
      MakeRpc<&GameManager::RPC_GoalScoredAuthority>("RPC_GoalScoredAuthority", RpcSources::All,
                                                     RpcTargets::StateAuthority),
      MakeRpc<&GameManager::RPC_GoalScored>("RPC_GoalScored", RpcSources::StateAuthority, RpcTargets::All),
      MakeRpc<&GameManager::RPC_TeleportAllPlayersToSpawns>("RPC_TeleportAllPlayersToSpawns",
                                                            RpcSources::StateAuthority, RpcTargets::All),
  };
  return table;
}

std::span<const NamedMethod> GameManager::Methods() const {
  static const NamedMethod table[] = {
      Named<&GameManager::PingCheck>("PingCheck"),
      Named<&GameManager::RoomCheck>("RoomCheck"),
      Named<&GameManager::TeamCheck>("TeamCheck"),
      Named<&GameManager::StopNotif>("StopNotif"),
      Named<&GameManager::KickOff>("KickOff"),
      Named<&GameManager::TeleportAllPlayersToSpawns>("TeleportAllPlayersToSpawns"),
      Named<&GameManager::RequestBallAndGKBox>("RequestBallAndGKBox"),
      Named<&GameManager::UpdateScores>("UpdateScores"),
      Named<&GameManager::WaitForPlayerLoad>("WaitForPlayerLoad"),
  };
  return table;
}

// ------------------------------------------------------------------ lifecycle

void GameManager::Awake() {
  world().Service<Application>().targetFrameRate = 60;
  world().SetInstance<GameManager>(this);
  std::vector<std::string> celebrations;
  if (const CustomizationManager* c = world().GetInstance<CustomizationManager>()) celebrations = c->celebrationNames;
  if (!animationIndex.Build(animationNames, celebrations))
    world().log().Error("GameManager: more than 200 animation names; the rest are not synchronised");
}

void GameManager::OnDestroy() { world().ClearInstance<GameManager>(this); }

void GameManager::Start() {
  SetShown(ballPredictionUI, false);
  if (holdTimerSlider) holdTimerSlider->gameObject().SetActive(false);
  SetShown(crosshairUI, false);
  InvokeRepeating("PingCheck", 1.0f, 2.0f);
  InvokeRepeating("RoomCheck", 1.0f, 1.0f);
  InvokeRepeating("TeamCheck", 1.0f, 0.2f);
}

void GameManager::Spawned() {
  NetworkRunner& runner = *Runner();
  // Room for every footballer a room holds, so the first kick-off's lists need not grow during play.
  constexpr size_t kFootballers = 32;
  teleportOrder_.reserve(kFootballers);
  teleportFound_.reserve(kFootballers);
  teleportBlue_.reserve(kFootballers);
  teleportRed_.reserve(kFootballers);
  world().log().Info("Active players: " + std::to_string(runner.ActivePlayers().size()));
  spawned = true;

  const Vector2 r = world().random().InsideUnitCircle();
  const Vector3 centre = startingSpawn ? startingSpawn->Position() : Vector3::Zero();
  const Vector3 at = centre + Vector3(r.x * SpawnRadius, 0.0f, r.y * SpawnRadius);
  NetworkObject* object = runner.Spawn(PlayerPrefab, at, Quaternion::Identity(), runner.LocalPlayer());
  Player* player = PlayerOf(object);
  if (player) {
    player->TeamID = Team::None;
    localPlayer = player;
    runner.SetPlayerObject(runner.LocalPlayer(), object);
  } else {
    world().log().Error("GameManager: the footballer template \"" + PlayerPrefab + "\" did not spawn a Player");
  }
  UpdateScores();
  // A room code and a round trip mean something only online.
  const bool online = !runner.IsSinglePlayer();
  if (RoomCode) {
    RoomCode->text = online ? "房间号码: " + runner.SessionInfo().Name() : "";
    RoomCode->gameObject().SetActive(online);
  }
  if (pingText) pingText->gameObject().SetActive(online);
}

void GameManager::Despawned(NetworkRunner&, bool) { spawned = false; }

void GameManager::StateAuthorityChanged() {
  if (!IsSpawned() || !HasStateAuthority()) return;
  // The match authority went during a goal pause. Without its reset the ball
  // stays in the net, and the pause's own release would let it score again.
  if (GoalScored && !GameEnded) {
    if (resetMissed) TeleportAllPlayersToSpawns();
    if (kickOffMissed) {
      if (ScoreBlue >= kWinningScore || ScoreRed >= kWinningScore)
        GameEnded = true;
      else
        GoalScored = false;
    }
  }
  resetMissed = kickOffMissed = false;
}

void GameManager::Update() {
  ShowBanners();
  ShowWaiting();
  InputService& input = world().Service<InputService>();
  if (!input.GetKeyDown(KeyCode::Escape)) return;
  if (input.CursorLockState() == CursorLockMode::None)
    input.SetCursorLockState(CursorLockMode::Locked);
  else if (input.CursorLockState() == CursorLockMode::Locked)
    input.SetCursorLockState(CursorLockMode::None);
}

void GameManager::FixedUpdateNetwork() {
  if (!HasStateAuthority() && !spawned) return;
  NetworkRunner& runner = *Runner();
  if (HasStateAuthority() && static_cast<int>(runner.ActivePlayers().size()) >= playersToStart && !GameStarted) {
    GameStarted = true;
    RPC_KickOff(4.0f);  // the first kick-off follows 4 s later on every peer
  }
  TellJoinersOfThePendingKickOff();
  if (GameStarted) {
    GKBLUENO = CheckGKHelper(GKBLUENO, blueBox, Team::Blue);
    GKREDNO = CheckGKHelper(GKREDNO, redBox, Team::Red);
  }
  if (GoalScored) {
    goalScoredTimer += runner.DeltaTime();
    // Frees the match when no kick-off cleared the goal pause (as after the final goal).
    if (goalScoredTimer > 10.0f) GoalScored = false;
  }
  if (!GoalScored) goalScoredTimer = 0.0f;
}

void GameManager::FixedUpdate() {
  BallSlowdownHelper(inGoalRed);
  BallSlowdownHelper(inGoalBlue);
  const float dt = world().time().fixedDeltaTime;
  goalScoredLocal -= dt;
  if (spawned && IsSpawned() && GameEnded) {
    timerGameEnded += dt;
    if (timerGameEnded > 10.0f) {
      if (menu) menu->DisconnectClicked();
      // A single-player shutdown is immediate and has despawned this already.
      if (IsSpawned()) {
        GameStarted = false;
        GoalScored = false;
      }
    }
  }
}

// ------------------------------------------------------------------ helpers

Player* GameManager::PlayerOf(NetworkObject* object) const {
  return object ? object->GetComponent<Player>() : nullptr;
}

Player* GameManager::curGKBLUE() const {
  if (!spawned || !IsSpawned()) return nullptr;
  return PlayerOf(GKBLUENO.Get());
}

Player* GameManager::curGKRED() const {
  if (!spawned || !IsSpawned()) return nullptr;
  return PlayerOf(GKREDNO.Get());
}

void GameManager::UpdateScores() {
  if (!IsSpawned()) return;
  const int blue = ScoreBlue, red = ScoreRed;
  if (BlueScoreText) BlueScoreText->text = std::to_string(blue);
  if (RedScoreText) RedScoreText->text = std::to_string(red);
  if (stadiumScore) stadiumScore->text = std::to_string(red) + " - " + std::to_string(blue);
}

void GameManager::Notification(std::string_view notifText_, float time, Player* source) {
  if (source && source->isBot) return;  // notices about bots are nobody's business
  CancelInvoke("StopNotif");
  Invoke("StopNotif", time);
  if (ScoreAnimation) ScoreAnimation->SetBool("Notif", true);
  if (notifText) notifText->text = std::string(notifText_);
  if (ScoreAnimation) ScoreAnimation->Play("Notification", 1);
  Trace::Of(world()).Event("notice").Str("text", notifText_).Num("seconds", time);
}

void GameManager::RefuseClaim(const char* what, const RpcInfo& info) {
  ++refusedClaims;
  // A lying peer may repeat itself: the count keeps every one, the log the first.
  if (refusedClaims == 1 || refusedClaims % 100 == 0)
    world().log().Warning(std::string(what) + " (from " + info.Source.ToString() + ", " +
                          std::to_string(refusedClaims) + " refused); dropped");
}

bool GameManager::BallAwaitsGoalJudgement() const {
  if (!IsSpawned() || !GameStarted || GoalScored || GameEnded || !(goalScoredLocal < 0.0f)) return false;
  for (const GKBox* box : {GKRedScript, GKBlueScript})
    if (box && box->inGoalTimer > 0.0f) return true;
  return false;
}

bool GameManager::IsMatchAuthority(PlayerRef player) const {
  return IsSpawned() && Object() && player.IsRealPlayer() && Object()->StateAuthority() == player;
}

void GameManager::StopNotif() {
  if (ScoreAnimation) ScoreAnimation->SetBool("Notif", false);
}

void GameManager::ShowBanners() {
  // The banner animator's states are the truth of what is up: the kick-off
  // and goal banner while layer 0 plays one, a notice until layer 1 has
  // closed it again (StopNotif).
  if (!ScoreAnimation) return;
  const std::string_view banner = ScoreAnimation->GetCurrentStateInfo(0).name;
  const std::string_view notice = ScoreAnimation->GetCurrentStateInfo(1).name;
  if (kickOfftext) kickOfftext->gameObject().SetActive(banner == "KickOff" || banner == "ScoreGoal");
  if (notifText) notifText->gameObject().SetActive(!notice.empty() && notice != "Hidden");
}

void GameManager::WaitForPlayerLoad() {
  world().log().Info(localPlayer ? "localPlayer " + localPlayer->gameObject().Name() : "localPlayer null");
  if (!localPlayer && menu) menu->FailedToJoinRetry();
}

bool GameManager::BallSlowdownHelper(GameObject* inGoal) {
  if (!inGoal) return false;
  if ((GKRedScript && GKRedScript->stopGoalScoreGKNearSave > 0.0f) ||
      (GKBlueScript && GKBlueScript->stopGoalScoreGKNearSave > 0.0f))
    return false;
  const Transform& t = inGoal->transform();
  std::vector<Collider*>& found = overlapScratch_;
  world().Service<PhysicsWorld>().OverlapBoxNonAlloc(t.Position(), t.LossyScale() * 0.5f, t.Rotation(), found,
                                                     ballLayer);
  if (found.empty()) return false;
  if (Rigidbody* body = found.front()->AttachedRigidbody()) body->SetVelocity(body->Velocity() * 0.8f);
  return true;
}

void GameManager::PingCheck() {
  NetworkRunner* runner = Runner() ? Runner() : NetworkRunner::Find(world());
  if (!runner) return;
  if (pingText) pingText->text = "Ping " + std::to_string(RoundTripMillis(runner->GetPlayerRtt(runner->LocalPlayer())));
}

void GameManager::RoomCheck() {
  if (!spawned || !IsSpawned() || !HasStateAuthority()) return;
  if (ScoreBlue > 3 || ScoreRed >= 4) {
    // A decided match takes nobody new.
    Runner()->SessionInfo().SetIsVisible(false);
    Runner()->SessionInfo().SetIsOpen(false);
  }
}

// ------------------------------------------------------------------ teams

void GameManager::TeamCheck() {
  int blue = 0, red = 0;
  world().FindObjectsOfType(playersScratch_);
  for (Player* p : playersScratch_) {
    if (!p->IsSpawned()) continue;
    const Team team = p->TeamID;
    blue += team == Team::Blue;
    red += team == Team::Red;
  }
  if (BlueTeamNumber) BlueTeamNumber->text = std::to_string(blue) + "/3";
  if (RedTeamNumber) RedTeamNumber->text = std::to_string(red) + "/3";
}

void GameManager::ShowWaiting() {
  if (!waitingText) return;
  NetworkRunner* runner = IsSpawned() ? Runner() : nullptr;
  const bool waiting = runner && !runner->IsSinglePlayer() && !GameStarted;
  const int players = waiting ? static_cast<int>(runner->ActivePlayers().size()) : 0;
  // The notice's own visibility is what it last showed.
  if (waiting == waitingText->gameObject().ActiveSelf() && (!waiting || players == shownPlayers_)) return;
  waitingText->gameObject().SetActive(waiting);
  shownPlayers_ = players;
  if (!waiting) return;
  waitingText->text = "等待玩家 " + std::to_string(players) + "/" + std::to_string(playersToStart);
  Trace::Of(world()).Event("waiting").Int("players", players).Int("needed", playersToStart);
}

bool GameManager::TeamRefuses(const TeamCounts& c, bool wantsBlue) {
  return wantsBlue ? (c.blue > c.red + 1 || c.blue >= kTeamSizeLimit) : (c.red >= kTeamSizeLimit || c.red > c.blue + 1);
}

GameManager::TeamCounts GameManager::CountRegisteredTeams() const {
  TeamCounts counts;
  NetworkRunner* runner = Runner();
  if (!runner) return counts;
  for (PlayerRef ref : runner->ActivePlayers()) {
    Player* p = PlayerOf(runner->GetPlayerObject(ref));
    if (!p || !p->IsSpawned()) continue;
    const Team team = p->TeamID;
    counts.blue += team == Team::Blue;
    counts.red += team == Team::Red;
  }
  return counts;
}

void GameManager::SelectTeam(bool wantsBlue) {
  world().log().Info("Jointeam");
  RPC_SelectTeam(wantsBlue);
}

void GameManager::RPC_SelectTeam(bool wantsBlue, RpcInfo info) {
  if (SendRpc<&GameManager::RPC_SelectTeam>(info, wantsBlue)) return;
  NetworkRunner* runner = Runner();
  if (!runner) return;
  Player* requester = PlayerOf(runner->GetPlayerObject(info.Source));
  if (!requester || !requester->IsSpawned()) return;
  TeamCounts c = CountRegisteredTeams();
  // A grant counts as the team its owner will report; it is dropped once
  // that state has arrived, the player has left, or it is long overdue.
  const double now = world().time().time;
  std::erase_if(pendingTeams_, [&](const PendingTeam& pending) {
    Player* p = PlayerOf(runner->GetPlayerObject(pending.player));
    const bool active = std::ranges::find(runner->ActivePlayers(), pending.player) != runner->ActivePlayers().end();
    if (!active || !p || !p->IsSpawned() || p->TeamID == pending.team || now > pending.until) return true;
    c.blue += (pending.team == Team::Blue) - (p->TeamID == Team::Blue);
    c.red += (pending.team == Team::Red) - (p->TeamID == Team::Red);
    return false;
  });
  if (TeamRefuses(c, wantsBlue)) {
    requester->RPC_NotifyTooManyOnTeam();
    return;
  }
  const Team team = wantsBlue ? Team::Blue : Team::Red;
  std::erase_if(pendingTeams_, [&](const PendingTeam& pending) { return pending.player == info.Source; });
  if (requester->TeamID != team) pendingTeams_.push_back({info.Source, team, now + kPendingTeamSeconds});
  requester->RPC_SetTeam(team);
}

NetworkObject* GameManager::CheckGKHelper(NetworkObject* GKNO, GameObject* box, Team team) {
  if (!box) return GKNO;
  const Transform& t = box->transform();
  PhysicsWorld& physics = world().Service<PhysicsWorld>();
  std::vector<Collider*>& found = overlapScratch_;
  physics.OverlapBoxNonAlloc(t.Position(), t.LossyScale() * 0.5f, t.Rotation(), found, playerCheckLayer);
  if (GKNO) {
    bool stillInside = false;
    for (Collider* c : found) stillInside = stillInside || c->gameObject().GetComponentInParent<NetworkObject>() == GKNO;
    if (!stillInside) GKNO = nullptr;  // the holder keeps the slot only while it stands in the box
  }
  if (!GKNO) {
    for (Collider* c : found) {
      NetworkObject* no = c->gameObject().GetComponentInParent<NetworkObject>();
      if (!no || !no->IsValid()) continue;
      Player* p = PlayerOf(no);
      if (p && p->IsSpawned() && p->TeamID == team) {
        GKNO = no;
        break;
      }
    }
  }
  return GKNO;
}

void GameManager::Rpc_RequestGK(Team team, NetworkObject* NO) {
  Player* keeper = PlayerOf(NO);
  if (!keeper || !IsSpawned()) return;
  bool taken = true;
  if (team == Team::Red) taken = curGKRED() != nullptr;
  if (team == Team::Blue) taken = curGKBLUE() != nullptr;
  const bool holdsBall = currentBall && currentBall->curPossesor() == keeper;
  if (holdsBall || taken) {
    keeper->RPC_GKLOCKEDUI();
    return;
  }
  GameObject* own = BoxOf(team);
  GameObject* other = BoxOf(team == Team::Blue ? Team::Red : Team::Blue);
  if (team == Team::Blue)
    GKBLUENO = NO;
  else
    GKREDNO = NO;
  if (own && other)
    keeper->RPC_Teleport(own->transform().Position() - Vector3(0.0f, 2.0f, 0.0f), other->transform().Position());
}

// ------------------------------------------------------------------ kick-off

void GameManager::RPC_KickOff(float delay, RpcInfo info) {
  if (SendRpc<&GameManager::RPC_KickOff>(info, delay)) return;
  // The delay comes off the wire: keep it a sane number of seconds.
  if (!std::isfinite(delay) || delay < 0.0f || delay > 60.0f) delay = 4.0f;
  // Sent again for a player who joins while it is pending: the peers that
  // have it already move it to the same moment instead of whistling twice.
  CancelInvoke("KickOff");
  Invoke("KickOff", delay);
  kickOffDue_ = world().time().time + delay;
}

void GameManager::TellJoinersOfThePendingKickOff() {
  NetworkRunner* runner = Runner();
  if (!runner) return;
  const size_t players = runner->ActivePlayers().size();
  const double now = world().time().time;
  // A player who joined after the kick-off was announced never got the
  // announcement, and would see neither whistle nor banner.
  if (HasStateAuthority() && players > playersSeen_ && kickOffDue_ > now)
    RPC_KickOff(static_cast<float>(kickOffDue_ - now));
  playersSeen_ = players;
}

void GameManager::KickOff() {
  kickOffDue_ = -1.0;
  if (!IsSpawned()) return;
  const bool inPause = GoalScored;
  const int blue = ScoreBlue, red = ScoreRed;
  std::string banner;
  std::vector<uint32_t> mvps;
  if (blue >= kWinningScore || red >= kWinningScore) {
    if (blue >= kWinningScore) banner = "蓝队胜利";
    if (red >= kWinningScore) banner = "红队胜利";
    if (kickOfftext) kickOfftext->text = banner;
    mvps = TeleportGameEnd();
    if (ScoreAnimation) ScoreAnimation->Play("KickOff", 0, 0.01f);
    GameEnded = true;  // GoalScored stays set; the tick frees it
  } else {
    if (AudioManager* sounds = AudioManager::Instance()) sounds->Play("Whistle");
    banner = "开球";
    if (kickOfftext) kickOfftext->text = banner;
    if (ScoreAnimation) ScoreAnimation->Play("KickOff", 0, 0.01f);
    GoalScored = false;  // ends the goal pause
  }
  kickOffMissed = !HasStateAuthority() && inPause;
  Trace::Of(world()).Event("kickoff").Str("text", banner);
  if (blue >= kWinningScore || red >= kWinningScore)
    Trace::Of(world()).Event("end").Int("scoreBlue", blue).Int("scoreRed", red)
        .Str("winner", blue >= kWinningScore ? "Blue" : "Red").Ids("mvp", mvps);
}

std::vector<uint32_t> GameManager::TeleportGameEnd() {
  std::vector<uint32_t> mvps;
  std::vector<Player*> footballers, bots;
  for (Player* p : world().FindObjectsOfType<Player>())
    if (p->IsSpawned()) (p->isBot ? bots : footballers).push_back(p);
  int best = 0;
  bool any = false;
  for (const auto* list : {&footballers, &bots})
    for (const Player* p : *list) {
      best = any ? std::max(best, p->score.Get()) : p->score.Get();
      any = true;
    }
  // Ties give several MVPs.
  auto board = [&](Player& p, bool own) {
    const bool mvp = p.score.Get() == best;
    if (mvp && p.Object()) mvps.push_back(p.Object()->Id());
    std::string text = mvp ? "MVP\n" : "";
    text += "得分:\n" + std::to_string(p.score.Get());
    if (p.MVPTEXT) {
      p.MVPTEXT->gameObject().SetActive(true);
      p.MVPTEXT->text = text;
    }
    if (own && mvp && &p == localPlayer)
      if (CustomizationManager* c = world().GetInstance<CustomizationManager>()) c->AddMVP();
    if (HasStateAuthority() && !GameEndSpawns.empty()) {
      // More footballers than end points share the last one.
      const size_t i = std::min(static_cast<size_t>(std::max(indexGameEndTeleport, 0)), GameEndSpawns.size() - 1);
      p.RPC_TeleportGameEnd(GameEndSpawns[i]);
      ++indexGameEndTeleport;
    }
  };
  for (Player* p : footballers) {
    world().log().Info(p->Nickname.Get().Value());
    if (p->NameTag) p->NameTag->gameObject().SetActive(true);
    board(*p, true);
  }
  for (Player* p : bots) board(*p, false);
  return mvps;
}

// ------------------------------------------------------------------ goals

void GameManager::RPC_GoalScoredAuthority(bool blueScored, NetworkObject* scorer, NetworkObject* assister,
                                          RpcInfo info) {
  if (SendRpc<&GameManager::RPC_GoalScoredAuthority>(info, blueScored, scorer, assister)) return;
  if (GameEnded || !IsSpawned()) return;
  // Only the peer judging the conceding side's goal box may report a goal in it.
  const GKBox* box = blueScored ? GKRedScript : GKBlueScript;
  if (!info.IsInvokeLocal && box && box->Object() && box->Object()->StateAuthority() != info.Source) {
    RefuseClaim("RPC_GoalScoredAuthority: a goal reported by a peer that does not judge that goal", info);
    return;
  }
  GoalScored = true;
  RPC_GoalScored(blueScored, scorer, assister);
  RPC_TeleportAllPlayersToSpawns(4.0f, blueScored);
  RPC_KickOff(5.0f);
  CancelInvoke("RequestBallAndGKBox");
  InvokeRepeating("RequestBallAndGKBox", 0.0f, 0.5f);
}

void GameManager::RPC_GoalScored(bool BlueScored, NetworkObject* scorer, NetworkObject* assister, RpcInfo info) {
  if (SendRpc<&GameManager::RPC_GoalScored>(info, BlueScored, scorer, assister)) return;
  resetMissed = kickOffMissed = false;
  Invoke("UpdateScores", 2.0f);
  if (kickOfftext) kickOfftext->text = "进球!";
  if (ScoreAnimation) ScoreAnimation->Play("ScoreGoal", 0, 0.0f);
  Ball* ball = currentBall;
  if (ball) {
    ball->GoalScoredGrace();
    ball->ReadShotRecord();  // the state that showed the goal may have come in this very frame
    // Under loss the record's own update can come after this notice: the
    // judge's record, carried with it, speaks for every peer.
    ball->TakeGoalCredit(BlueScored, scorer, assister);
  }
  {
    Player* scorer = ball ? (BlueScored ? ball->LastTouchedBlue : ball->LastTouchedRed) : nullptr;
    Player* assister = ball ? (BlueScored ? ball->SecondLastTouchedBlue : ball->SecondLastTouchedRed) : nullptr;
    auto id = [](Player* p) -> std::optional<uint32_t> {
      if (!p || !p->IsSpawned() || !p->Object()) return std::nullopt;
      return p->Object()->Id();
    };
    Trace::Of(world()).Event("goal").Bool("blueScored", BlueScored).Obj("scorer", id(scorer)).Obj("assister",
                                                                                                   id(assister));
  }
  if (localPlayer && localPlayer->IsSpawned()) localPlayer->ScoredGoalCheck(BlueScored);
  if (AudioManager* sounds = AudioManager::Instance()) sounds->Play("Goal");
  goalScoredLocal = 8.0f;
  if (ScoreBlue <= 4 && ScoreRed <= 4 && HasStateAuthority()) {
    if (BlueScored)
      ScoreBlue = ScoreBlue + 1;
    else
      ScoreRed = ScoreRed + 1;
  }
}

void GameManager::RPC_TeleportAllPlayersToSpawns(float delay, bool BlueScored, RpcInfo info) {
  if (SendRpc<&GameManager::RPC_TeleportAllPlayersToSpawns>(info, delay, BlueScored)) return;
  if (!std::isfinite(delay) || delay < 0.0f || delay > 60.0f) delay = 4.0f;
  if (ScoreBlue > 4 || ScoreRed > 4) return;  // the match is decided: nobody goes back
  BlueScoredTemp = BlueScored;
  Invoke("TeleportAllPlayersToSpawns", delay);
}

void GameManager::TeleportAllPlayersToSpawns() {
  const Transform* spot = BlueScoredTemp ? team2RedBallSpawn : team1BlueBallSpawn;
  if (spot) resetPos = spot->Position();
  CancelInvoke("RequestBallAndGKBox");
  if (!IsSpawned()) return;
  resetMissed = !HasStateAuthority();
  if (resetMissed) return;
  NetworkRunner& runner = *Runner();

  // Humans in the session's order, then the bots.
  std::vector<Player*>& order = teleportOrder_;
  order.clear();
  for (const PlayerRef& ref : runner.ActivePlayers()) {
    NetworkObject* o = nullptr;
    if (runner.TryGetPlayerObject(ref, o) && o)
      if (Player* p = o->GetComponent<Player>()) order.push_back(p);
  }
  world().FindObjectsOfType(teleportFound_);
  for (Player* p : teleportFound_)
    if (p->isBot && p->IsSpawned()) order.push_back(p);

  int blue = 0, red = 0;
  for (const Player* p : order) {
    if (p->TeamID.Get() == Team::Blue) ++blue;
    if (p->TeamID.Get() == Team::Red) ++red;
  }
  const int nb = std::min(blue, static_cast<int>(team1Spawns.size()));
  const int nr = std::min(red, static_cast<int>(team2Spawns.size()));
  const int g = ScoreBlue + ScoreRed;
  // After every goal the kick-off points change hands.
  auto rotated = [g](int n, std::vector<int>& list) -> const std::vector<int>& {
    list.clear();
    if (n == 0) list.push_back(0);
    for (int i = 0; i < n; ++i) list.push_back((i + g % n) % n);
    return list;
  };
  const std::vector<int>& blueList = rotated(nb, teleportBlue_);
  const std::vector<int>& redList = rotated(nr, teleportRed_);
  size_t nextBlue = 0, nextRed = 0;
  const Team kickingOff = BlueScoredTemp ? Team::Red : Team::Blue;
  bool handedOut = false;
  for (Player* p : order) {
    const Team team = p->TeamID;
    if (team != Team::Blue && team != Team::Red) continue;
    const bool isBlue = team == Team::Blue;
    const std::vector<int>& list = isBlue ? blueList : redList;
    size_t& next = isBlue ? nextBlue : nextRed;
    const int index = next < list.size() ? list[next] : 0;
    ++next;
    const std::vector<Transform*>& spawns = isBlue ? team1Spawns : team2Spawns;
    const GameObject* facing = isBlue ? redBox : blueBox;
    if (static_cast<size_t>(index) >= spawns.size() || !spawns[static_cast<size_t>(index)]) continue;
    p->RPC_TeleportDebuff(spawns[static_cast<size_t>(index)]->Position(),
                          facing ? facing->transform().Position() : Vector3::Zero());
    if (index == 0 && team == kickingOff && !handedOut) {
      handedOut = true;
      ResetBall(p->Object());
    }
  }
  if (!handedOut) ResetBall(nullptr);
}

void GameManager::ResetBall(NetworkObject* playerNO) {
  Ball* ball = currentBall;
  if (!ball || !ball->auth || !HasStateAuthority()) return;
  const Vector3 at = resetPos + Vector3(0.0f, 0.5f, 0.0f);
  // By id: the footballer may be gone by the time the authority arrives.
  const NetworkId id = playerNO ? playerNO->Id() : kNoNetworkId;
  ball->auth->RequestAuthorityBypass([this, ball, at, id] {
    NetworkObject* holder = id != kNoNetworkId && Runner() ? Runner()->FindObject(id) : nullptr;
    if (!holder) {
      world().log().Info("ballreset");
      ball->ResetOnSpot(at);
    } else {
      world().log().Info("posessReset");
      ball->ResetHeldBy(holder);
    }
  });
}

void GameManager::RequestBallAndGKBox() {
  if (!IsSpawned()) return;
  if (currentBall && currentBall->Object() && !currentBall->Object()->HasStateAuthority())
    currentBall->Object()->RequestStateAuthority();
  for (GKBox* box : {GKBlueScript, GKRedScript})
    if (box && box->IsSpawned() && !box->Object()->HasStateAuthority()) box->Object()->RequestStateAuthority();
}

}  // namespace soccer
