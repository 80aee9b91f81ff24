#pragma once

#include <functional>

#include "net/NetworkedCodec.h"
#include "net/NetworkedProperty.h"

namespace soccer {

// A networked property: a value kept in the behaviour's replicated words,
// written by the state authority and seen by every peer.
//
//   class GameManager : public NetworkBehaviour {
//     int NetworkedWordCount() const override { return 7; }
//     Networked<NetworkObject*> GKBLUENO{this, 0, "GKBLUENO"};
//     Networked<int32_t> ScoreBlue{this, 2, "ScoreBlue"};
//     Networked<bool> GameStarted{this, 4, "GameStarted"};
//   };
//   ScoreBlue = ScoreBlue + 1;
//
// Reading or writing it before the object is spawned throws
// InvalidOperationError. On a peer without state authority a write changes
// only the local copy, until the next state update.
template <class T>
class Networked : public NetworkedProperty {
 public:
  using Codec = NetworkedCodec<T>;

  Networked(NetworkBehaviour* owner, int firstWord, const char* name, std::function<void()> onChanged = {})
      : NetworkedProperty(owner, firstWord, Codec::kWords, name, std::move(onChanged)) {}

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
};

}  // namespace soccer
