#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../player/SinglePlayerFootball.h"
#include "engine/ui/Text.h"
#include "game/progression/LoadoutData.h"
#include "game/skills/SkillPlayer.h"
#include "physics/Rigidbody.h"

namespace soccer::gametest {

// The skill lines of a trace, reduced to what a case compares: "start" for a
// started skill, the message for a refusal.
inline std::vector<std::string> SkillOutcomes(const std::vector<std::string>& lines, size_t from = 0) {
  std::vector<std::string> out;
  for (size_t i = from; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    if (l.find("\"ev\":\"skill\"") == std::string::npos) continue;
    if (l.find("\"started\":true") != std::string::npos) {
      out.push_back("start");
      continue;
    }
    const size_t at = l.find("\"message\":\"");
    out.push_back(at == std::string::npos ? "?" : l.substr(at + 11, l.find('"', at + 11) - at - 11));
  }
  return out;
}

// A number field of a trace line.
inline double NumberOf(const std::string& line, const std::string& key) {
  const size_t at = line.find("\"" + key + "\":");
  return at == std::string::npos ? -1.0 : std::stod(line.substr(at + key.size() + 3));
}

// The single-player footballer with skills equipped by hand, the ball where
// each case wants it, and every possession timer long run out.
class Skills : public SinglePlayerFootball {
 public:
  void SetUp() override {
    SinglePlayerFootball::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(me().TeamID, Team::Blue);
  }
  World& w() { return net.world(0); }
  SkillPlayer& skill() { return *me().skill; }
  GameplayInput& record() { return me().playerInput->Record(); }

  // The loadout's record of a skill (cooldown and button name from data/skills.json).
  static SkillData DataOf(SkillFlags flag) {
    World w;
    for (const LoadoutData::Skill& s : LoadoutData::Load(w).skills)
      if (s.data.skill == flag) return s.data;
    return {};
  }
  // Puts `flag` in a slot, ready to use, with the lock and the actions clear.
  void Equip(int slot, SkillFlags flag) {
    SkillData data = DataOf(flag);
    (slot == 0 ? skill().currentSkill : skill().currentSkill2) = data;
    (slot == 0 ? skill().cooldownTimer : skill().cooldownTimer2) = -1.0f;
    Ready();
  }
  void Ready() {
    skill().skillCooldownAction = -1.0f;
    skill().SelfPossesedTimer = skill().OthersPossesedTimer = -10.0f;
    me().timers.ActionTimer = -1.0f;
    me().IsUsingSkill = false;
  }
  void Press(int slot) {
    World::Scope scope(w());
    skill().UseSkill(slot);
  }
  void Possess() {
    World::Scope scope(w());
    ball().Rpc_ChangePossesorToAll(me().Object(), true);
  }
  // A still, loose ball at `offset` from the footballer along its own axes
  // (x right, y up, z forward), held where it is until something moves it.
  void LooseBallAt(const Vector3& offset) {
    World::Scope scope(w());
    const Transform& t = me().transform();
    const Vector3 at = t.Position() + t.Right() * offset.x + Vector3(0, offset.y, 0) + t.Forward() * offset.z;
    ball().CurPossessorNO = nullptr;
    ball().rb->SetKinematic(true);
    ball().rb->SetPosition(at);
    ball().transform().SetPosition(at);
    ball().vel = Vector3::Zero();
  }
  size_t Mark() { return net.trace(0).size(); }
  std::vector<std::string> Since(size_t mark) { return SkillOutcomes(net.trace(0), mark); }
  std::string Notice() { return net.gm(0).notifText ? net.gm(0).notifText->text : std::string(); }
};

}  // namespace soccer::gametest
