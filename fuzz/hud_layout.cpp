// libFuzzer target: the touch layout, both as shipped and as stored.
//
// Input: one byte choosing what the rest is.
//   even: the layout text in the preference store ("HUDLayout2"), applied
//         to the editor and the in-match controls of the shipped scene. No
//         control may end up at a place that is not finite, and once saved,
//         a layout must read and save back to the very same text.
//   odd:  data/hud_layout.json; refused only with DataError, and a layout
//         it accepts must build its scene.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/DataError.h"
#include "engine/data/DataFile.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/RectTransform.h"
#include "game/input/HudLayoutBuilder.h"
#include "game/input/HudLayoutData.h"
#include "game/input/Settings.h"

namespace {

// The shipped scene, built once: applying a layout only moves controls.
struct Scene {
  soccer::World world;
  soccer::HudLayoutData data;
  soccer::Settings* settings = nullptr;
  Scene() {
    world.log().SetEcho(false);
    data = soccer::HudLayoutData::Load(world);
    settings = &soccer::HudLayoutBuilder::Build(world, data).settings;
  }
};

void CheckFinite(const std::vector<soccer::HudRef<soccer::RectTransform>>& controls) {
  for (const auto& ref : controls) {
    const soccer::RectTransform* rect = ref.Get();
    if (!rect) continue;
    const soccer::Vector2 p = rect->AnchoredPosition();
    const soccer::Vector3 s = rect->transform().LocalScale();
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(s.x) || !std::isfinite(s.y)) std::abort();
  }
}

void StoredLayout(std::string_view text) {
  static Scene scene;
  soccer::Settings& settings = *scene.settings;
  soccer::PlayerPrefs& prefs = scene.world.Service<soccer::PlayerPrefs>();
  soccer::World::Scope current(scene.world);

  prefs.SetString(soccer::Settings::kLayoutKey, text);
  settings.LoadHUD(settings.UIGame);
  CheckFinite(settings.UIGame);
  settings.LoadHUD(settings.UI);
  CheckFinite(settings.UI);

  settings.SaveHUD();
  const std::string saved = prefs.GetString(soccer::Settings::kLayoutKey);
  settings.LoadHUD(settings.UI);
  settings.SaveHUD();
  if (prefs.GetString(soccer::Settings::kLayoutKey) != saved) std::abort();
}

void ShippedLayout(std::string_view text) {
  soccer::HudLayoutData data;
  try {
    data = soccer::HudLayoutData::Read(soccer::DataFile::Parse(text, "data/hud_layout.json").Root());
  } catch (const soccer::DataError&) {
    return;
  }
  soccer::World world;
  world.log().SetEcho(false);
  soccer::World::Scope current(world);
  soccer::Settings& settings = soccer::HudLayoutBuilder::Build(world, data).settings;
  world.StepFrames(2, 1.0f / 60.0f);
  CheckFinite(settings.UI);
  CheckFinite(settings.UIGame);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] % 2 == 0)
    StoredLayout(text);
  else
    ShippedLayout(text);
  return 0;
}
