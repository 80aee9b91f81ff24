/*
 * Holds a component's enabled state, its printable class name and its by-name timer calls.
 * SetEnabled stores the wanted state and runs OnEnable or OnDisable only when the object is active
 * and the last hook run was the opposite one. The timer and coroutine methods keep nothing here
 * but hand this component to the World's scheduler, so it must be attached to a GameObject first.
 */
#include "engine/core/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace soccer {

Transform& Component::transform() const { return gameObject_->transform(); }
World& Component::world() const { return gameObject_->world(); }

bool Component::IsActiveAndEnabled() const {
  return enabled_ && !destroyed_ && gameObject_->ActiveInHierarchy();
}

void Component::SetEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  // Only a component still waiting for its Start can be made ready by this.
  if (gameObject_ && !started_) ++gameObject_->world().enabledVersion_;
  // The flag is already stored, so Attach or Activate can act on it once the object becomes
  // active.
  if (destroyed_ || !gameObject_->ActiveInHierarchy() || !awoken_) return;
  // Set before the hook runs: SetEnabled(false) called inside OnEnable then gets its OnDisable at
  // once.
  if (on && !enableNotified_) {
    enableNotified_ = true;
    OnEnable();
  } else if (!on && enableNotified_) {
    enableNotified_ = false;
    OnDisable();
  }
}

std::string Component::TypeName() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  // The demangled text is a malloc buffer, hence free as the deleter.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                   std::free);
  std::string name = status == 0 && demangled ? demangled.get() : mangled;
  // "soccer::GameManager" has its last "::" at 6, so the name starts at 8.
  const size_t colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

void Component::Invoke(std::string_view method, float delay) {
  world().scheduler().Invoke(*this, method, world().time().time, delay);
}

void Component::InvokeRepeating(std::string_view method, float delay, float rate) {
  // A negative rate would mean a single call; 0 repeats once in each timer pass.
  world().scheduler().Invoke(*this, method, world().time().time, delay, std::max(0.0f, rate));
}

void Component::CancelInvoke(std::string_view method) { world().scheduler().Cancel(*this, method); }
void Component::CancelInvoke() { world().scheduler().Cancel(*this); }
bool Component::IsInvoking(std::string_view method) const {
  return world().scheduler().IsInvoking(*this, method);
}
bool Component::IsInvoking() const { return world().scheduler().IsInvoking(*this); }

void Component::StartCoroutine(Coroutine coroutine) {
  world().scheduler().StartCoroutine(this, std::move(coroutine), world().time().time);
}

void Component::StopAllCoroutines() { world().scheduler().StopCoroutines(*this); }

}  // namespace soccer
