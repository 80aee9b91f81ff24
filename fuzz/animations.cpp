// libFuzzer target: the animations.json loader, and the animator driven
// through every state of whatever it accepts. A bad file may only be
// refused with the loader's std::runtime_error; a file it accepts must play
// without a crash and keep every posed bone finite.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "engine/anim/AnimationDataLoader.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace {

bool Finite(const soccer::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Rigs are matched to controllers by name; a controller with no rig still plays, with an empty
// bone list, so only its root motion is checked.
void Play(soccer::World& world, const soccer::AnimationData& data) {
  for (const auto& [name, controller] : data.controllers) {
    soccer::GameObject& model = world.CreateObject(name);
    std::vector<soccer::GameObject*> bones;
    const auto rig = data.rigs.find(name);
    if (rig != data.rigs.end()) bones = rig->second->Build(world, model.transform());
    soccer::Animator& anim = model.AddComponent<soccer::Animator>(controller);
    anim.fireEvents = false;
    anim.applyRootMotion = true;
    for (const soccer::AnimatorParameter& p : controller->parameters) {
      // Each parameter goes through all four setters whatever its declared type, so mismatched
      // calls are exercised too.
      anim.SetFloat(p.name, 0.7f);
      anim.SetBool(p.name, true);
      anim.SetInteger(p.name, 2);
      anim.SetTrigger(p.name);
    }
    for (int layer = 0; layer < static_cast<int>(controller->layers.size()); ++layer) {
      // The weight is not reset afterwards, so later layers play with the earlier ones still at
      // 0.5.
      anim.SetLayerWeight(layer, 0.5f);
      for (const soccer::AnimatorState& s : controller->layers[static_cast<size_t>(layer)].states) {
        anim.Play(s.name, layer, 0.0f);
        // Four steps of 0.3 advance the state by 1.2 from its start before it is crossfaded into
        // itself; the checks below run once per state, after that.
        for (int i = 0; i < 4; ++i) anim.Advance(0.3f);
        anim.CrossFade(s.name, 0.25f, layer);
        anim.Advance(0.1f);
        for (const soccer::GameObject* b : bones)
          if (!Finite(b->transform().Position())) std::abort();
        if (!Finite(anim.DeltaPosition())) std::abort();
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  soccer::AnimationData parsed;
  try {
    parsed = soccer::AnimationDataLoader::Parse(text, "data/animations.json");
  } catch (const std::runtime_error& e) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // Other exception types are not caught and end the run.
    if (std::string_view(e.what()).rfind("data/animations.json", 0) != 0) std::abort();
    return 0;
  }
  // Built anew for each input, and declared after the parsed data so that it is destroyed first.
  soccer::World world;
  world.log().SetEcho(false);
  Play(world, parsed);
  return 0;
}
