/*
 * Keeps a touch layout as text in the preference store and moves controls to match it.
 * BuildLayoutString and LoadHUD are the two ends of that path: one writes three fields per entry
 * of UI, the other hands them out by position, so UI and UIGame must list the same controls in the
 * same order. Selecting, scaling, dragging and resetting change only the editor controls until
 * SaveHUD stores them. StartGame then reads the store, not the editor, and repeats the marker
 * placement through CallHUDINI.
 */
#include "game/input/Settings.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "engine/core/Coroutine.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/InputService.h"
#include "engine/input/TouchRestMarker.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/input/HudControls.h"
#include "game/input/LayoutText.h"

namespace soccer {

namespace {

// Below this the pointer is "no touch" (the frame's pointer starts at 0, 0).
constexpr float kNoPointerSqr = 1e-10f;
// Damaged fields are quoted in warnings, but never at length.
constexpr size_t kQuotedFieldBytes = 24;

// Waits until a later frame than the one it was started in, then calls fn.
// A frame count rather than NextFrame: started during Update, NextFrame
// would resume in the same frame's timer pass.
Coroutine CallInLaterFrame(const World& world, uint64_t startFrame, std::function<void()> fn) {
  // fn is held by value in the coroutine's frame and so survives the wait, but world is only a
  // reference and must outlive the routine. Started in frame 10, the condition first holds in
  // frame 11.
  co_await WaitUntil{[&world, startFrame] { return world.time().frameCount > startFrame; }};
  fn();
}

std::string PositionText(const Vector3& p) {
  return "(" + LayoutText::FormatNumber(p.x) + ", " + LayoutText::FormatNumber(p.y) + ", " +
         LayoutText::FormatNumber(p.z) + ")";
}

// The object of that name, active ones before inactive ones.
GameObject* FindObjectNamed(const World& world, std::string_view name) {
  // The first inactive match is only remembered while the scan goes on, since an active one may
  // come later in the list. Null means that neither was found.
  GameObject* inactive = nullptr;
  for (const auto& o : world.Objects()) {
    if (o->IsDestroyed() || o->Name() != name) continue;
    if (o->ActiveInHierarchy()) return o.get();
    if (!inactive) inactive = o.get();
  }
  return inactive;
}

}  // namespace

PlayerPrefs& Settings::Prefs() const { return world().Service<PlayerPrefs>(); }

std::span<const NamedMethod> Settings::Methods() const {
  // The array is static because the returned span only points at it. The string has to stay equal
  // to the one StartGame passes to Invoke.
  static constexpr std::array<NamedMethod, 1> kMethods{Named<&Settings::CallHUDINI>("CallHUDINI")};
  return kMethods;
}

// --- the stored layout ---

std::string Settings::BuildLayoutString() const {
  std::string text;
  for (const HudRef<RectTransform>& entry : UI) {
    const RectTransform* rect = entry.Get();
    if (!rect) {
      // Keeps the later controls on their own fields.
      world().log().Error("Settings: an editor control is gone; its place is stored as 0, 0, 1");
      LayoutText::AppendField(text, 0.0f);
      LayoutText::AppendField(text, 0.0f);
      LayoutText::AppendField(text, 1.0f);
      continue;
    }
    // Entry k owns fields 3k to 3k + 2, so a control at (120, -35.5) with scale 1 adds
    // "120I-35.5I1I". Only the x scale is kept; LoadHUD uses it for y as well.
    const Vector2 p = rect->AnchoredPosition();
    LayoutText::AppendField(text, p.x);
    LayoutText::AppendField(text, p.y);
    LayoutText::AppendField(text, rect->transform().LocalScale().x);
  }
  return text;
}

void Settings::UpdateHUD() {
  PlayerPrefs& prefs = Prefs();
  // Seeding must come before LoadHUD, which reads the text back from the store. It leaves
  // kChangedKey alone, so a seeded layout does not count as the player's own.
  if (prefs.GetString(kLayoutKey).empty()) {
    HUDLayoutString = BuildLayoutString();
    prefs.SetString(kLayoutKey, HUDLayoutString);
  }
  LoadHUD(UI);
}

void Settings::LoadHUD(std::span<const HudRef<RectTransform>> controls) {
  HUDLayoutString = Prefs().GetString(kLayoutKey);
  // The fields are views into HUDLayoutString, which must not change while they are in use.
  const std::vector<std::string_view> fields = LayoutText::Split(HUDLayoutString);
  // Only whole groups of three count: 8 fields cover 2 controls and the last 2 fields are ignored,
  // as are groups beyond the number of controls.
  const size_t covered = std::min(controls.size(), fields.size() / 3);

  // A field that is not a number reads as 0; the rest of the player's layout
  // still holds, rather than all of it going back to the authored places.
  std::vector<Vector3> places(covered);
  // Field 7 belongs to control 7 / 3 = 2 and, as 7 % 3 = 1, is its y. The z of a place carries the
  // scale, not a depth.
  for (size_t i = 0; i < covered * 3; ++i) {
    const std::optional<float> value = LayoutText::ParseNumber(fields[i]);
    if (!value)
      world().log().Warning("Settings: stored layout field " + std::to_string(i) + " (\"" +
                            std::string(fields[i].substr(0, kQuotedFieldBytes)) + "\") is not a number; it reads 0");
    (i % 3 == 0 ? places[i / 3].x : i % 3 == 1 ? places[i / 3].y : places[i / 3].z) = value.value_or(0.0f);
  }
  if (covered < controls.size())
    world().log().Warning("Settings: stored layout has places for " + std::to_string(covered) + " of " +
                          std::to_string(controls.size()) + " controls; the others keep theirs");

  for (size_t j = 0; j < covered; ++j) {
    RectTransform* rect = controls[j].Get();
    // A control that is gone is skipped without shifting the others, since j still counts its
    // place.
    if (!rect) continue;
    rect->SetAnchoredPosition({places[j].x, places[j].y});
    rect->transform().SetLocalScale({places[j].z, places[j].z, 0.0f});
  }
}

void Settings::SaveHUD() {
  // With the selection cleared, Update switches the highlight off and has nothing to drag.
  currentObject = {};
  HUDLayoutString = BuildLayoutString();
  PlayerPrefs& prefs = Prefs();
  // The save uses up the reset mark, so a later save without another reset stores 1.
  if (pressedReset) {
    pressedReset = false;
    prefs.SetInt(kChangedKey, 0);
  } else {
    prefs.SetInt(kChangedKey, 1);
  }
  world().log().Info("CHANGEDLAYOUT");
  prefs.SetString(kLayoutKey, HUDLayoutString);
}

void Settings::ResetHud() {
  for (size_t i = 0; i < UI.size(); ++i) {
    RectTransform* control = UI[i].Get();
    const RectTransform* reference = i < UIReference.size() ? UIReference[i].Get() : nullptr;
    if (!control) continue;
    // UIReference may be shorter than UI; a control without a reference stays where it is while
    // the rest are still reset.
    if (!reference) {
      world().log().Error("Settings: editor control " + std::to_string(i) + " has no default place");
      continue;
    }
    control->SetAnchoredPosition(reference->AnchoredPosition());
    control->transform().SetLocalScale(reference->transform().LocalScale());
  }
  pressedReset = true;
}

// --- selecting and scaling ---

void Settings::ResetPress() {
  for (const HudRef<RectTransform>& entry : UI)
    if (RectTransform* rect = entry.Get())
      if (Image* image = rect->GetComponent<Image>()) image->raycastTarget = true;
}

void Settings::ChangeButton() {
  if (RectTransform* rect = currentObject.Get())
    if (Image* image = rect->GetComponent<Image>()) image->raycastTarget = false;
}

void Settings::PressButton(RectTransform* g) {
  // The order matters: ResetPress makes the previous selection a raycast target again, and
  // ChangeButton works on currentObject, so it has to follow the assignment.
  ResetPress();
  currentObject = g;
  ChangeButton();
}

void Settings::Scale(float step) {
  RectTransform* rect = currentObject.Get();
  if (!rect) return;
  // x and y take the same step and z is kept, so a scale of (1, 1) becomes (1.1, 1.1) after one
  // press of the larger button.
  Vector3 s = rect->transform().LocalScale();
  s.x += step;
  s.y += step;
  rect->transform().SetLocalScale(s);
}

void Settings::ButtonUpScale() { Scale(kScaleStep); }
void Settings::ButtonDownScale() { Scale(-kScaleStep); }

// --- dragging ---

void Settings::TryStartDrag(const Vector2& pointer) {
  const RectTransform* selected = currentObject.Get();
  if (!selected) return;
  const std::vector<UiRaycastHit> hits = world().Service<UiSystem>().RaycastAll(pointer);
  // Any hit on the selected object counts, not just the first, so another element in the list does
  // not block the drag. The result is assigned either way: a touch that misses the selection
  // leaves isDragging false.
  isDragging = std::any_of(hits.begin(), hits.end(),
                           [&](const UiRaycastHit& h) { return h.gameObject == &selected->gameObject(); });
}

void Settings::Update() {
  const GameObject* screen = changeHudScreen.Get();
  // While the editor screen is hidden nothing below runs, so touches made during play cannot move
  // an editor control.
  if (!screen || !screen->ActiveInHierarchy()) return;

  Vector2 pointer;
  RectTransform* selected = currentObject.Get();
  if (RectTransform* highlight = SelectionUI.Get()) {
    // The highlight is placed before the drag below moves the control, so during a drag it shows
    // the position from before this frame's move.
    if (selected) highlight->transform().SetPosition(selected->transform().Position());
    // Nothing selected, nothing to highlight.
    if (Image* image = highlight->GetComponent<Image>()) image->SetEnabled(selected != nullptr);
  }

  const InputService& input = world().Service<InputService>();
  // Only the first touch drags. Without one, pointer keeps its starting value and the distance
  // check further down stops the move.
  if (const std::optional<Touch> touch = input.GetTouch(0)) {
    pointer = touch->position;
    switch (touch->phase) {
      case TouchPhase::Began:
        TryStartDrag(pointer);
        break;
      case TouchPhase::Moved:
      case TouchPhase::Stationary:
        if (!isDragging) return;
        break;
      case TouchPhase::Ended:
      case TouchPhase::Canceled:
        // Ending the drag here makes the check below return, so the release position itself is not
        // applied and the control stays at its last dragged place.
        isDragging = false;
        break;
    }
  }
  if (!isDragging) return;
  if (pointer.SqrMagnitude() < kNoPointerSqr || !selected) return;

  // The pivot follows the finger, from the very frame the drag starts.
  if (const std::optional<Vector3> point =
          world().Service<UiSystem>().ScreenPointToWorldPointInRectangle(*selected, pointer))
    selected->transform().SetPosition(*point);
}

// --- the match ---

void Settings::FindMatchControls() {
  // Index i pairs this array with kHudControls, so both must keep the same order. UIGame is filled
  // in this order too, and LoadHUD assigns stored places by position.
  const std::array<HudRef<RectTransform>*, kHudControlCount> game = {
      &JoystickMoveGame, &ShootGame, &Shoot2Game, &TackleGame, &DribbleGame, &Skill1Game, &Skill2Game, &SprintGame};
  bool complete = true;
  for (size_t i = 0; i < kHudControlCount; ++i) {
    // Only a reference that is unset or whose object is gone is looked up; fields set by hand are
    // kept.
    if (!game[i]->Get())
      if (GameObject* o = FindObjectNamed(world(), kHudControls[i].gameName)) *game[i] = o->GetComponent<RectTransform>();
    complete = complete && game[i]->Get();
  }
  const bool listAlive =
      !UIGame.empty() && std::all_of(UIGame.begin(), UIGame.end(), [](const auto& r) { return r.Get() != nullptr; });
  // The list is rebuilt only when every control was found, because a gap would shift the later
  // ones onto their neighbours' stored fields. Otherwise the old list stays, and LoadHUD skips its
  // dead entries.
  if (!listAlive && complete) {
    UIGame.clear();
    for (const HudRef<RectTransform>* g : game) UIGame.push_back(*g);
  }
  if (!UITouchRig.Get()) UITouchRig = FindObjectNamed(world(), "UITouchRig");
}

void Settings::StartGame() {
  // The lookup comes first because LoadHUD needs UIGame, and it runs even when the default layout
  // is in use.
  FindMatchControls();
  if (Prefs().GetInt(kChangedKey) == 0) return;
  world().log().Info("Notdefault");
  LoadHUD(UIGame);

  RectTransform* shoot = Shoot.Get();
  RectTransform* shoot2 = Shoot2.Get();
  if (shoot && shoot2) {
    shoot2->SetAnchoredPosition(shoot->AnchoredPosition());
    shoot2->transform().SetLocalScale(shoot->transform().LocalScale());
  }

  // The touch rig may still be laying itself out when the match starts, so
  // the rest markers are placed again after it has settled.
  InvokeNextFrame([this] { CallHUDINI(); }, "CallHUDINI");
  // Each run copies the controls' current positions afresh, so repeating it adds no offset and the
  // last run decides where the markers rest.
  Invoke("CallHUDINI", 0.2f);
  Invoke("CallHUDINI", 0.5f);
}

void Settings::CallHUDINI() {
  GameObject* rig = UITouchRig.Get();
  if (!rig) return;
  for (TouchRestMarker* marker : rig->GetComponentsInChildren<TouchRestMarker>()) {
    const std::string& name = marker->gameObject().Name();
    const auto contains = [&](std::string_view part) { return name.find(part) != std::string::npos; };
    const auto moveTo = [&](const HudRef<RectTransform>& control) {
      // The world position is copied, so the marker and the control may have different parents. If
      // the control is gone, the marker stays where it is.
      if (const RectTransform* rect = control.Get()) marker->transform().SetPosition(rect->transform().Position());
    };
    // In this order: a later match wins, so "Shoot2…" ends at Shoot2Game.
    if (contains("Shoot")) moveTo(ShootGame);
    if (contains("抢球")) moveTo(TackleGame);
    if (contains("Skill1")) {
      // The editor control's position is only logged; the marker goes to the in-match control.
      if (const RectTransform* editor = Skill1.Get()) world().log().Info(PositionText(editor->transform().Position()));
      moveTo(Skill1Game);
    }
    if (contains("Skill2")) moveTo(Skill2Game);
    if (contains("Sprint")) moveTo(SprintGame);
    if (contains("Dribble")) moveTo(DribbleGame);
    if (contains("JoystickMove")) moveTo(JoystickMoveGame);
    if (contains("Shoot2")) moveTo(Shoot2Game);
  }
}

void Settings::InvokeNextFrame(std::function<void()> f, std::string_view name) {
  // A routine cannot run on an object that is switched off.
  if (!f || !gameObject().ActiveInHierarchy()) {
    // The call is dropped, not postponed: f will not run later if the object is switched on again.
    world().log().Error("Trying to invoke " + std::string(name) + " but it doesnt seem to exist");
    return;
  }
  // The frame number is taken now, at the call, so the wait is measured from the request and not
  // from when the routine first runs.
  StartCoroutine(CallInLaterFrame(world(), world().time().frameCount, std::move(f)));
}

}  // namespace soccer
