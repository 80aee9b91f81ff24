#pragma once

#include <vector>

#include "engine/math/Vector3.h"

namespace soccer {

class CustomizationManager;
class GameObject;
class Transform;
class World;
struct CosmeticsData;
struct LoadoutData;

// Builds the customization menu from data as UI-model objects the client
// draws: five pages behind tabs (looks: hairstyle toggles with prices, the
// two colour slots with the hex field and the gradient slider, the skin
// palette and the glasses; celebrations; skills; abilities; statistics with
// the rating), padlocks on the locked choices, and the preview model in the
// 3D world. Then it activates the CustomizationManager that runs it all.
class CustomizationScreen {
 public:
  struct Built {
    CustomizationManager* manager = nullptr;
    GameObject* root = nullptr;  // the screen; hidden and shown by the game menu
    std::vector<GameObject*> pages;  // looks, celebrations, skills, abilities, statistics
    GameObject* preview = nullptr;
  };

  // `parent` is a screen-space canvas (or a rectangle filling one). The
  // preview is the footballer's own rig and controller from the animation
  // data, so it wears and plays exactly what a footballer does; it stands at
  // `previewPosition` turned to face -z (a camera looking along +z sees its face).
  static Built Build(World& world, Transform& parent, const CosmeticsData& cosmetics, const LoadoutData& loadout,
                     const Vector3& previewPosition = Vector3());
};

}  // namespace soccer
