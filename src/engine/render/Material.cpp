/*
 * Keeps a material's named floats, colours and texture names in lists of pairs, searched from the
 * front. Setters overwrite an entry of the same name or append a new one, and getters return a
 * fallback when the name is absent. The colour named kColor is the exception: it lives in the
 * color member.
 */
#include "engine/render/Material.h"

#include <algorithm>

namespace soccer {

namespace {

// The result points into the vector, so it must be used before an insertion can move the elements.
template <class T>
T* FindProperty(std::vector<std::pair<std::string, T>>& list, std::string_view name) {
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.first == name; });
  return it == list.end() ? nullptr : &it->second;
}

template <class T>
const T* FindProperty(const std::vector<std::pair<std::string, T>>& list, std::string_view name) {
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.first == name; });
  return it == list.end() ? nullptr : &it->second;
}

template <class T>
void SetProperty(std::vector<std::pair<std::string, T>>& list, std::string_view name, T value) {
  if (T* found = FindProperty(list, name))
    *found = std::move(value);
  else
    list.emplace_back(std::string(name), std::move(value));
}

}  // namespace

void Material::SetFloat(std::string_view name, float value) { SetProperty(floats_, name, value); }

bool Material::HasFloat(std::string_view name) const { return FindProperty(floats_, name) != nullptr; }

float Material::GetFloat(std::string_view name, float fallback) const {
  const float* v = FindProperty(floats_, name);
  return v ? *v : fallback;
}

void Material::SetColor(std::string_view name, const Color& value) {
  // HasColor and GetColor make the same exception; storing kColor in the list would hide the value
  // from them.
  if (name == kColor)
    color = value;
  else
    SetProperty(colors_, name, value);
}

bool Material::HasColor(std::string_view name) const {
  return name == kColor || FindProperty(colors_, name) != nullptr;
}

Color Material::GetColor(std::string_view name, const Color& fallback) const {
  if (name == kColor) return color;
  const Color* v = FindProperty(colors_, name);
  return v ? *v : fallback;
}

void Material::SetTexture(std::string_view name, std::string textureName) {
  SetProperty(textures_, name, std::move(textureName));
}

const std::string& Material::GetTexture(std::string_view name) const {
  // Static, so the returned reference outlives the call. A reference to a found entry lasts only
  // while the list leaves it in place.
  static const std::string kNone;
  const std::string* v = FindProperty(textures_, name);
  return v ? *v : kNone;
}

// Matches exact spelling and case: "lit" gives nullopt.
std::optional<MaterialShader> Material::ParseShader(std::string_view name) {
  if (name == "Lit") return MaterialShader::Lit;
  if (name == "Unlit") return MaterialShader::Unlit;
  if (name == "Gradient") return MaterialShader::Gradient;
  return std::nullopt;
}

}  // namespace soccer
