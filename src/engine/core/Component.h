#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/NamedMethod.h"

namespace soccer {

class Coroutine;
class GameObject;
class Transform;
class World;

// Behaviour attached to a GameObject. The World calls the lifecycle hooks in
// this order: Awake (when created on an active object), OnEnable, Start
// (before the component's first fixed step or frame), FixedUpdate (each fixed
// step), Update (each frame), LateUpdate (after every frame update),
// OnDisable, OnDestroy.
// (GetComponent<T> is defined in GameObject.h, which every user includes.)
class Component {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  World& world() const;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on);
  // Enabled and on an object that is active in the hierarchy.
  bool IsActiveAndEnabled() const;
  bool IsDestroyed() const { return destroyed_; }

  // The class name without namespaces ("GameManager"), for messages.
  std::string TypeName() const;

  // Methods of this class that may be called by name. Override to list them.
  virtual std::span<const NamedMethod> Methods() const { return {}; }

  // Calls by name, scheduled on the World's clock (see Scheduler).
  void Invoke(std::string_view method, float delay);
  void InvokeRepeating(std::string_view method, float delay, float rate);
  void CancelInvoke(std::string_view method);
  void CancelInvoke();
  bool IsInvoking(std::string_view method) const;
  bool IsInvoking() const;
  void StartCoroutine(Coroutine coroutine);
  void StopAllCoroutines();

  template <class T>
  T* GetComponent() const;

  // The per-frame hooks, as bits (see HooksOf).
  static constexpr uint8_t kFixedUpdateHook = 1, kUpdateHook = 2, kLateUpdateHook = 4;

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // The World calls a per-frame hook only on components whose class (or a
  // base between it and Component) overrides it: most components use one
  // hook or none. Which ones is read from the class when it is added (see
  // HooksOf), so what a body does, calling this one included, cannot change it.
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 private:
  friend class GameObject;
  friend class World;

  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableNotified_ = false;  // OnEnable called without a matching OnDisable
  bool destroyed_ = false;
  uint64_t serial_ = 0;  // registration order in the World
  uint8_t hooks_ = kFixedUpdateHook | kUpdateHook | kLateUpdateHook;  // set by AddComponent
};

namespace componentdetail {
// Derives from T only to name its hooks with the access a subclass has; it
// is never made. &Probe::Update points into the class that declares the
// final Update of T, which is Component exactly when no class overrides it.
template <class T>
struct HookProbe : T {
  using Hook = void (Component::*)();
  static constexpr bool kFixedUpdate = !std::is_same_v<decltype(&HookProbe::FixedUpdate), Hook>;
  static constexpr bool kUpdate = !std::is_same_v<decltype(&HookProbe::Update), Hook>;
  static constexpr bool kLateUpdate = !std::is_same_v<decltype(&HookProbe::LateUpdate), Hook>;
};
}  // namespace componentdetail

// The per-frame hooks class T overrides, as Component's hook bits. A hook
// declared private in T does not compile here: declare it protected.
template <class T>
constexpr uint8_t HooksOf() {
  using Probe = componentdetail::HookProbe<T>;
  return static_cast<uint8_t>((Probe::kFixedUpdate ? Component::kFixedUpdateHook : 0) |
                              (Probe::kUpdate ? Component::kUpdateHook : 0) |
                              (Probe::kLateUpdate ? Component::kLateUpdateHook : 0));
}

}  // namespace soccer
