#pragma once

#include <span>
#include <string_view>

namespace soccer {

class Component;

// One entry of a class's table of methods that may be called by name
// (delayed and repeating calls). Each class lists its own in Methods().
struct NamedMethod {
  std::string_view name;
  void (*call)(Component&);
};

template <auto M>
struct MethodClass;
template <class C, void (C::*M)()>
struct MethodClass<M> {
  using Type = C;
};

// Named<&GameManager::KickOff>("KickOff")
template <auto M>
constexpr NamedMethod Named(std::string_view name) {
  return {name, [](Component& c) {
            using C = typename MethodClass<M>::Type;
            (static_cast<C&>(c).*M)();
          }};
}

inline const NamedMethod* FindNamedMethod(std::span<const NamedMethod> table, std::string_view name) {
  for (const NamedMethod& m : table)
    if (m.name == name) return &m;
  return nullptr;
}

}  // namespace soccer
