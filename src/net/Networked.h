#pragma once

#include <functional>

#include "net/NetworkedCodec.h"
#include "net/NetworkedProperty.h"

namespace soccer {

// A networked property: a value kept in the behaviour's replicated words,
// written by the state authority and seen by every peer. Members are made
// from the behaviour's NetworkedLayout, which places them:
//
//   NetworkedState::Property<"ScoreBlue"> ScoreBlue{this};
//   ScoreBlue = ScoreBlue + 1;
//
// Reading or writing it before the object is spawned throws
// InvalidOperationError. On a peer without state authority a write changes
// only the local copy, until the next state update.
template <class T>
class Networked : public NetworkedProperty {
 public:
  using Codec = NetworkedCodec<T>;

  T Get() const { return Codec::Read(Words(), Owner()); }
  void Set(const T& value) { Codec::Write(Words(), value); }

  operator T() const { return Get(); }  // NOLINT: reads like the value it holds
  Networked& operator=(const T& value) {
    Set(value);
    return *this;
  }
  template <class U = T>
  Networked& operator+=(const U& delta) {
    Set(Get() + delta);
    return *this;
  }
  template <class U = T>
  Networked& operator-=(const U& delta) {
    Set(Get() - delta);
    return *this;
  }

 protected:
  // Only a layout knows where a property lies (NetworkedLayout::Property).
  Networked(NetworkBehaviour* owner, int firstWord, const char* name, std::function<void()> onChanged)
      : NetworkedProperty(owner, firstWord, Codec::kWords, name, std::move(onChanged)) {}
};

}  // namespace soccer
