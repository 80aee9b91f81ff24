#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace soccer {

// The fifteen active skills, one bit each. A loadout ORs them ("SelectedSkills");
// an equipped slot holds exactly one member or None. The values are stored, so
// they never change.
enum class SkillFlags : int32_t {
  None = 0,
  PowerShot = 1,
  PerfectPass = 2,
  Intercept = 4,
  DirectShot = 8,
  AirTrap = 16,
  JumpingVolley = 32,
  MagnusShot = 64,
  SpeedBurst = 128,
  FakeVolley = 256,
  AceDribble = 512,
  Roulletto = 1024,
  BicycleCounter = 2048,
  TechNutmeg = 4096,
  OneTwoPass = 8192,
  Elastico = 16384,
};

constexpr bool HasAll(int32_t mask, SkillFlags flag) {
  return (static_cast<int32_t>(flag) & ~mask) == 0;
}

struct SkillNameEntry {
  SkillFlags flag;
  std::string_view name;
};

// Every member with its name as written in data files, in ascending value
// (the order in which the loadout fills its two slots).
inline constexpr std::array<SkillNameEntry, 16> kSkillNames{{
    {SkillFlags::None, "None"},
    {SkillFlags::PowerShot, "PowerShot"},
    {SkillFlags::PerfectPass, "PerfectPass"},
    {SkillFlags::Intercept, "Intercept"},
    {SkillFlags::DirectShot, "DirectShot"},
    {SkillFlags::AirTrap, "AirTrap"},
    {SkillFlags::JumpingVolley, "JumpingVolley"},
    {SkillFlags::MagnusShot, "MagnusShot"},
    {SkillFlags::SpeedBurst, "SpeedBurst"},
    {SkillFlags::FakeVolley, "FakeVolley"},
    {SkillFlags::AceDribble, "AceDribble"},
    {SkillFlags::Roulletto, "Roulletto"},
    {SkillFlags::BicycleCounter, "BicycleCounter"},
    {SkillFlags::TechNutmeg, "TechNutmeg"},
    {SkillFlags::OneTwoPass, "OneTwoPass"},
    {SkillFlags::Elastico, "Elastico"},
}};

constexpr std::optional<SkillFlags> SkillFromName(std::string_view name) {
  for (const SkillNameEntry& s : kSkillNames)
    if (s.name == name) return s.flag;
  return std::nullopt;
}
constexpr std::string_view SkillFlagName(SkillFlags flag) {
  for (const auto& s : kSkillNames)
    if (s.flag == flag) return s.name;
  return {};
}

}  // namespace soccer
