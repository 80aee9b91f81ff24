#include "game/match/MatchHud.h"

#include "engine/anim/AnimationLibrary.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"
#include "game/match/GameManager.h"

namespace soccer {

namespace {

Text& Label(Transform& parent, const char* name, const char* text, const Vector2& at, const Vector2& size, int fontSize,
            TextAnchor align = TextAnchor::MiddleCenter) {
  Text& t = UiBuilder::AddText(parent, name, text, at, size, fontSize);
  t.alignment = align;
  t.color = Color::White();
  return t;
}

// Anchors a rectangle to one point of its parent (0 … 1 on each axis).
void Pin(RectTransform& rect, const Vector2& anchor) {
  const Vector2 at = rect.AnchoredPosition();
  rect.SetAnchors(anchor, anchor);
  rect.SetAnchoredPosition(at);
}

}  // namespace

GameObject& MatchHud::Build(World& world, GameManager& gm) {
  // GameUI is the root the game menu shows and hides; the canvases sit under it.
  GameObject& gameUI = world.CreateObject("GameUI");
  Canvas& canvas = UiBuilder::AddCanvas(world, "HudCanvas", 10);
  canvas.transform().SetParent(&gameUI.transform(), false);
  canvas.SetScaleMode(CanvasScaleMode::ScaleWithScreenSize);
  canvas.SetReferenceResolution({1280, 720});
  Transform& root = canvas.transform();

  // Score digits, top centre: Red on the left, Blue on the right.
  RectTransform& board = UiBuilder::AddImage(root, "ScoreBoard", {0, -40}, {220, 60}, {0, 0, 0, 0.5f}).rectTransform();
  Pin(board, {0.5f, 1.0f});
  gm.RedScoreText = &Label(board.transform(), "RedScore", "0", {-60, 0}, {80, 50}, 36);
  gm.RedScoreText->color = {1.0f, 0.35f, 0.35f, 1.0f};
  gm.BlueScoreText = &Label(board.transform(), "BlueScore", "0", {60, 0}, {80, 50}, 36);
  gm.BlueScoreText->color = {0.4f, 0.6f, 1.0f, 1.0f};

  // Banners: the kick-off and goal banner on layer 0, notices on layer 1.
  RectTransform& banner = UiBuilder::AddRect(root, "Banner", {0, 80}, {900, 300});
  gm.kickOfftext = &Label(banner.transform(), "KickOffText", "", {0, 60}, {900, 120}, 64);
  gm.notifText = &Label(banner.transform(), "NotifText", "", {0, -60}, {900, 200}, 28);
  if (auto controller = world.Service<AnimationLibrary>().Controller("ScoreBanner"))
    gm.ScoreAnimation = &banner.gameObject().AddComponent<Animator>(std::move(controller));

  gm.pingText = &Label(root, "PingText", "Ping", {80, -20}, {160, 30}, 16, TextAnchor::MiddleLeft);
  Pin(gm.pingText->rectTransform(), {0.0f, 1.0f});
  gm.RoomCode = &Label(root, "RoomCode", "", {-120, -20}, {240, 30}, 16, TextAnchor::MiddleRight);
  Pin(gm.RoomCode->rectTransform(), {1.0f, 1.0f});

  // The team panel: shown when the footballer spawns, hidden once a team is taken.
  Image& panel = UiBuilder::AddImage(root, "TeamSelectionUI", {0, 0}, {520, 260}, {0, 0, 0, 0.7f});
  Transform& p = panel.transform();
  Label(p, "Title", "选择队伍", {0, 90}, {500, 50}, 32);
  Button& blue = UiBuilder::AddButton(p, "BlueButton", "蓝队", {-120, -10}, {200, 80});
  blue.onClick.AddListener(gm, [&gm] { gm.SelectTeam(true); });
  Button& red = UiBuilder::AddButton(p, "RedButton", "红队", {120, -10}, {200, 80});
  red.onClick.AddListener(gm, [&gm] { gm.SelectTeam(false); });
  gm.BlueTeamNumber = &Label(p, "BlueTeamNumber", "0/3", {-120, -90}, {200, 40}, 24);
  gm.RedTeamNumber = &Label(p, "RedTeamNumber", "0/3", {120, -90}, {200, 40}, 24);
  gm.TeamSelectionUI = &panel.gameObject();
  panel.gameObject().SetActive(false);

  Image& locked = UiBuilder::AddImage(root, "GKLOCKEDUI", {0, 160}, {420, 60}, {0.6f, 0.1f, 0.1f, 0.8f});
  Label(locked.transform(), "Text", "守门员位置已被占用", {0, 0}, {400, 50}, 24);
  gm.GKLOCKEDUI = &locked.gameObject();
  locked.gameObject().SetActive(false);

  // The field player's controls and the keeper's, bottom right.
  RectTransform& normal = UiBuilder::AddRect(root, "NormalUI", {-200, 120}, {360, 200});
  Pin(normal, {1.0f, 0.0f});
  gm.NormalUI = &normal.gameObject();
  gm.TackleText = &Label(normal.transform(), "TackleText", "抢球", {0, 0}, {160, 40}, 22);
  RectTransform& goal = UiBuilder::AddRect(root, "GoalUI", {-200, 120}, {360, 200});
  Pin(goal, {1.0f, 0.0f});
  gm.GoalUI = &goal.gameObject();
  gm.GKreturnText = &Label(goal.transform(), "GKreturnText", "传输到守门员", {0, 0}, {240, 40}, 20);
  goal.gameObject().SetActive(false);

  Slider& hold = UiBuilder::AddSlider(root, "HoldTimerSlider", {0, -220}, {300, 16}, 0.0f, 2.0f, 0.0f);
  gm.holdTimerSlider = &hold;
  Slider& stamina = UiBuilder::AddSlider(root, "StaminaSlider", {0, 30}, {300, 12}, 0.0f, 100.0f, 100.0f);
  Pin(stamina.rectTransform(), {0.5f, 0.0f});
  gm.staminaSlider = &stamina;
  if (RectTransform* fill = stamina.FillRect()) gm.staminaFill = fill->gameObject().GetComponent<Image>();

  gm.ballPredictionUI = &UiBuilder::AddImage(root, "BallPredictionUI", {0, 0}, {40, 40}, {1, 1, 1, 0.6f}).gameObject();
  gm.crosshairUI = &UiBuilder::AddImage(root, "CrosshairUI", {0, 0}, {60, 60}, {1, 1, 1, 0.8f}).gameObject();
  gm.triangleDir = &UiBuilder::AddImage(gm.crosshairUI->transform(), "TriangleDir", {0, 40}, {20, 20}).gameObject();

  Button& skill1 = UiBuilder::AddButton(root, "SkillButton", "", {-420, 80}, {120, 120});
  Pin(skill1.rectTransform(), {1.0f, 0.0f});
  gm.SkillButton = &skill1;
  gm.SkillButtonText = &Label(skill1.transform(), "Name", "", {0, 30}, {110, 30}, 16);
  gm.SkillButtonCDText = &Label(skill1.transform(), "Cooldown", "就绪", {0, -20}, {110, 30}, 20);
  Button& skill2 = UiBuilder::AddButton(root, "SkillButton2", "", {-560, 80}, {120, 120});
  Pin(skill2.rectTransform(), {1.0f, 0.0f});
  gm.SkillButton2 = &skill2;
  gm.SkillButtonText2 = &Label(skill2.transform(), "Name", "", {0, 30}, {110, 30}, 16);
  gm.SkillButtonCDText2 = &Label(skill2.transform(), "Cooldown", "就绪", {0, -20}, {110, 30}, 20);

  // The stadium's own board, over the north stand.
  GameObject& stadiumBoard = world.CreateObject("StadiumScore");
  stadiumBoard.transform().SetPosition({0, 9, 31});
  TextLabel& label = stadiumBoard.AddComponent<TextLabel>();
  label.text = "0 - 0";
  label.size = 3.0f;
  gm.stadiumScore = &label;

  return gameUI;
}

}  // namespace soccer
