#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "client/EffectMesh.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/render/Matrix4x4.h"

namespace soccer {

class Camera;
class GameObject;
class Light;
class ParticleSystem;
class TextLabel;
class TrailRenderer;
class World;

// One drawn shape as the GPU sees it: one vertex attribute block per
// instance. The normal matrix comes ready-made so the vertex shader need not
// invert a matrix per vertex (which a software GL pays for dearly).
struct InstanceData {
  float model[16];
  float normal[12];  // inverse-transpose of the model's 3×3, as three padded columns
  float color[4];
  float topColor[4];
  float bottomColor[4];
  float params[4];  // gradient min y, gradient max y, texture tiling, flags (InstanceFlag)
};
static_assert(sizeof(InstanceData) == 176);

// Bits of InstanceData::params[3].
namespace InstanceFlag {
constexpr uint32_t kUnlit = 1;
constexpr uint32_t kGradient = 2;
constexpr uint32_t kReceivesShadows = 4;
}  // namespace InstanceFlag

// A run of instances drawn with one instanced call: same mesh, texture,
// handedness and level of detail (round primitives less than
// RenderQueue::kCoarseBelowPixels across on screen take coarse facets). Meshes 0 … PrimitiveMesh::kCount-1 are the primitives; higher
// ones are named meshes (MeshName). Texture 0 is none.
struct DrawBatch {
  uint32_t mesh = 0;
  uint32_t texture = 0;
  bool mirrored = false;  // negative scale: the triangles face the other way
  bool coarse = false;    // a round primitive drawn small: its coarse facets will do
  uint32_t first = 0;
  uint32_t count = 0;
};

struct QueuedLabel {
  const TextLabel* label;
  Vector3 position;
  float scale;  // the object's world y scale, applied to the label's size; held to the on-screen cap
};

struct QueuedPointLight {
  Vector3 position;
  Color color;  // times intensity
  float range;
};

// What one frame draws, gathered from a World in one walk down its object
// hierarchy: mesh instances sorted into batches, the sun, point lights, name
// labels and the camera. Pure CPU work, no GL, so tests and benchmarks can
// look at it. Reused from frame to frame, so a steady scene allocates nothing.
class RenderQueue {
 public:
  static constexpr size_t kMaxPointLights = 4;
  // Round primitives drawn narrower than this (in pixels) use coarse facets.
  static constexpr float kCoarseBelowPixels = 16.0f;
  // A name label's line is never taller than this share of the screen: a
  // footballer next to the camera keeps a readable name, not a banner.
  static constexpr float kLabelMaxScreenShare = 0.035f;

  void Build(World& world);

  Camera* camera() const { return camera_; }
  const std::vector<InstanceData>& Instances() const { return instances_; }
  // Opaque batches; each also drawn into the shadow map for its first
  // `shadowCounts[i]` instances (casters sort first inside a batch).
  const std::vector<DrawBatch>& OpaqueBatches() const { return opaque_; }
  const std::vector<uint32_t>& ShadowCasterCounts() const { return shadowCounts_; }
  // Back to front; consecutive instances of a mesh share a batch.
  const std::vector<DrawBatch>& TransparentBatches() const { return transparent_; }
  const std::vector<QueuedLabel>& Labels() const { return labels_; }
  // Particles and trails, camera-facing, in one blended mesh.
  const EffectMesh& Effects() const { return effects_; }
  const std::vector<QueuedPointLight>& PointLights() const { return points_; }

  bool HasSun() const { return hasSun_; }
  Vector3 SunDirection() const { return sunDirection_; }  // the way the light travels
  Color SunColor() const { return sunColor_; }            // times intensity
  bool SunCastsShadows() const { return sunShadows_; }

  // Named meshes and textures seen so far, by their index in batches.
  std::string_view MeshName(uint32_t mesh) const;
  std::string_view TextureName(uint32_t texture) const;
  // A label's line height in pixels as drawn with `scale` at `position`.
  float LabelPixels(const TextLabel& label, const Vector3& position, float scale) const;
  size_t TextureCount() const { return textureNames_.size(); }

 private:
  struct Item {
    uint64_t key;
    float depth;  // distance from the camera, for transparent sorting
    InstanceData data;
  };

  void Walk(GameObject& object, const Matrix4x4& parent);
  uint32_t Intern(std::map<std::string, uint32_t, std::less<>>& table, std::vector<std::string>& names,
                  std::string_view name);

  void AddParticles(const ParticleSystem& system);
  void AddTrail(const TrailRenderer& trail);

  Camera* camera_ = nullptr;
  Vector3 eye_;
  float focalPixels_ = 0.0f;  // pixels per metre at one metre from the eye (0: no camera)
  Vector3 cameraRight_{1, 0, 0};
  Vector3 cameraUp_{0, 1, 0};
  Vector3 cameraForward_{0, 0, 1};
  float labelCapPixels_ = 0.0f;
  double now_ = 0.0;
  std::vector<Vector3> ribbonPoints_;
  std::vector<float> ribbonWidths_;
  std::vector<Color> ribbonColors_;
  std::vector<Item> opaqueItems_;
  std::vector<Item> transparentItems_;
  std::vector<InstanceData> instances_;
  std::vector<DrawBatch> opaque_;
  std::vector<uint32_t> shadowCounts_;
  std::vector<DrawBatch> transparent_;
  std::vector<QueuedLabel> labels_;
  EffectMesh effects_;
  std::vector<QueuedPointLight> points_;
  bool hasSun_ = false;
  float sunStrength_ = 0.0f;
  Vector3 sunDirection_{0, -1, 0};
  Color sunColor_;
  bool sunShadows_ = false;

  std::map<std::string, uint32_t, std::less<>> meshIds_;
  std::vector<std::string> meshNames_;
  std::map<std::string, uint32_t, std::less<>> textureIds_;
  std::vector<std::string> textureNames_{""};
};

}  // namespace soccer
