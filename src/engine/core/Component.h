#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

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

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // A per-frame hook left as it is here says so the first time it runs, and
  // the World calls it no more (most components use one hook or none).
  virtual void FixedUpdate() { unusedHooks_ |= kFixedUpdateHook; }
  virtual void Update() { unusedHooks_ |= kUpdateHook; }
  virtual void LateUpdate() { unusedHooks_ |= kLateUpdateHook; }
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
  static constexpr uint8_t kFixedUpdateHook = 1, kUpdateHook = 2, kLateUpdateHook = 4;
  uint8_t unusedHooks_ = 0;
};

}  // namespace soccer
