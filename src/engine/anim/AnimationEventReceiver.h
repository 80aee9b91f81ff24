#pragma once

#include <span>
#include <string_view>
#include <type_traits>

namespace soccer {

class Component;

// One event as it fires: the clip's data plus where it came from. The
// weight is the clip's share of its layer's pose at that moment, so a
// handler can ignore events of a clip that is being faded out.
struct AnimationEvent {
  std::string_view function;
  float floatParameter = 0.0f;
  int intParameter = 0;
  std::string_view stringParameter;
  float time = 0.0f;  // seconds into the clip
  std::string_view stateName;
  std::string_view clipName;
  int layer = 0;
  float weight = 1.0f;
};

// A handler callable by name from animation events.
struct AnimationEventHandler {
  std::string_view name;
  void (*call)(Component&, const AnimationEvent&);
};

// Implemented by components that take animation events: the animator calls
// the handler whose name matches the event's function on every receiver on
// its own object. (Components without handlers of their own may still take
// events without arguments through their NamedMethod table.)
class AnimationEventReceiver {
 public:
  virtual ~AnimationEventReceiver() = default;
  virtual std::span<const AnimationEventHandler> AnimationEventHandlers() const = 0;
};

template <auto M>
struct EventHandlerClass;
template <class C, class R, class... A, R (C::*M)(A...)>
struct EventHandlerClass<M> {
  using Type = C;
};

// EventHandler<&AnimEvents::OnFootstep>("OnFootstep"). The method may take
// nothing, the event, or the event's float parameter.
template <auto M>
constexpr AnimationEventHandler EventHandler(std::string_view name) {
  return {name, [](Component& c, const AnimationEvent& e) {
            using C = typename EventHandlerClass<M>::Type;
            C& self = static_cast<C&>(c);
            if constexpr (std::is_invocable_v<decltype(M), C&, const AnimationEvent&>)
              (self.*M)(e);
            else if constexpr (std::is_invocable_v<decltype(M), C&, float>)
              (self.*M)(e.floatParameter);
            else
              (self.*M)();
          }};
}

}  // namespace soccer
