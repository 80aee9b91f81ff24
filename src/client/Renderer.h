#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "client/GlProgram.h"
#include "client/RenderQueue.h"
#include "client/TextureLibrary.h"
#include "engine/render/Matrix4x4.h"
#include "engine/render/PrimitiveMesh.h"

namespace soccer {

class Camera;
struct Mesh;
class World;

// Draws a World's MeshRenderers through its main camera with OpenGL 3.3
// core: one directional sun with an optional shadow map, up to four point
// lights, and one instanced draw call per batch of equal meshes (so a match
// costs a few dozen calls, not one per limb). Needs a current GL context.
class Renderer {
 public:
  struct Stats {
    int drawCalls = 0;      // main and shadow passes together
    int shadowDrawCalls = 0;
    int instances = 0;
    int batches = 0;
    bool shadows = false;
  };

  Renderer() = default;
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // False with the reason when a shader does not build.
  bool Init(std::string& error);
  // Draws into the bound framebuffer of width × height pixels. A World
  // without a camera is cleared to black.
  void Draw(World& world, int width, int height);

  const RenderQueue& queue() const { return queue_; }
  const Stats& LastStats() const { return stats_; }

 private:
  struct GpuMesh {
    unsigned vao = 0, vbo = 0, ebo = 0;
    int indexCount = 0;
    uint64_t version = 0;
  };

  void Upload(GpuMesh& gpu, const Mesh& mesh);
  void Release(GpuMesh& gpu);
  const GpuMesh* MeshFor(World& world, const soccer::DrawBatch& batch);
  unsigned TextureFor(World& world, uint32_t texture);
  void BindInstances(uint32_t first);
  void DrawBatch(const GpuMesh& mesh, uint32_t first, uint32_t count);
  void RenderShadowMap(World& world, const Matrix4x4& lightViewProj);
  Matrix4x4 FitShadow(const Camera& camera, float distance) const;

  void DrawEffects(const Matrix4x4& viewProj);

  GlProgram lit_;
  GlProgram depth_;
  GlProgram effect_;
  unsigned effectVao_ = 0, effectVbo_ = 0, effectEbo_ = 0;
  TextureLibrary textures_;
  GpuMesh primitives_[PrimitiveMesh::kCount];
  GpuMesh coarsePrimitives_[PrimitiveMesh::kCount];  // the round ones only
  std::map<std::string, GpuMesh, std::less<>> named_;
  std::set<std::string, std::less<>> warned_;
  unsigned instanceBuffer_ = 0;
  size_t instanceCapacity_ = 0;
  unsigned shadowFbo_ = 0, shadowTexture_ = 0;
  static constexpr int kShadowSize = 1024;

  RenderQueue queue_;
  Stats stats_;
};

}  // namespace soccer
