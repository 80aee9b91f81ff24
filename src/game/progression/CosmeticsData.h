#pragma once

#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/render/PrimitiveMesh.h"
#include "game/progression/UnlockOffer.h"

namespace soccer {

class DataFile;
class World;

// The looks a player can choose from, data/cosmetics.json: hairstyles with
// their prices, the skin palette, the glasses, the goal celebrations (names
// of animator states of the footballer and the preview model) and the kit
// colours by team. Checked when loaded; a fault throws DataError naming the
// file and the key.
struct CosmeticsData {
  // A shape on the head: a primitive placed in the space of the footballer
  // rig's "Head" bone (the head box is 0.22 × 0.26 × 0.24 centred 0.14 above
  // the bone; the face looks along +z).
  struct HeadPart {
    PrimitiveType primitive = PrimitiveType::Sphere;
    Vector3 position;
    Vector3 scale = Vector3::One();
  };
  struct Hairstyle {
    std::string name;  // shown in the unlock prompt
    HeadPart mesh;
    int price = 0;      // 0: free; otherwise locked at this price
    std::string description;
  };
  struct Glasses {
    std::string name;  // the toggle label, and the id when bought
    HeadPart mesh;
    UnlockOffer unlock;
  };
  struct Celebration {
    std::string state;  // animator state; also the toggle label
    UnlockOffer unlock;
  };
  struct Kits {
    Color white, darkWhite, red, redDark, blue, blueDark;
  };

  std::vector<Hairstyle> hairstyles;
  std::vector<Color> skinPalette;
  std::vector<Glasses> glasses;
  std::vector<Celebration> celebrations;
  Kits kits;

  static CosmeticsData Load(World& world);
  static CosmeticsData Parse(const DataFile& file);
};

}  // namespace soccer
