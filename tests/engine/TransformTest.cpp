#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/core/World.h"

namespace soccer {
namespace {

struct Pose {
  Vector3 position;
  Quaternion rotation;
  Vector3 scale;
};

// The world pose worked out from the local values alone, with nothing kept.
Pose FromScratch(const Transform& t) {
  if (!t.Parent()) return {t.LocalPosition(), t.LocalRotation(), t.LocalScale()};
  const Pose p = FromScratch(*t.Parent());
  return {p.position + p.rotation * Vector3::Scale(p.scale, t.LocalPosition()), p.rotation * t.LocalRotation(),
          Vector3::Scale(p.scale, t.LocalScale())};
}

TEST(Transform, WorldPoseFollowsAChangeAnywhereAboveAfterItWasRead) {
  World w;
  Transform& root = w.CreateObject("root").transform();
  Transform& mid = w.CreateObject("mid", &root).transform();
  Transform& leaf = w.CreateObject("leaf", &mid).transform();
  mid.SetLocalPosition({0, 0, 2});
  leaf.SetLocalPosition({1, 0, 0});
  EXPECT_TRUE(Vector3::Approximately(leaf.Position(), {1, 0, 2}));

  root.SetLocalRotation(Quaternion::Euler(0, 90, 0));  // read above, now turned at the top
  EXPECT_TRUE(Vector3::Approximately(leaf.Position(), {2, 0, -1}, 1e-5f));
  root.SetLocalScale({2, 2, 2});
  EXPECT_TRUE(Vector3::Approximately(leaf.Position(), {4, 0, -2}, 1e-5f));
  EXPECT_TRUE(Vector3::Approximately(leaf.LossyScale(), {2, 2, 2}));

  leaf.SetParent(nullptr, false);  // the local values become the world ones
  EXPECT_EQ(leaf.Position(), Vector3(1, 0, 0));
  leaf.SetParent(&mid, true);  // and the world pose stays through a new parent
  EXPECT_TRUE(Vector3::Approximately(leaf.Position(), {1, 0, 0}, 1e-5f));
  mid.SetPosition(mid.Position() + Vector3(0, 5, 0));  // the child goes along
  EXPECT_TRUE(Vector3::Approximately(leaf.Position(), {1, 5, 0}, 1e-4f));
}

// Random edits of a small hierarchy, every world pose checked after each
// against one worked out from nothing but the local values.
TEST(Transform, KeptWorldPosesMatchFreshOnesThroughRandomEdits) {
  World w;
  std::vector<Transform*> all;
  for (int i = 0; i < 8; ++i)
    all.push_back(&w.CreateObject("t" + std::to_string(i), i == 0 ? nullptr : all[(i - 1) / 2]).transform());
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> u(-3.0f, 3.0f);
  auto pick = [&] { return all[std::uniform_int_distribution<size_t>(0, all.size() - 1)(rng)]; };
  for (int step = 0; step < 600; ++step) {
    Transform& t = *pick();
    switch (step % 6) {
      case 0: t.SetLocalPosition({u(rng), u(rng), u(rng)}); break;
      case 1: t.SetLocalRotation(Quaternion::Euler(u(rng) * 60, u(rng) * 60, u(rng) * 60)); break;
      case 2: t.SetLocalScale({1.0f + u(rng) * 0.2f, 1.0f + u(rng) * 0.2f, 1.0f + u(rng) * 0.2f}); break;
      case 3: t.SetPosition({u(rng), u(rng), u(rng)}); break;
      case 4: t.SetRotation(Quaternion::Euler(0, u(rng) * 60, 0)); break;
      case 5: t.SetParent(step % 4 == 1 ? nullptr : pick(), step % 3 == 0); break;
    }
    // Read only some of them, so a kept pose is often left standing over a change.
    for (size_t i = step % 2; i < all.size(); i += 2) {
      const Pose fresh = FromScratch(*all[i]);
      ASSERT_TRUE(Vector3::Approximately(all[i]->Position(), fresh.position, 1e-3f)) << "step " << step << " t" << i;
      ASSERT_GT(std::fabs(Quaternion::Dot(all[i]->Rotation(), fresh.rotation)), 0.9999f) << "step " << step;
      ASSERT_TRUE(Vector3::Approximately(all[i]->LossyScale(), fresh.scale, 1e-4f)) << "step " << step;
    }
  }
}

}  // namespace
}  // namespace soccer
