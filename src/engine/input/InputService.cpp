/*
 * Turns raw device states, fed at any moment, into one fixed picture per frame. The feeding calls
 * only change pending state; BeginFrame latches it into what the getters return. Touches are
 * latched first because on-screen controls claim fingers from that list. The controls then set
 * per-frame screen flags, which the keys, buttons and axes merge in that order, as buttons and
 * axes read keys already latched. Feeding or binding a new name creates its entry, while reading
 * an unknown one gives 0 or false.
 */
#include "engine/input/InputService.h"

#include <cmath>

#include "engine/core/World.h"
#include "engine/input/OnScreenButton.h"
#include "engine/input/OnScreenLookPad.h"
#include "engine/input/OnScreenStick.h"
#include "engine/input/TouchRestMarker.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace soccer {

namespace {

bool Finite(const Vector2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// A key that passes can index keys_ and screenKeys_ directly.
bool ValidKey(KeyCode key) { return key != KeyCode::None && static_cast<size_t>(key) < kKeyCodeCount; }

// The strongest of several readings; the earlier one wins a tie.
void KeepStrongest(float& best, float candidate) {
  // The sign is kept: -0.8 replaces 0.5. A NaN candidate fails the comparison and changes nothing.
  if (std::fabs(candidate) > std::fabs(best)) best = candidate;
}

}  // namespace

InputService::InputService(World& world) : world_(world) {
  // Each call adds a pair to the axis, so letters and arrows both drive it.
  BindAxis("Horizontal", KeyCode::A, KeyCode::D);
  BindAxis("Horizontal", KeyCode::LeftArrow, KeyCode::RightArrow);
  BindAxis("Vertical", KeyCode::S, KeyCode::W);
  BindAxis("Vertical", KeyCode::DownArrow, KeyCode::UpArrow);
  axes_["Mouse X"].mouseAxis = 0;
  axes_["Mouse Y"].mouseAxis = 1;
  BindButton("Jump", KeyCode::Space);
  BindButton("Fire1", KeyCode::Mouse0);
  BindButton("Fire2", KeyCode::Mouse1);
  BindButton("Fire3", KeyCode::Mouse2);
  BindButton("Submit", KeyCode::Return);
  BindButton("Cancel", KeyCode::Escape);
}

// --- reading ---

float InputService::GetAxis(std::string_view name) const {
  const auto it = axes_.find(name);
  return it == axes_.end() ? 0.0f : it->second.value;
}

// Null for a name never fed or bound, which the getters below read as false. Looking up adds no
// entry.
const InputService::Level* InputService::FindButton(std::string_view name) const {
  const auto it = buttons_.find(name);
  return it == buttons_.end() ? nullptr : &it->second.level;
}

bool InputService::GetButton(std::string_view name) const {
  const Level* l = FindButton(name);
  return l && l->held;
}
bool InputService::GetButtonDown(std::string_view name) const {
  const Level* l = FindButton(name);
  return l && l->down;
}
bool InputService::GetButtonUp(std::string_view name) const {
  const Level* l = FindButton(name);
  return l && l->up;
}

const InputService::Level& InputService::Key(KeyCode key) const {
  // Refused keys share this all-false level, so callers get a valid reference in every case.
  static const Level kNone{};
  return ValidKey(key) ? keys_[static_cast<size_t>(key)] : kNone;
}

bool InputService::GetKey(KeyCode key) const { return Key(key).held; }
bool InputService::GetKeyDown(KeyCode key) const { return Key(key).down; }
bool InputService::GetKeyUp(KeyCode key) const { return Key(key).up; }

// Mouse buttons and keys held by on-screen buttons live in the same table and count too; states
// fed through SetButton do not.
bool InputService::AnyKeyDown() const {
  for (const Level& k : keys_)
    if (k.down) return true;
  return false;
}

std::optional<Touch> InputService::GetTouch(int index) const {
  if (index < 0 || index >= TouchCount()) return std::nullopt;
  return touches_[static_cast<size_t>(index)];
}

void InputService::SetCursorLockState(CursorLockMode mode) {
  if (mode == CursorLockMode::None || mode == CursorLockMode::Locked || mode == CursorLockMode::Confined)
    cursorLockState_ = mode;
}

std::optional<Vector2> InputService::StickRestPosition(std::string_view name) const {
  // If several markers share the name, the first one found answers.
  for (const TouchRestMarker* m : world_.FindObjectsOfType<TouchRestMarker>())
    if (m->gameObject().Name() == name) {
      const Vector3 p = m->transform().Position();
      return Vector2{p.x, p.y};
    }
  return std::nullopt;
}

bool InputService::SetStickRestPosition(std::string_view name, const Vector2& screenPosition) {
  if (!Finite(screenPosition)) return false;
  bool moved = false;
  for (TouchRestMarker* m : world_.FindObjectsOfType<TouchRestMarker>()) {
    if (m->gameObject().Name() != name) continue;
    const Vector3 p = m->transform().Position();
    // The marker keeps its depth; only x and y change.
    m->transform().SetPosition({screenPosition.x, screenPosition.y, p.z});
    moved = true;
  }
  return moved;
}

// --- feeding ---

bool InputService::AcceptName(std::string_view name, size_t known) const {
  // Reached only for names not yet in the map, so known names keep working once it is full.
  // Buttons and axes are counted separately.
  if (name.empty() || name.size() > kMaxNameLength || known >= kMaxNames) {
    world_.log().Warning("InputService: refused input name \"" + std::string(name.substr(0, kMaxNameLength)) + "\"");
    return false;
  }
  return true;
}

void InputService::SetKey(KeyCode key, bool down) {
  if (ValidKey(key)) keys_[static_cast<size_t>(key)].Feed(down);
}

InputService::Button* InputService::ButtonNamed(std::string_view name) {
  auto it = buttons_.find(name);
  if (it == buttons_.end()) {
    if (!AcceptName(name, buttons_.size())) return nullptr;
    // Map nodes stay put and no entry is erased, so the returned pointer survives later additions.
    it = buttons_.emplace(std::string(name), Button{}).first;
  }
  return &it->second;
}

InputService::Axis* InputService::AxisNamed(std::string_view name) {
  auto it = axes_.find(name);
  if (it == axes_.end()) {
    if (!AcceptName(name, axes_.size())) return nullptr;
    it = axes_.emplace(std::string(name), Axis{}).first;
  }
  return &it->second;
}

void InputService::SetButton(std::string_view name, bool down) {
  // Releasing a name nobody pressed need not remember it.
  if (!down && !FindButton(name)) return;
  if (Button* b = ButtonNamed(name)) b->level.Feed(down);
}

void InputService::SetAxis(std::string_view name, float value) {
  if (!std::isfinite(value)) value = 0.0f;
  // An unknown axis already reads 0, so feeding it 0 would only use up a name.
  if (value == 0.0f && axes_.find(name) == axes_.end()) return;
  if (Axis* a = AxisNamed(name)) a->fed = value;
}

void InputService::SetMousePosition(const Vector2& screenPosition) {
  if (Finite(screenPosition)) mousePositionFed_ = screenPosition;
}

void InputService::AddMouseMovement(const Vector2& pixels) {
  if (Finite(pixels)) mouseMovementFed_ += pixels;
}

InputService::TouchFeed* InputService::FindTouch(int fingerId) {
  for (TouchFeed& t : touchFeeds_)
    if (t.fingerId == fingerId) return &t;
  return nullptr;
}

void InputService::TouchDown(int fingerId, const Vector2& screenPosition) {
  if (fingerId < 0 || !Finite(screenPosition)) return;
  if (TouchFeed* t = FindTouch(fingerId)) {
    // Lifted and put down again before a frame saw the lift: one touch.
    t->contact = true;
    t->canceled = false;
    t->position = screenPosition;
    return;
  }
  // A finger beyond the limit is dropped whole: its later moves and lifts find no entry and do
  // nothing.
  if (touchFeeds_.size() >= kMaxTouches) return;
  touchFeeds_.push_back(TouchFeed{fingerId, screenPosition, screenPosition});
}

void InputService::TouchMove(int fingerId, const Vector2& screenPosition) {
  TouchFeed* t = FindTouch(fingerId);
  if (t && t->contact && Finite(screenPosition)) t->position = screenPosition;
}

void InputService::TouchUp(int fingerId, const Vector2& screenPosition) {
  TouchFeed* t = FindTouch(fingerId);
  if (!t) return;
  if (Finite(screenPosition)) t->position = screenPosition;
  // The entry stays until LatchTouches has reported the end. Erasing it here would lose the Ended
  // phase.
  t->contact = false;
}

void InputService::TouchCancel(int fingerId) {
  if (TouchFeed* t = FindTouch(fingerId)) {
    t->contact = false;
    t->canceled = true;
  }
}

void InputService::AddInputString(std::string_view utf8) {
  // The inner min keeps the unsigned subtraction from wrapping. With 250 bytes waiting, 6 more fit
  // and the rest is dropped.
  const size_t room = kMaxInputString - std::min(kMaxInputString, inputStringFed_.size());
  inputStringFed_.append(utf8.substr(0, room));
}

// Pending presses are forgotten, and down and up read false at once. With held still true and raw
// false, the next Latch sets up for one frame.
void InputService::ReleaseAll() {
  // Held states stay latched, so the next frame reports them going up.
  for (Level& k : keys_) k = Level{false, false, k.held, false, false};
  for (auto& [name, b] : buttons_) b.level = Level{false, false, b.level.held, false, false};
  for (auto& [name, a] : axes_) a.fed = 0.0f;
  mouseMovementFed_ = {};
  // Entries are kept so the cancel gets reported. A touch no frame has seen yet still shows Began
  // first and Canceled one frame later.
  for (TouchFeed& t : touchFeeds_) {
    t.contact = false;
    t.canceled = true;
  }
  inputStringFed_.clear();
}

void InputService::BeginFrame() {
  LatchTouches();
  UpdateOnScreenControls();

  for (size_t i = 0; i < kKeyCodeCount; ++i) keys_[i].Latch(screenKeys_[i]);
  for (auto& [name, b] : buttons_) {
    // All sources are joined before the single Latch. Pressing a second bound key while the first
    // is held gives no new down, and up comes only when the last source lets go.
    bool keyHeld = b.screen;
    for (KeyCode key : b.keys) keyHeld = keyHeld || Key(key).held;
    b.level.Latch(keyHeld);
  }

  mousePosition_ = mousePositionFed_;
  // Look-pad movement joins the mouse here, so both drive the mouse axes: 20 pixels at a scale of
  // 0.1 give 2.
  mouseMovement_ = mouseMovementFed_ + screenLook_;
  mouseMovementFed_ = {};
  for (auto& [name, a] : axes_) {
    float value = a.fed;
    // Opposite keys of one pair cancel to 0, but pairs are not summed: A with RightArrow gives -1,
    // then 1, which is no stronger, so -1 stands.
    for (const auto& [negative, positive] : a.keys)
      KeepStrongest(value, (Key(positive).held ? 1.0f : 0.0f) - (Key(negative).held ? 1.0f : 0.0f));
    if (a.mouseAxis >= 0) KeepStrongest(value, (a.mouseAxis == 0 ? mouseMovement_.x : mouseMovement_.y) * mouseAxisScale);
    KeepStrongest(value, a.screen);
    a.value = value;
  }

  inputString_.swap(inputStringFed_);
  // After the swap this buffer holds the previous frame's text, which must not be read again.
  inputStringFed_.clear();
}

void InputService::LatchTouches() {
  touches_.clear();
  size_t kept = 0;
  for (TouchFeed& t : touchFeeds_) {
    // The delta runs from the last reported position, so moves from x 100 to 110 to 130 within one
    // frame become a single 30.
    Touch touch{t.fingerId, t.position, t.position - t.reported, TouchPhase::Stationary};
    bool finished = false;
    if (!t.began) {
      // Even a touch lifted before any frame saw it begins first, and ends
      // in the next frame.
      t.began = true;
      touch.deltaPosition = {};
      touch.phase = TouchPhase::Began;
    } else if (!t.contact) {
      touch.phase = t.canceled ? TouchPhase::Canceled : TouchPhase::Ended;
      finished = true;
    } else if (touch.deltaPosition != Vector2::Zero()) {
      touch.phase = TouchPhase::Moved;
    }
    t.reported = t.position;
    touches_.push_back(touch);
    // Survivors slide down over finished entries, keeping landing order. kept never passes the
    // entry being read, so nothing unread is overwritten.
    if (!finished) touchFeeds_[kept++] = t;
  }
  touchFeeds_.erase(touchFeeds_.begin() + static_cast<std::ptrdiff_t>(kept), touchFeeds_.end());
}

// Each finger belongs to the control it came down on until it lifts, so a
// thumb that slides off the joystick keeps steering. Buttons are tried
// before sticks and sticks before look pads: the small controls sit inside
// the big areas.
void InputService::UpdateOnScreenControls() {
  // Cleared before the early return below, so a control that has gone or let go stops
  // contributing.
  screenKeys_.fill(false);
  for (auto& [name, b] : buttons_) b.screen = false;
  for (auto& [name, a] : axes_) a.screen = 0.0f;
  screenLook_ = {};

  const std::vector<OnScreenButton*> buttons = world_.FindObjectsOfType<OnScreenButton>();
  const std::vector<OnScreenStick*> sticks = world_.FindObjectsOfType<OnScreenStick>();
  const std::vector<OnScreenLookPad*> pads = world_.FindObjectsOfType<OnScreenLookPad>();
  if (buttons.empty() && sticks.empty() && pads.empty()) return;

  // A touch that is ending counts as absent, so its control lets go in the same frame the game
  // sees the end.
  const auto touchOf = [this](int fingerId) -> const Touch* {
    for (const Touch& t : touches_)
      if (t.fingerId == fingerId) return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled ? nullptr : &t;
    return nullptr;
  };
  const auto pivot = [](const Component& c) {
    const Vector3 p = c.transform().Position();
    return Vector2{p.x, p.y};
  };
  // Falls back to the stick's own position when it is not dynamic, names no marker or the marker
  // is not found.
  const auto restOf = [&](const OnScreenStick& s) {
    if (s.dynamic && !s.restMarker.empty())
      if (const std::optional<Vector2> rest = StickRestPosition(s.restMarker)) return *rest;
    return pivot(s);
  };

  // Let go of fingers that lifted.
  for (OnScreenButton* b : buttons)
    if (b->fingerId_ >= 0 && !touchOf(b->fingerId_)) b->fingerId_ = -1;
  for (OnScreenStick* s : sticks)
    if (s->fingerId_ >= 0 && !touchOf(s->fingerId_)) s->fingerId_ = -1;
  for (OnScreenLookPad* p : pads)
    if (p->fingerId_ >= 0 && !touchOf(p->fingerId_)) p->fingerId_ = -1;

  // Give new fingers to what they landed on.
  UiSystem& ui = world_.Service<UiSystem>();
  const auto hit = [&](const Component& c, const Vector2& point) {
    const RectTransform* rt = c.GetComponent<RectTransform>();
    return rt && ui.RectangleContainsScreenPoint(*rt, point);
  };
  // Lifted fingers were released above, so a freed control can take a new one in this same frame.
  // Only Began touches are tried: a finger that landed elsewhere cannot grab a control by sliding
  // onto it.
  for (const Touch& t : touches_) {
    if (t.phase != TouchPhase::Began) continue;
    // A control holds one finger. A second finger on a held button passes on to whatever free
    // control lies under it, such as a look pad.
    const auto claim = [&]<class Control>(const std::vector<Control*>& controls) -> Control* {
      for (Control* c : controls)
        if (c->fingerId_ < 0 && hit(*c, t.position)) {
          c->fingerId_ = t.fingerId;
          return c;
        }
      return nullptr;
    };
    if (claim(buttons)) continue;
    if (OnScreenStick* s = claim(sticks)) {
      // A dynamic stick centres under the thumb and starts at zero; a fixed one measures from its
      // pivot, so landing off centre deflects it at once.
      s->origin_ = s->dynamic ? t.position : pivot(*s);
      continue;
    }
    claim(pads);
  }

  // What the held controls say this frame.
  for (const OnScreenButton* b : buttons) {
    if (!b->IsHeld()) continue;
    // ButtonNamed would log a warning for an empty name on every held frame.
    if (!b->buttonName.empty())
      if (Button* named = ButtonNamed(b->buttonName)) named->screen = true;
    if (ValidKey(b->key)) screenKeys_[static_cast<size_t>(b->key)] = true;
  }
  for (OnScreenStick* s : sticks) {
    const Touch* t = s->IsHeld() ? touchOf(s->fingerId_) : nullptr;
    if (!t) {
      s->origin_ = s->knob_ = restOf(*s);
      s->value_ = {};
      continue;
    }
    const float scale = std::fabs(s->transform().LossyScale().x);
    const float reach = s->radius * scale;
    // Written as a negation so NaN is caught too; a zero reach would break the division below.
    if (!(reach > 0.0f) || !std::isfinite(reach)) {
      s->knob_ = s->origin_;
      s->value_ = {};
      continue;
    }
    const Vector2 offset = Vector2::ClampMagnitude(t->position - s->origin_, reach);
    s->knob_ = s->origin_ + offset;
    // With a reach of 50, a thumb 25 to the right gives 0.5, and one 80 away is clamped to 50 and
    // gives 1.
    s->value_ = offset / reach;
    if (Axis* h = AxisNamed(s->horizontalAxis)) KeepStrongest(h->screen, s->value_.x);
    if (Axis* v = AxisNamed(s->verticalAxis)) KeepStrongest(v->screen, s->value_.y);
  }
  // Several pads add up. A finger's first frame has a zero delta, so touching a pad does not jerk
  // the view.
  for (const OnScreenLookPad* p : pads)
    if (const Touch* t = p->IsHeld() ? touchOf(p->fingerId_) : nullptr)
      if (std::isfinite(p->sensitivity)) screenLook_ += t->deltaPosition * p->sensitivity;
}

// --- bindings ---

void InputService::BindButton(std::string_view name, KeyCode key) {
  if (!ValidKey(key)) return;
  if (Button* b = ButtonNamed(name)) b->keys.push_back(key);
}

void InputService::BindAxis(std::string_view name, KeyCode negative, KeyCode positive) {
  // Both keys must be valid, or the whole pair is refused. The first pulls towards -1, the second
  // towards 1.
  if (!ValidKey(negative) || !ValidKey(positive)) return;
  if (Axis* a = AxisNamed(name)) a->keys.emplace_back(negative, positive);
}

}  // namespace soccer
