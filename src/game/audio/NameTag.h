#pragma once

#include <cstdint>
#include <span>

#include "engine/core/Component.h"

namespace soccer {

class GameObject;

// Keeps a footballer's name label turned to the viewer's camera and scales
// it with distance, so names stay readable far away without covering the
// screen up close. The camera is looked up one second after start (it is
// made with the local footballer, which may come after the label).
class NameTag : public Component {
 public:
  GameObject* player = nullptr;  // what the label faces: the main camera's object (set by FindPlayer)
  float scaleMultiplier = 0.05f;  // scale per metre
  float minScale = 1.0f;
  float maxScale = 5.0f;

  void FindPlayer();
  // The label's scale at a distance: d × scaleMultiplier held within [minScale, maxScale].
  float ScaleAt(float distance) const;

  std::span<const NamedMethod> Methods() const override;

 protected:
  void Start() override;
  void Update() override;

 private:
  // The camera may be destroyed (a scene load); the id tells without touching it.
  uint32_t playerId_ = 0;
};

}  // namespace soccer
