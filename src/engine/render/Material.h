#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/math/Color.h"

namespace soccer {

// How the renderer shades a surface.
enum class MaterialShader {
  Lit,       // colour (and texture) under the lights, with shadows
  Unlit,     // colour as it is: lines, markers, sky
  Gradient,  // lit; bottom to top colour between two heights of the mesh (hair)
};

// A surface's look: a main colour and named properties, set from data or by
// game code ("_TopColor", "_BottomColor", "_MinY", "_MaxY" for the two-colour
// hair, "_MainTex" for a texture by name). An alpha below 1 draws blended.
// Each renderer owns its material, so changing one footballer's hair never
// changes another's.
class Material {
 public:
  // Names of the properties the renderer reads.
  static constexpr std::string_view kColor = "_Color";
  static constexpr std::string_view kMainTex = "_MainTex";
  static constexpr std::string_view kTopColor = "_TopColor";
  static constexpr std::string_view kBottomColor = "_BottomColor";
  static constexpr std::string_view kMinY = "_MinY";
  static constexpr std::string_view kMaxY = "_MaxY";
  static constexpr std::string_view kTiling = "_Tiling";  // texture repeats across the mesh

  Material() = default;
  explicit Material(Color c, MaterialShader s = MaterialShader::Lit) : color(c), shader(s) {}

  Color color = Color::White();
  MaterialShader shader = MaterialShader::Lit;

  void SetFloat(std::string_view name, float value);
  bool HasFloat(std::string_view name) const;
  float GetFloat(std::string_view name, float fallback = 0.0f) const;

  // "_Color" is the main colour itself.
  void SetColor(std::string_view name, const Color& value);
  bool HasColor(std::string_view name) const;
  Color GetColor(std::string_view name, const Color& fallback = Color::White()) const;

  void SetTexture(std::string_view name, std::string textureName);
  // Empty when the property is not set.
  const std::string& GetTexture(std::string_view name) const;

  bool IsTransparent() const { return color.a < 1.0f; }

  // "Lit", "Unlit" or "Gradient"; nothing for anything else (data files name shaders).
  static std::optional<MaterialShader> ParseShader(std::string_view name);

 private:
  // A handful of properties per material: flat lists beat maps here.
  std::vector<std::pair<std::string, float>> floats_;
  std::vector<std::pair<std::string, Color>> colors_;
  std::vector<std::pair<std::string, std::string>> textures_;
};

}  // namespace soccer
