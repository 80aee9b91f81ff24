#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "SkillFixture.h"
#include "engine/anim/Animator.h"
#include "engine/camera/CameraShaker.h"
#include "engine/render/Camera.h"
#include "physics/CharacterController.h"

namespace soccer::gametest {
namespace {

namespace fs = std::filesystem;

// Every skill played once, frame by frame, in one match: where the footballer
// and the ball are, how the footballer moves, the animation, the camera's
// shake and every trace line, in order. The moves are deterministic, so the recording
// must come out as the one kept beside this test; it moves only when a rule of
// a skill is meant to change, and is then written again on purpose with
// SOCCER_GOLDEN_WRITE=1 set for one run, its diff going into the commit.
class SkillRecording : public Skills {
 public:
  void SetUp() override {
    Skills::SetUp();
    if (HasFatalFailure()) return;
    Home();
  }
  // Own half, facing a side wall, so that no kick ends in a goal; each move starts here.
  void Home() {
    me().moveController->Teleport({-10, 0, -12});
    me().moveController->SetLookRotation(0.0f, 0.0f);
    me().playerInput->SetLookAt({-10, 1.6f, 10});
    net.StepSeconds(1.0);
  }

  // The teammate at `offset` from the footballer along its own axes (x right, z forward), the ball held.
  void MateAt(Player& mate, const Vector3& offset) {
    const Transform& t = me().transform();
    mate.moveController->Teleport(t.Position() + t.Right() * offset.x + t.Forward() * offset.z);
    net.Step();
    Possess();
  }

  static std::string V(const Vector3& v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.3f,%.3f,%.3f)", v.x, v.y, v.z);
    return buf;
  }
  std::string Frame() {
    const std::string next(me().anim->GetNextStateInfo(0).name);
    const Player* holder = ball().curPossesor();
    char t[32];
    std::snprintf(t, sizeof t, "%.4f", w().time().time);
    return std::string(t) + " me " + V(me().transform().Position()) + " v " + V(me()._moveVelocity) +
           (me().IsUsingSkill ? " skill" : "") + " anim " + std::string(me().anim->GetCurrentStateInfo(0).name) +
           (next.empty() ? "" : ">" + next) + " ball " + V(ball().transform().Position()) + " holder " + (!holder ? "-" : holder == &me() ? "me" : "other") + " shake " +
           V(me().camShake->PositionOffset());
  }
  // Plays `frames` frames, each followed by the trace lines it wrote.
  void Record(std::vector<std::string>& out, int frames) {
    for (int f = 0; f < frames; ++f) {
      const size_t mark = Mark();
      net.Step();
      out.push_back(Frame());
      for (size_t i = mark; i < net.trace(0).size(); ++i) out.push_back("  " + net.trace(0)[i]);
    }
  }
};

TEST_F(SkillRecording, EverySkillPlaysOutAsItsKeptRecording) {
  struct Case {
    const char* name;
    SkillFlags skill;
    std::function<void(SkillRecording&)> setup;
    std::function<void(SkillRecording&)> during;  // one frame into the move, if anything
  };
  const auto held = [](SkillRecording& t) { t.Possess(); };
  const auto loose = [](Vector3 at) { return [at](SkillRecording& t) { t.LooseBallAt(at); }; };
  Player* mate = nullptr;
  const auto mateAt = [&mate](Vector3 offset) {
    return [&mate, offset](SkillRecording& t) { t.MateAt(*mate, offset); };
  };
  const Case cases[] = {
      {"PowerShot", SkillFlags::PowerShot, held, nullptr},
      {"PerfectPass", SkillFlags::PerfectPass, mateAt({0, 0, 12}), nullptr},
      {"Intercept", SkillFlags::Intercept, loose({0, 0.2f, 2.5f}), nullptr},
      {"DirectShot", SkillFlags::DirectShot, loose({0, 0.2f, 3}), nullptr},
      {"AirTrap", SkillFlags::AirTrap, loose({0, 1.2f, 3}), nullptr},
      {"JumpingVolley", SkillFlags::JumpingVolley, loose({0, 1.2f, 1.4f}), nullptr},
      {"MagnusShot", SkillFlags::MagnusShot, held, nullptr},
      {"MagnusShot on a loose ball", SkillFlags::MagnusShot, loose({0, 0.2f, 2.5f}), nullptr},
      {"SpeedBurst", SkillFlags::SpeedBurst, loose({0, 0.2f, 12}), nullptr},
      {"FakeVolley", SkillFlags::FakeVolley, loose({0, 0.2f, 1.5f}), nullptr},
      {"AceDribble", SkillFlags::AceDribble, held, nullptr},
      {"Roulletto", SkillFlags::Roulletto, held, nullptr},
      {"BicycleCounter", SkillFlags::BicycleCounter, loose({0, 2.5f, 2}), nullptr},
      {"TechNutmeg", SkillFlags::TechNutmeg, held, nullptr},
      {"Elastico", SkillFlags::Elastico, held, nullptr},
      {"Elastico with a press", SkillFlags::Elastico, held, [](SkillRecording& t) { t.record().GPress = true; }},
      {"OneTwoPass to the right", SkillFlags::OneTwoPass, mateAt({8, 0, 3}), nullptr},
      {"OneTwoPass behind", SkillFlags::OneTwoPass, mateAt({1, 0, -8}), nullptr},
  };
  std::vector<std::string> now;
  for (const Case& c : cases) {
    if (c.skill == SkillFlags::PerfectPass && !mate) {
      mate = &SpawnFootballer(Team::Blue, me().transform().Position() + me().transform().Forward() * 12);
      net.Step();
    }
    now.push_back("== " + std::string(c.name));
    Home();
    Equip(0, c.skill);
    c.setup(*this);
    net.Step();
    now.push_back(Frame());
    const size_t mark = Mark();
    Press(0);
    for (size_t i = mark; i < net.trace(0).size(); ++i) now.push_back("  " + net.trace(0)[i]);
    const std::vector<std::string> outcomes = Since(mark);  // a Magnus on a loose ball complains first
    ASSERT_TRUE(!outcomes.empty() && outcomes.back() == "start") << c.name;
    if (c.during) {
      Record(now, 18);
      c.during(*this);
    }
    Record(now, 80);  // past the last step of the longest move
    net.StepSeconds(1.5);
  }

  const fs::path kept = fs::path(SOCCER_SOURCE_DIR) / "tests/game/skills/recordings/every-skill.txt";
  if (std::getenv("SOCCER_GOLDEN_WRITE")) {
    fs::create_directories(kept.parent_path());
    std::ofstream(kept) << [&] {
      std::string all;
      for (const std::string& line : now) all += line + "\n";
      return all;
    }();
    GTEST_SKIP() << "recording written to " << kept;
  }
  std::ifstream in(kept);
  ASSERT_TRUE(in) << "no kept recording; run once with SOCCER_GOLDEN_WRITE=1";
  std::vector<std::string> was;
  for (std::string line; std::getline(in, line);) was.push_back(line);
  std::string section;
  for (size_t i = 0; i < now.size() && i < was.size(); ++i) {
    if (was[i].rfind("== ", 0) == 0) section = was[i];
    ASSERT_EQ(now[i], was[i]) << "first difference, line " << i + 1 << " in " << section;
  }
  EXPECT_EQ(now.size(), was.size());
}

}  // namespace
}  // namespace soccer::gametest
