/*
 * Turns one frame of a World into flat lists that a renderer can draw without touching the object
 * tree. Build resets the frame's state, takes the camera's measures, then has Walk carry world
 * matrices down from the root objects and queue what the components show. After the walk, opaque
 * items are sorted by a packed key and transparent ones by depth, and neighbours with equal keys
 * become batches that point into one shared instance array. The camera values and the clock must
 * be set before the walk, because level of detail, label sizes, billboards and trails read them.
 * Name ids outlive the frame; the other lists are refilled.
 */
#include "client/RenderQueue.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/TrailRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/render/TextLabel.h"

namespace soccer {

namespace {

// The three low bits of a sort key. The shadow bit is the lowest and is set for items that do not
// cast, so inside a batch the casters sort to the front.
constexpr uint64_t kCoarseBit = 4;
constexpr uint64_t kMirroredBit = 2;
constexpr uint64_t kNoShadowBit = 1;

// Mesh from bit 40 up, texture in bits 16 to 39, flags at the bottom. Mesh 2 with texture 5,
// coarse and not casting, gives (2 << 40) | (5 << 16) | 4 | 1. A texture id must stay below 2^24
// or it would run into the mesh bits.
uint64_t MakeKey(uint32_t mesh, uint32_t texture, bool mirrored, bool coarse, bool casts) {
  return (static_cast<uint64_t>(mesh) << 40) | (static_cast<uint64_t>(texture) << 16) |
         (coarse ? kCoarseBit : 0) | (mirrored ? kMirroredBit : 0) | (casts ? 0 : kNoShadowBit);
}

// Instances that may share one draw call: everything but the shadow bit.
uint64_t BatchPart(uint64_t key) { return key & ~kNoShadowBit; }

// Undoes MakeKey. The count stays 0 for the caller to raise as it appends instances.
DrawBatch BatchOf(uint64_t key, uint32_t first) {
  DrawBatch b;
  b.mesh = static_cast<uint32_t>(key >> 40);
  b.texture = static_cast<uint32_t>((key >> 16) & 0xFFFFFF);
  b.mirrored = (key & kMirroredBit) != 0;
  b.coarse = (key & kCoarseBit) != 0;
  b.first = first;
  return b;
}

void CopyColor(float* out, const Color& c) {
  out[0] = c.r;
  out[1] = c.g;
  out[2] = c.b;
  out[3] = c.a;
}

// Inverse-transpose of the upper 3×3: cofactors over the determinant.
void NormalMatrix(const Matrix4x4& m, float* out) {
  const float det = m.Determinant3x3();
  // A flattened shape has no inverse; its normals become zero instead of dividing by zero.
  const float inv = std::fabs(det) > 1e-20f ? 1.0f / det : 0.0f;
  auto a = [&](int r, int c) { return m(r, c); };
  for (int c = 0; c < 3; ++c) {
    const int c1 = (c + 1) % 3, c2 = (c + 2) % 3;
    for (int r = 0; r < 3; ++r) {
      const int r1 = (r + 1) % 3, r2 = (r + 2) % 3;
      // Taking the next two rows and columns cyclically gives each cofactor its sign, so no
      // alternating minus is needed. For a scale of (2, 1, 1) the first entry is 1 * 1 / 2 = 0.5,
      // the inverse of the stretch.
      out[c * 4 + r] = (a(r1, c1) * a(r2, c2) - a(r1, c2) * a(r2, c1)) * inv;
    }
    out[c * 4 + 3] = 0.0f;
  }
}

float Luminance(const Color& c, float intensity) { return (0.3f * c.r + 0.59f * c.g + 0.11f * c.b) * intensity; }

}  // namespace

// An id is the name's index in `names`, so table and list must grow together. Neither is cleared
// between frames, which keeps an id valid for the same name.
uint32_t RenderQueue::Intern(std::map<std::string, uint32_t, std::less<>>& table, std::vector<std::string>& names,
                             std::string_view name) {
  auto it = table.find(name);
  if (it != table.end()) return it->second;
  const uint32_t id = static_cast<uint32_t>(names.size());
  names.emplace_back(name);
  table.emplace(std::string(name), id);
  return id;
}

std::string_view RenderQueue::MeshName(uint32_t mesh) const {
  // For a primitive this subtraction wraps round to a huge number; the range test below rejects it
  // before it is used. The view returned points into the list and may dangle once Intern adds
  // another name.
  const uint32_t i = mesh - PrimitiveMesh::kCount;
  return mesh >= PrimitiveMesh::kCount && i < meshNames_.size() ? std::string_view(meshNames_[i]) : std::string_view();
}

std::string_view RenderQueue::TextureName(uint32_t texture) const {
  return texture < textureNames_.size() ? std::string_view(textureNames_[texture]) : std::string_view();
}

float RenderQueue::LabelPixels(const TextLabel& label, const Vector3& position, float scale) const {
  const float depth = Vector3::Dot(position - eye_, cameraForward_);
  // Written as negated comparisons so that NaN also ends here. Without a camera, or at or behind
  // the eye plane, a label has no height in pixels.
  if (!(focalPixels_ > 0.0f) || !(depth > 0.0f)) return 0.0f;
  // With 1000 focal pixels, a size of 0.3 at scale 1 and depth 10 comes to 0.3 * 1000 / 10 = 30
  // pixels.
  return label.size * scale * focalPixels_ / depth;
}

void RenderQueue::Build(World& world) {
  camera_ = Camera::Main(world);
  eye_ = camera_ ? camera_->transform().Position() : Vector3::Zero();
  focalPixels_ = 0.0f;
  if (camera_) {
    cameraRight_ = camera_->transform().Right();
    cameraUp_ = camera_->transform().Up();
    cameraForward_ = camera_->transform().Forward();
    labelCapPixels_ = kLabelMaxScreenShare * camera_->PixelHeight();
    // Half the screen height over the tangent of half the view angle: 1080 pixels at 60 degrees
    // give 540 / 0.577, about 935.
    focalPixels_ = camera_->PixelHeight() * 0.5f / std::tan(camera_->fieldOfView * Mathf::Deg2Rad * 0.5f);
  }
  now_ = world.time().time;
  opaqueItems_.clear();
  transparentItems_.clear();
  instances_.clear();
  opaque_.clear();
  shadowCounts_.clear();
  transparent_.clear();
  labels_.clear();
  effects_.Clear();
  points_.clear();
  hasSun_ = false;
  sunStrength_ = 0.0f;
  sunShadows_ = false;

  const Matrix4x4 identity = Matrix4x4::Identity();
  for (const auto& object : world.Objects())
    if (!object->transform().Parent() && !object->IsDestroyed() && object->ActiveSelf())
      Walk(*object, identity);

  // Opaque: grouped by key; casters first inside each group.
  std::sort(opaqueItems_.begin(), opaqueItems_.end(),
            [](const Item& a, const Item& b) { return a.key < b.key; });
  // The inner loop advances i. Three casters and two others with the same batch part make one
  // batch of count 5 with 3 casters.
  for (size_t i = 0; i < opaqueItems_.size();) {
    const uint64_t group = BatchPart(opaqueItems_[i].key);
    DrawBatch batch = BatchOf(group, static_cast<uint32_t>(instances_.size()));
    uint32_t casters = 0;
    for (; i < opaqueItems_.size() && BatchPart(opaqueItems_[i].key) == group; ++i) {
      if ((opaqueItems_[i].key & kNoShadowBit) == 0) ++casters;
      instances_.push_back(opaqueItems_[i].data);
      ++batch.count;
    }
    opaque_.push_back(batch);
    shadowCounts_.push_back(casters);
  }

  // Transparent: far to near, so blending composes; stable for equal depths.
  std::stable_sort(transparentItems_.begin(), transparentItems_.end(),
                   [](const Item& a, const Item& b) { return a.depth > b.depth; });
  // Only neighbours may merge, since regrouping would break the depth order: A A B A becomes three
  // batches.
  for (size_t i = 0; i < transparentItems_.size();) {
    const uint64_t group = BatchPart(transparentItems_[i].key);
    DrawBatch batch = BatchOf(group, static_cast<uint32_t>(instances_.size()));
    for (; i < transparentItems_.size() && BatchPart(transparentItems_[i].key) == group; ++i) {
      instances_.push_back(transparentItems_[i].data);
      ++batch.count;
    }
    transparent_.push_back(batch);
  }

  // The nearest point lights to the eye light the scene.
  if (points_.size() > kMaxPointLights) {
    // Only the kept places need ordering, and squared distances compare the same as real ones.
    std::partial_sort(points_.begin(), points_.begin() + kMaxPointLights, points_.end(),
                      [&](const QueuedPointLight& a, const QueuedPointLight& b) {
                        return (a.position - eye_).SqrMagnitude() < (b.position - eye_).SqrMagnitude();
                      });
    points_.resize(kMaxPointLights);
  }
}

// Handles one object and its subtree, depth first. The caller has already checked that the object
// is alive and active, so an inactive parent hides everything below it.
void RenderQueue::Walk(GameObject& object, const Matrix4x4& parent) {
  const Transform& t = object.transform();
  const Matrix4x4 model = parent * Matrix4x4::TRS(t.LocalPosition(), t.LocalRotation(), t.LocalScale());

  for (const auto& component : object.Components()) {
    Component* c = component.get();
    if (c->IsDestroyed() || !c->Enabled()) continue;
    if (auto* r = dynamic_cast<MeshRenderer*>(c)) {
      const Material& mat = r->material;
      uint32_t mesh = static_cast<uint32_t>(r->primitive);
      // A mesh name takes precedence over the primitive; ids from kCount up are the named ones.
      if (!r->meshName.empty())
        mesh = PrimitiveMesh::kCount + Intern(meshIds_, meshNames_, r->meshName);
      const std::string& textureName = mat.GetTexture(Material::kMainTex);
      const uint32_t texture = textureName.empty() ? 0 : Intern(textureIds_, textureNames_, textureName);
      // An odd number of negative axes turns the winding round: scale (-1, 1, 1) is mirrored, (-1,
      // -1, 1) is not.
      const bool mirrored = model.Determinant3x3() < 0.0f;
      const bool transparent = mat.IsTransparent();

      // Nothing in an Item is initialised here, so every field has to be filled before it is
      // pushed.
      Item item;
      const Vector3 position{model(0, 3), model(1, 3), model(2, 3)};
      // This is the squared distance, which sorts the same way; the coarse test below takes the
      // root.
      item.depth = (position - eye_).SqrMagnitude();
      bool coarse = false;
      if (mesh < PrimitiveMesh::kCount && PrimitiveMesh::IsRound(static_cast<PrimitiveType>(mesh)) &&
          focalPixels_ > 0.0f) {
        // Its largest extent, from the longest scaled axis (capsules and
        // cylinders are two units tall).
        const PrimitiveType type = static_cast<PrimitiveType>(mesh);
        const float height = type == PrimitiveType::Capsule || type == PrimitiveType::Cylinder ? 2.0f : 1.0f;
        const float extent = std::max({Vector3(model(0, 0), model(1, 0), model(2, 0)).Magnitude(),
                                       height * Vector3(model(0, 1), model(1, 1), model(2, 1)).Magnitude(),
                                       Vector3(model(0, 2), model(1, 2), model(2, 2)).Magnitude()});
        // Extent over distance times focal pixels, multiplied out so that an object at the eye
        // does not divide by zero. An extent of 0.22 at 935 focal pixels gives 205.7: below 16 *
        // 15 at 15 m, so coarse, but above 16 * 10 at 10 m.
        coarse = extent * focalPixels_ < kCoarseBelowPixels * std::sqrt(item.depth);
      }
      item.key = MakeKey(mesh, texture, mirrored, coarse, r->castShadows && !transparent);
      InstanceData& d = item.data;
      std::copy(model.m.begin(), model.m.end(), d.model);
      NormalMatrix(model, d.normal);
      CopyColor(d.color, mat.color);
      uint32_t flags = r->receiveShadows ? InstanceFlag::kReceivesShadows : 0;
      if (mat.shader == MaterialShader::Unlit) flags |= InstanceFlag::kUnlit;
      if (mat.shader == MaterialShader::Gradient) {
        flags |= InstanceFlag::kGradient;
        CopyColor(d.topColor, mat.GetColor(Material::kTopColor, mat.color));
        CopyColor(d.bottomColor, mat.GetColor(Material::kBottomColor, mat.color));
      } else {
        CopyColor(d.topColor, mat.color);
        CopyColor(d.bottomColor, mat.color);
      }
      d.params[0] = mat.GetFloat(Material::kMinY);
      d.params[1] = mat.GetFloat(Material::kMaxY);
      d.params[2] = mat.GetFloat(Material::kTiling, 1.0f);
      // The flags travel as a float because the whole block is float attributes; values up to 7
      // are exact, and the shader rounds them back to an integer.
      d.params[3] = static_cast<float>(flags);
      (transparent ? transparentItems_ : opaqueItems_).push_back(item);
    } else if (auto* particles = dynamic_cast<ParticleSystem*>(c)) {
      // Billboards are spanned by the camera's right and up axes, so without a camera they are
      // left out.
      if (camera_) AddParticles(*particles);
    } else if (auto* trail = dynamic_cast<TrailRenderer*>(c)) {
      if (camera_) AddTrail(*trail);
    } else if (auto* label = dynamic_cast<TextLabel*>(c)) {
      if (!label->text.empty()) {
        const Vector3 sy{model(0, 1), model(1, 1), model(2, 1)};
        const Vector3 at{model(0, 3), model(1, 3), model(2, 3)};
        float scale = sy.Magnitude();
        // The distance rule grows a far label; up close only this cap keeps it small.
        const float pixels = LabelPixels(*label, at, scale);
        // With a cap of 37.8 pixels, a label that would be 75.6 tall gets half its scale. A label
        // behind the eye reports 0 and is left as it is.
        if (pixels > labelCapPixels_ && labelCapPixels_ > 0.0f) scale *= labelCapPixels_ / pixels;
        // The queue borrows the label, so the entry is good only while that component lives.
        labels_.push_back({label, at, scale});
      }
    } else if (auto* light = dynamic_cast<Light*>(c)) {
      if (light->type == LightType::Directional) {
        // The brightest sun wins; ties keep the first one found.
        const float strength = Luminance(light->color, light->intensity);
        // The first test lets even a black sun be taken when no other has been found.
        if (!hasSun_ || strength > sunStrength_) {
          hasSun_ = true;
          sunStrength_ = strength;
          // The third column is the object's own z axis in the world, the way its light travels.
          sunDirection_ = Vector3{model(0, 2), model(1, 2), model(2, 2)}.Normalized();
          const Color& k = light->color;
          sunColor_ = {k.r * light->intensity, k.g * light->intensity, k.b * light->intensity, 1.0f};
          sunShadows_ = light->shadows;
        }
      } else if (light->range > 0.0f) {
        // Any light that is not directional counts as a point light. A range of zero is kept out
        // because the shader divides by it.
        const Color& k = light->color;
        points_.push_back({{model(0, 3), model(1, 3), model(2, 3)},
                           {k.r * light->intensity, k.g * light->intensity, k.b * light->intensity, 1.0f},
                           light->range});
      }
    }
  }

  for (Transform* child : t.Children()) {
    GameObject& go = child->gameObject();
    if (!go.IsDestroyed() && go.ActiveSelf()) Walk(go, model);
  }
}

void RenderQueue::AddParticles(const ParticleSystem& system) {
  for (const Particle& p : system.Particles())
    effects_.AddBillboard(system.WorldPosition(p), p.size, p.rotation3D.z, p.color, cameraRight_, cameraUp_);
}

// A ribbon needs two points to have a length, and a positive lifetime to divide ages by.
void RenderQueue::AddTrail(const TrailRenderer& trail) {
  const auto& points = trail.Points();
  if (points.size() < 2 || !(trail.time > 0.0f)) return;
  ribbonPoints_.clear();
  ribbonWidths_.clear();
  ribbonColors_.clear();
  for (const TrailRenderer::Point& p : points) {
    // 0 at the head (just recorded) to 1 at the tail (about to expire).
    const float age = Mathf::Clamp01(static_cast<float>(now_ - p.time) / trail.time);
    // The three lists run in parallel: entry i of each describes the same point.
    ribbonPoints_.push_back(p.position);
    ribbonWidths_.push_back(trail.WidthAt(age));
    ribbonColors_.push_back(trail.ColorAt(age));
  }
  effects_.AddRibbon(ribbonPoints_, ribbonWidths_, ribbonColors_, eye_);
}

}  // namespace soccer
