#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace soccer {

// The passive abilities a footballer can carry, one bit each; a loadout ORs
// up to three of them. The values travel in the footballer's networked
// `abilities` word and in the "SelectedAbilities" store key, so they never change.
enum class AbilityFlags : int32_t {
  None = 0,
  Finisher = 1,
  Finnese = 2,
  Stealer = 4,
  Nimble = 8,
  Control = 16,
  Playmaker = 32,
  Defender = 64,
  Sprinter = 128,
  Hardhead = 256,
  Dribbler = 512,
  Passer = 1024,
  Fakeout = 2048,
  Awareness = 4096,
  Destruction = 8192,
  Quickshot = 16384,
  FastFooted = 32768,
  Speedster = 65536,
  Monster = 131072,
  AntiAir = 262144,
  Wall = 524288,
};

constexpr AbilityFlags operator|(AbilityFlags a, AbilityFlags b) {
  return static_cast<AbilityFlags>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
constexpr AbilityFlags operator&(AbilityFlags a, AbilityFlags b) {
  return static_cast<AbilityFlags>(static_cast<int32_t>(a) & static_cast<int32_t>(b));
}
// True when every bit of `flag` is in `mask` (so None is in every mask).
constexpr bool HasAll(int32_t mask, AbilityFlags flag) {
  return (static_cast<int32_t>(flag) & ~mask) == 0;
}

struct AbilityNameEntry {
  AbilityFlags flag;
  std::string_view name;
};

// Every member with its name as written in data files, in ascending value.
inline constexpr std::array<AbilityNameEntry, 21> kAbilityNames{{
    {AbilityFlags::None, "None"},           {AbilityFlags::Finisher, "Finisher"},
    {AbilityFlags::Finnese, "Finnese"},     {AbilityFlags::Stealer, "Stealer"},
    {AbilityFlags::Nimble, "Nimble"},       {AbilityFlags::Control, "Control"},
    {AbilityFlags::Playmaker, "Playmaker"}, {AbilityFlags::Defender, "Defender"},
    {AbilityFlags::Sprinter, "Sprinter"},   {AbilityFlags::Hardhead, "Hardhead"},
    {AbilityFlags::Dribbler, "Dribbler"},   {AbilityFlags::Passer, "Passer"},
    {AbilityFlags::Fakeout, "Fakeout"},     {AbilityFlags::Awareness, "Awareness"},
    {AbilityFlags::Destruction, "Destruction"}, {AbilityFlags::Quickshot, "Quickshot"},
    {AbilityFlags::FastFooted, "FastFooted"},   {AbilityFlags::Speedster, "Speedster"},
    {AbilityFlags::Monster, "Monster"},     {AbilityFlags::AntiAir, "AntiAir"},
    {AbilityFlags::Wall, "Wall"},
}};

constexpr std::optional<AbilityFlags> AbilityFromName(std::string_view name) {
  for (const AbilityNameEntry& a : kAbilityNames)
    if (a.name == name) return a.flag;
  return std::nullopt;
}
constexpr std::string_view AbilityFlagName(AbilityFlags flag) {
  for (const auto& a : kAbilityNames)
    if (a.flag == flag) return a.name;
  return {};
}

}  // namespace soccer
