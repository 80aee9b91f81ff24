#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/math/Vector2.h"

namespace soccer {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Float;
  float defaultValue = 0.0f;  // bools and triggers: 0 or 1; ints: whole numbers
};

// One test of a transition: bools and triggers are true/false, numbers compare.
struct AnimatorCondition {
  enum class Mode { If, IfNot, Greater, Less, Equals, NotEqual };
  int parameter = -1;
  Mode mode = Mode::If;
  float threshold = 0.0f;
};

// An automatic move to another state of the same layer: when every condition
// holds and, if exitTime ≥ 0, the state has reached that normalised time.
struct AnimatorTransition {
  int target = -1;
  float duration = 0.2f;  // seconds
  float exitTime = -1.0f;  // normalised; < 0 = no exit time
  std::vector<AnimatorCondition> conditions;
};

// Clips mixed by parameters: by one parameter and thresholds, or by two
// parameters and points on a plane (gradient-band interpolation).
struct BlendTree {
  enum class Type { Simple1D, Freeform2D };
  struct Motion {
    const AnimationClip* clip = nullptr;
    float threshold = 0.0f;
    Vector2 position;
  };
  Type type = Type::Simple1D;
  int parameterX = -1;
  int parameterY = -1;
  std::vector<Motion> motions;  // 1D: ascending threshold

  // Fills weights (one per motion, summing to 1) for the parameter values.
  void Weights(float x, float y, std::vector<float>& out) const;
};

struct AnimatorState {
  std::string name;
  const AnimationClip* clip = nullptr;  // or a blend tree when null
  BlendTree blend;
  float speed = 1.0f;
  std::vector<AnimatorTransition> transitions;  // checked in order

  bool Loops() const;
};

enum class LayerBlending { Override, Additive };

struct AnimatorLayer {
  std::string name;
  float defaultWeight = 1.0f;
  LayerBlending blending = LayerBlending::Override;
  std::vector<bool> mask;  // by bone; empty = every bone
  std::vector<AnimatorState> states;
  int defaultState = -1;  // -1: the layer starts empty

  int FindState(std::string_view stateName) const;
  bool Affects(int bone) const { return mask.empty() || mask[static_cast<size_t>(bone)]; }
};

// An animation controller as loaded from data: bones it drives, parameters,
// layers of states and the clips they play. Immutable once built and shared
// by every animator that uses it.
class AnimatorController {
 public:
  std::string name;
  std::vector<std::string> bones;  // names of the child objects it poses
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorLayer> layers;
  std::vector<std::unique_ptr<AnimationClip>> clips;  // owned; states point into it
  // Celebration states in display order (the game's celebration list).
  std::vector<std::string> celebrations;

  int FindParameter(std::string_view parameterName) const;
  int FindLayer(std::string_view layerName) const;
  int FindBone(std::string_view boneName) const;
  const AnimationClip* FindClip(std::string_view clipName) const;
  // The first layer holding the state, or -1.
  int LayerOfState(std::string_view stateName) const;
  // Every state name of every layer, in file order, without repeats.
  std::vector<std::string> StateNames() const;
};

}  // namespace soccer
