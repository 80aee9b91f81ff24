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
#include "game/match/NoticeBacking.h"
#include "game/match/StadiumBoard.h"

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

constexpr Color kFaceColor{0.05f, 0.07f, 0.1f, 0.7f};
constexpr Color kKeyColor{1.0f, 1.0f, 1.0f, 0.6f};
constexpr Color kNoticeColor{0.02f, 0.04f, 0.08f, 0.72f};
// Over a skill's face while it cools down, drained from the top as it comes back.
constexpr Color kCoolingShade{0.0f, 0.0f, 0.0f, 0.55f};

// A dark square face for a control's labels, with its key named at the
// bottom; it sits on the touch layout's control of the same role.
Image& Face(Transform& parent, const char* name, const char* key) {
  Image& face = UiBuilder::AddImage(parent, name, {0, 0}, {110, 110}, kFaceColor);
  face.raycastTarget = false;
  Label(face.transform(), "Key", key, {0, -36}, {104, 22}, 14).color = kKeyColor;
  return face;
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
  // Both are outlined and the notice sits on a panel: they are read over grass and sky.
  RectTransform& banner = UiBuilder::AddRect(root, "Banner", {0, 80}, {780, 300});
  gm.kickOfftext = &Label(banner.transform(), "KickOffText", "", {0, 60}, {780, 120}, 64);
  gm.kickOfftext->outline = true;
  Image& backing = UiBuilder::AddImage(banner.transform(), "NotifBacking", {0, -60}, {560, 0}, kNoticeColor, "Rounded");
  backing.raycastTarget = false;
  backing.gameObject().SetActive(false);
  gm.notifText = &Label(banner.transform(), "NotifText", "", {0, -60}, {780, 200}, 28);
  gm.notifText->outline = true;
  NoticeBacking& behind = banner.gameObject().AddComponent<NoticeBacking>();
  behind.text = gm.notifText;
  behind.backing = &backing;
  if (auto controller = world.Service<AnimationLibrary>().Controller("ScoreBanner"))
    gm.ScoreAnimation = &banner.gameObject().AddComponent<Animator>(std::move(controller));

  gm.pingText = &Label(root, "PingText", "Ping", {100, -30}, {160, 30}, 16, TextAnchor::MiddleLeft);
  Pin(gm.pingText->rectTransform(), {0.0f, 1.0f});
  // Under the coin balance, which holds the top-right corner.
  gm.RoomCode = &Label(root, "RoomCode", "", {-140, -70}, {240, 28}, 16, TextAnchor::MiddleRight);
  Pin(gm.RoomCode->rectTransform(), {1.0f, 1.0f});

  gm.waitingText = &Label(root, "WaitingText", "", {0, 200}, {600, 50}, 30);
  gm.waitingText->gameObject().SetActive(false);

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

  // The field player's tackle face and the keeper's, bottom right; both sit
  // on the touch layout's tackle control (HudLayoutMode moves them there).
  RectTransform& normal = UiBuilder::AddRect(root, "NormalUI", {-200, 120}, {360, 200});
  Pin(normal, {1.0f, 0.0f});
  gm.NormalUI = &normal.gameObject();
  Image& tackle = Face(normal.transform(), "TackleButton", "Shift");
  gm.TackleText = &Label(tackle.transform(), "TackleText", "抢球", {0, 6}, {112, 40}, 22);
  RectTransform& goal = UiBuilder::AddRect(root, "GoalUI", {-200, 120}, {360, 200});
  Pin(goal, {1.0f, 0.0f});
  gm.GoalUI = &goal.gameObject();
  Image& keeper = Face(goal.transform(), "GKreturnButton", "Shift");
  gm.GKreturnText = &Label(keeper.transform(), "GKreturnText", "传输到守门员", {0, 6}, {112, 40}, 16);
  goal.gameObject().SetActive(false);

  // The charge bar under the footballer and the stamina bar along the bottom
  // edge, both clear of the controls on either side.
  Slider& hold = UiBuilder::AddSlider(root, "HoldTimerSlider", {0, -200}, {180, 14}, 0.0f, 2.0f, 0.0f);
  gm.holdTimerSlider = &hold;
  Slider& stamina = UiBuilder::AddSlider(root, "StaminaSlider", {0, 16}, {260, 10}, 0.0f, 100.0f, 100.0f);
  Pin(stamina.rectTransform(), {0.5f, 0.0f});
  gm.staminaSlider = &stamina;
  if (RectTransform* fill = stamina.FillRect()) gm.staminaFill = fill->gameObject().GetComponent<Image>();

  gm.ballPredictionUI = &UiBuilder::AddImage(root, "BallPredictionUI", {0, 0}, {40, 40}, {1, 1, 1, 0.6f}).gameObject();
  gm.crosshairUI = &UiBuilder::AddImage(root, "CrosshairUI", {0, 0}, {60, 60}, {1, 1, 1, 0.8f}).gameObject();
  gm.triangleDir = &UiBuilder::AddImage(gm.crosshairUI->transform(), "TriangleDir", {0, 40}, {20, 20}).gameObject();

  // The skill buttons: dark faces with light text, placed on the touch
  // layout's skill controls (HudLayoutMode); the key is named under the cooldown.
  auto skillButton = [&](const char* name, const char* key, const Vector2& at, Text*& label, Text*& cooldown) {
    Button& button = UiBuilder::AddButton(root, name, "", at, {110, 110});
    Pin(button.rectTransform(), {1.0f, 0.0f});
    if (Image* face = button.GetComponent<Image>()) face->color = kFaceColor;
    // Full at first: both skills start the match cooling down.
    Image& shade = UiBuilder::AddImage(button.transform(), kCooldownShade, {0, 0}, {110, 110}, kCoolingShade);
    shade.raycastTarget = false;
    shade.type = ImageType::Filled;
    shade.fillMethod = FillMethod::Vertical;
    shade.SetFillAmount(1.0f);
    label = &Label(button.transform(), "Name", "", {0, 28}, {104, 28}, 16);
    // Empty until the skill's own timer is known; never "ready" before that.
    cooldown = &Label(button.transform(), "Cooldown", "", {0, -4}, {104, 30}, 20);
    cooldown->color = kSkillCoolingColor;
    Label(button.transform(), "Key", key, {0, -36}, {104, 22}, 14).color = kKeyColor;
    return &button;
  };
  gm.SkillButton = skillButton("SkillButton", "F", {-485, 85}, gm.SkillButtonText, gm.SkillButtonCDText);
  gm.SkillButton2 = skillButton("SkillButton2", "G", {-475, 225}, gm.SkillButtonText2, gm.SkillButtonCDText2);

  // The stadium's own board, over the north stand.
  GameObject& stadiumBoard = world.CreateObject("StadiumScore");
  stadiumBoard.transform().SetPosition({0, 9, 31});
  TextLabel& label = stadiumBoard.AddComponent<TextLabel>();
  label.text = "0 - 0";
  label.size = 3.0f;
  gm.stadiumScore = &label;
  StadiumBoard& shown = stadiumBoard.AddComponent<StadiumBoard>();
  shown.label = &label;
  shown.hudSortingOrder = canvas.sortingOrder;

  return gameUI;
}

}  // namespace soccer
