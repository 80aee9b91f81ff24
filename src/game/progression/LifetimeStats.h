#pragma once

#include <cmath>
#include <string_view>

#include "engine/prefs/PreferenceStore.h"

#include "engine/math/Mathf.h"

namespace soccer {

// The local player's lifetime statistics, as stored, and the overall rating
// (OVR) shown to others that is computed from them.
struct LifetimeStats {
  // Their keys in the secure store.
  static constexpr std::string_view kGoalsKey = "Goals";
  static constexpr std::string_view kAssistsKey = "Assists";
  static constexpr std::string_view kPassesKey = "Passes";
  static constexpr std::string_view kInterceptsKey = "Intercepts";
  static constexpr std::string_view kGKSavesKey = "GKSaves";
  static constexpr std::string_view kMVPKey = "MVP";

  static LifetimeStats Read(const PreferenceStore& store) {
    return {store.GetInt(kGoalsKey),      store.GetInt(kAssistsKey), store.GetInt(kPassesKey),
            store.GetInt(kInterceptsKey), store.GetInt(kGKSavesKey), store.GetInt(kMVPKey)};
  }

  int goals = 0;
  int assists = 0;
  int passes = 0;
  int intercepts = 0;
  int gkSaves = 0;
  int mvps = 0;

  // 2.5 × √(10·MVP + 5·goals + 4·assists + passes + 2·intercepts + 3·saves),
  // halves rounded to even. Every step is single precision on purpose: the
  // rating is shown to other players, so all builds must agree on it to the
  // last bit (12.5 must give 12, 7.5 must give 8).
  int OVR() const {
    float s = 10.0f * static_cast<float>(mvps);
    s += 5.0f * static_cast<float>(goals);
    s += 4.0f * static_cast<float>(assists);
    s += static_cast<float>(passes);
    s += 2.0f * static_cast<float>(intercepts);
    s += 3.0f * static_cast<float>(gkSaves);
    // A negative stored count (a hand-edited store) must not make a NaN rating.
    const float r = 2.5f * std::sqrt(s > 0.0f ? s : 0.0f);
    return Mathf::RoundToInt(r);
  }
};

}  // namespace soccer
