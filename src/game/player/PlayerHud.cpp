#include "game/player/PlayerHud.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/ball/Ball.h"
#include "game/input/HudLayoutMode.h"
#include "game/input/PlayerInput.h"
#include "game/match/GameManager.h"
#include "game/player/Player.h"

namespace soccer {

namespace {

void SetShown(GameObject* object, bool shown) {
  if (object && object->ActiveSelf() != shown) object->SetActive(shown);
}

// Most frames the text is what it was: leave it, and its layout, alone.
void SetText(Text* label, std::string_view text) {
  if (label && label->text != text) label->text = std::string(text);
}

}  // namespace

void PlayerHud::BallPossesionLateUpdate(Player& p) {
  GameManager* gm = p.gameManager;
  Ball* ball = gm ? gm->currentBall : nullptr;
  if (!ball || !ball->IsSpawned()) return;
  const Vector3 ballAt = ball->transform().Position();
  const Vector3 at = p.transform().Position();
  const bool hasBall = ball->curPossesor() == &p;

  if (GameObject* marker = gm->ballPredictionUI) {
    if (p.BallNearby && p.cam) {
      const Vector3 screen = p.cam->WorldToScreenPoint(ballAt);
      marker->transform().SetPosition(Vector3(screen.x, screen.y, 0.0f));
      SetShown(marker, true);
    } else {
      SetShown(marker, false);
    }
  }

  SetShown(p.DirectionIndicator, false);
  if (p.DirectionIndicator && p.moveDirection.SqrMagnitude() > 1e-10f)
    p.DirectionIndicator->transform().SetRotation(Quaternion::LookRotation(p.moveDirection));

  if (GameObject* arrow = p.BallIndicator) {
    SetShown(arrow, !hasBall);
    const Vector3 flat(ballAt.x - at.x, 0.0f, ballAt.z - at.z);
    if (flat.SqrMagnitude() > 1e-10f) arrow->transform().SetRotation(Quaternion::LookRotation(flat));
    const float near = 1.0f - std::min(Vector3::Distance(at, ballAt) / kBallIndicatorRange, 1.0f);
    arrow->transform().SetLocalScale(Vector3(1.0f + 0.5f * near, 1.0f, 1.0f));
  }

  // Each shown or hidden once a frame: every change of an active flag costs the World its
  // remembered activity, so no hide-then-show within a frame.
  if (GameObject* crosshair = gm->crosshairUI) {
    const bool charging = p.leftClickHoldTimer > 0;
    SetShown(crosshair, charging);
    if (charging) {
      const GameplayInput input = p.playerInput ? p.playerInput->CurrentInput() : GameplayInput{};
      const float h = input.QHold ? -1.0f : input.EHold ? 1.0f : 0.0f;
      const float v = input.XHold ? 1.0f : input.SpaceHold ? -1.0f : 0.0f;
      const bool aimed = std::sqrt(h * h + v * v) > 0.1f;
      SetShown(gm->triangleDir, aimed);
      if (aimed)
        crosshair->transform().SetLocalRotation(Quaternion::Euler(0.0f, 0.0f, std::atan2(h, v) * Mathf::Rad2Deg));
    }
  }

  // Once the match is decided, the end view shows the teams, the score and
  // the MVP: the controls of play are put away until the next match (the
  // skill faces by SkillPlayer, which shows them).
  const bool playing = !gm->GameEnded;
  SetShown(gm->NormalUI, playing && !p.switchedStance);
  SetShown(gm->GoalUI, playing && p.switchedStance);
  if (gm->staminaSlider) SetShown(&gm->staminaSlider->gameObject(), playing);
  // The touch controls and the keys panel: their whole canvas.
  if (HudLayoutMode* controls = p.world().FindObjectOfType<HudLayoutMode>())
    if (Canvas* canvas = controls->GetComponent<Canvas>(); canvas && canvas->Enabled() != playing)
      canvas->SetEnabled(playing);
  SetText(gm->TackleText, hasBall ? "传球" : "抢球");

  if (Slider* hold = gm->holdTimerSlider) {
    SetShown(&hold->gameObject(), playing && (p.leftClickHoldTimer > 0 || p.rightClickHoldTimer > 0));
    hold->SetValue(p.currentTimer);
  }

  if (p.timers.GKReturnCooldown < 0)
    SetText(gm->GKreturnText, "传输到守门员");
  else
    SetText(gm->GKreturnText, "冷却 " + std::to_string(static_cast<int>(std::trunc(p.timers.GKReturnCooldown))));

  if (gm->staminaSlider) gm->staminaSlider->SetValue(p.Stamina);
  if (gm->staminaFill)
    gm->staminaFill->color = p.isSprint > 0 || p.Stamina >= 100.0f ? Color(0.0f, 1.0f, 1.0f, 1.0f)
                                                                   : Color(1.0f, 0.0f, 0.0f, 1.0f);
}

}  // namespace soccer
