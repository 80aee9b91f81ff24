/*
 * Draws a World's frame with OpenGL 3.3. Init builds the shaders, the primitives and the shadow
 * target once, and has to succeed before Draw is called. Draw fills the render queue, uploads all
 * its instances into one buffer, renders the shadow map if wanted, then draws opaque batches,
 * transparent batches and effects in that order. Batches refer to ranges of the instance buffer,
 * so it must be filled before a pass runs. The passes share GL state: each puts back clockwise
 * front faces, culling, depth writes and no blending where it changed them. A current GL context
 * is needed throughout, including in the destructor.
 */
#include "client/Renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/core/World.h"
#include "engine/platform/QualitySettings.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshLibrary.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/render/RenderSettings.h"

namespace soccer {

namespace {

// Vertex attributes 0-2 come from the mesh, 3-13 from the instance buffer.
constexpr GLuint kInstanceAttribute = 3;
// 176 bytes over 16 make 11 vec4s, which fill attributes 3 to 13.
constexpr int kInstanceVec4s = static_cast<int>(sizeof(InstanceData) / (4 * sizeof(float)));

// The input locations must follow the field order of InstanceData, since BindInstances hands the
// block over as consecutive vec4s. For a gradient the instance colour adds only its alpha,
// multiplied into both end colours; otherwise vTop is simply the instance colour. The shadow
// position uses the same matrix the shadow map was drawn with, or the lookup would not line up.
const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iNormal0;
layout(location = 8) in vec4 iNormal1;
layout(location = 9) in vec4 iNormal2;
layout(location = 10) in vec4 iColor;
layout(location = 11) in vec4 iTop;
layout(location = 12) in vec4 iBottom;
layout(location = 13) in vec4 iParams;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
// Few interpolants: a software GL pays for each one per triangle.
out vec3 vWorld;
out vec3 vNormal;
out vec3 vUvY;  // texture uv, and the mesh's own height for the gradient
out vec4 vLight;
flat out vec4 vTop;     // the colour; the top colour of a gradient
flat out vec4 vBottom;  // the bottom colour of a gradient
flat out vec3 vParams;  // gradient min y, max y, flags
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = mat3(iNormal0.xyz, iNormal1.xyz, iNormal2.xyz) * aNormal;
  vUvY = vec3(aUv * iParams.z, aPosition.y);
  vLight = uLightViewProj * world;
  bool gradient = (int(iParams.w + 0.5) & 2) != 0;
  vTop = gradient ? vec4(iTop.rgb, iTop.a * iColor.a) : iColor;
  vBottom = vec4(iBottom.rgb, iBottom.a * iColor.a);
  vParams = vec3(iParams.xy, iParams.w);
  gl_Position = uViewProj * world;
}
)";

// The literal flag bits 1, 2 and 4 must match InstanceFlag, and the array size 4 must match
// RenderQueue::kMaxPointLights. A gradient blends by the mesh's own height: from -0.5 to 0.5, a
// height of 0.25 is 0.75 of the way to the top colour. Sunlit averages nine comparisons; with 3 of
// 9 lit and a strength of 0.6 the sun keeps 0.4 + 0.6 / 3 = 0.6 of its light. Points outside the
// map count as lit. A point light fades with the square of the range left, so at half range it
// gives a quarter.
const char* kLitFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec3 vUvY;
in vec4 vLight;
flat in vec4 vTop;
flat in vec4 vBottom;
flat in vec3 vParams;
uniform sampler2D uTexture;
uniform sampler2DShadow uShadowMap;
uniform int uShadows;
uniform float uShadowStrength;
uniform vec2 uShadowTexel;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform int uPointCount;
uniform vec4 uPointPositionRange[4];
uniform vec3 uPointColor[4];
uniform float uAlphaCut;
out vec4 fragColor;

float Sunlit(vec3 n, int flags) {
  if (uShadows == 0 || (flags & 4) == 0) return 1.0;
  vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
  if (p.z >= 1.0 || p.x <= 0.0 || p.y <= 0.0 || p.x >= 1.0 || p.y >= 1.0) return 1.0;
  // Slope-scaled bias against acne; 3x3 filter for soft edges.
  float bias = 0.0008 + 0.0025 * (1.0 - clamp(dot(n, -uSunDirection), 0.0, 1.0));
  float lit = 0.0;
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x)
      lit += texture(uShadowMap, vec3(p.xy + vec2(x, y) * uShadowTexel, p.z - bias));
  return mix(1.0 - uShadowStrength, 1.0, lit / 9.0);
}

void main() {
  int flags = int(vParams.z + 0.5);
  vec4 base = vTop;
  if ((flags & 2) != 0) {
    float lo = vParams.x, hi = vParams.y;
    float t = hi > lo ? clamp((vUvY.z - lo) / (hi - lo), 0.0, 1.0) : step(lo, vUvY.z);
    base = mix(vBottom, vTop, t);
  }
  base *= texture(uTexture, vUvY.xy);
  if (base.a < uAlphaCut) discard;
  if ((flags & 1) != 0) {
    fragColor = base;
    return;
  }
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  // A sky-to-ground tilt on the ambient term gives round shapes some form.
  vec3 light = uAmbient * (0.8 + 0.2 * n.y);
  light += uSunColor * max(dot(n, -uSunDirection), 0.0) * Sunlit(n, flags);
  for (int i = 0; i < uPointCount; ++i) {
    vec3 d = uPointPositionRange[i].xyz - vWorld;
    float dist = length(d);
    float fade = clamp(1.0 - dist / uPointPositionRange[i].w, 0.0, 1.0);
    light += uPointColor[i] * max(dot(n, d / max(dist, 1e-4)), 0.0) * fade * fade;
  }
  fragColor = vec4(base.rgb * light, base.a);
}
)";

// Reads only the position and the four model columns, at the same locations as the lit shader, so
// the same vertex arrays serve both passes.
const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
uniform mat4 uLightViewProj;
void main() {
  gl_Position = uLightViewProj * mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPosition, 1.0);
}
)";

// Empty because the pass has no colour target; the rasteriser writes the depth by itself.
const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

// Effect vertices are already in world space, so there is no model matrix and no instancing.
const char* kEffectVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

const char* kEffectFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
  fragColor = vColor * texture(uTexture, vUv);
  if (fragColor.a < 0.004) discard;
}
)";

// No transpose: the matrix stores its columns one after another, as GLSL expects.
void SetMatrix(int location, const Matrix4x4& m) { glUniformMatrix4fv(location, 1, GL_FALSE, m.m.data()); }

// The primitives that enclose a volume, so their far side is never seen.
bool IsClosed(uint32_t mesh) {
  // Nothing is known about the shape of a named mesh, so it is treated as open.
  if (mesh >= PrimitiveMesh::kCount) return false;
  const PrimitiveType type = static_cast<PrimitiveType>(mesh);
  return type != PrimitiveType::Plane && type != PrimitiveType::Quad;
}

}  // namespace

// Ids that are still zero are skipped, so this body makes no GL calls for a Renderer that was
// never initialised.
Renderer::~Renderer() {
  for (GpuMesh& m : primitives_) Release(m);
  for (GpuMesh& m : coarsePrimitives_) Release(m);
  for (auto& [name, m] : named_) Release(m);
  if (instanceBuffer_) glDeleteBuffers(1, &instanceBuffer_);
  if (effectVao_) glDeleteVertexArrays(1, &effectVao_);
  if (effectVbo_) glDeleteBuffers(1, &effectVbo_);
  if (effectEbo_) glDeleteBuffers(1, &effectEbo_);
  if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
  if (shadowTexture_) glDeleteTextures(1, &shadowTexture_);
}

// The programs come first, so a shader that fails to build returns with its message before any
// buffer or texture has been made. A failed shadow target does not fail Init.
bool Renderer::Init(std::string& error) {
  if (!lit_.Build(kLitVertex, kLitFragment, error)) return false;
  if (!depth_.Build(kDepthVertex, kDepthFragment, error)) return false;
  if (!effect_.Build(kEffectVertex, kEffectFragment, error)) return false;

  glGenVertexArrays(1, &effectVao_);
  glGenBuffers(1, &effectVbo_);
  glGenBuffers(1, &effectEbo_);
  // The vertex array has to be bound first: it records the element buffer and, through each
  // attribute pointer, the vertex buffer bound at that moment. DrawEffects relies on that record.
  glBindVertexArray(effectVao_);
  glBindBuffer(GL_ARRAY_BUFFER, effectVbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, effectEbo_);
  constexpr GLsizei kEffectStride = sizeof(EffectVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kEffectStride,
                        reinterpret_cast<void*>(offsetof(EffectVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, kEffectStride, reinterpret_cast<void*>(offsetof(EffectVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, kEffectStride,
                        reinterpret_cast<void*>(offsetof(EffectVertex, color)));
  // Unbound so that later element buffer bindings do not change this vertex array.
  glBindVertexArray(0);

  // Only the name is made here; Draw gives the buffer its storage once it knows the size.
  glGenBuffers(1, &instanceBuffer_);
  for (int i = 0; i < PrimitiveMesh::kCount; ++i) {
    const PrimitiveType type = static_cast<PrimitiveType>(i);
    Upload(primitives_[i], PrimitiveMesh::Build(type));
    // Shapes that are not round keep a zero vertex array in the coarse table, which MeshFor takes
    // as a sign to use the full mesh.
    if (PrimitiveMesh::IsRound(type)) Upload(coarsePrimitives_[i], PrimitiveMesh::Build(type, PrimitiveMesh::Detail::Coarse));
  }

  glGenTextures(1, &shadowTexture_);
  glBindTexture(GL_TEXTURE_2D, shadowTexture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
               nullptr);
  // Together with the compare mode below, linear filtering blends the results of neighbouring
  // depth comparisons rather than the depths.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Makes a lookup return a comparison, as sampler2DShadow requires: 1 where the tested depth is
  // no farther than the stored one, which means lit.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadowFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
  // There is no colour attachment, so drawing and reading colour are switched off; with the
  // defaults GL 3.3 would call the framebuffer incomplete.
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) {
    // Shadows are an option; the rest still draws.
    glDeleteFramebuffers(1, &shadowFbo_);
    // Zero is what Draw tests to leave shadows out. The texture is kept, and Draw still binds it
    // for the lit shader's sampler.
    shadowFbo_ = 0;
  }
  return true;
}

// Creates the GL objects on first use and refills the same ones afterwards, so a changed mesh
// keeps its vertex array.
void Renderer::Upload(GpuMesh& gpu, const Mesh& mesh) {
  if (!gpu.vao) {
    glGenVertexArrays(1, &gpu.vao);
    glGenBuffers(1, &gpu.vbo);
    glGenBuffers(1, &gpu.ebo);
  }
  glBindVertexArray(gpu.vao);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)),
               mesh.vertices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
               mesh.indices.data(), GL_STATIC_DRAW);
  constexpr GLsizei stride = sizeof(MeshVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
  // A divisor of 1 steps these attributes once per instance instead of once per vertex. Their
  // pointers are left unset here: BindInstances sets them before each draw.
  for (int i = 0; i < kInstanceVec4s; ++i) {
    glEnableVertexAttribArray(kInstanceAttribute + i);
    glVertexAttribDivisor(kInstanceAttribute + i, 1);
  }
  glBindVertexArray(0);
  gpu.indexCount = static_cast<int>(mesh.indices.size());
}

// Resetting the struct zeroes the ids, so a second Release does nothing.
void Renderer::Release(GpuMesh& gpu) {
  if (gpu.vao) glDeleteVertexArrays(1, &gpu.vao);
  if (gpu.vbo) glDeleteBuffers(1, &gpu.vbo);
  if (gpu.ebo) glDeleteBuffers(1, &gpu.ebo);
  gpu = {};
}

// Finds the GPU copy for a batch, uploading a named mesh when first needed. Returns null if the
// library has no such mesh, and callers then skip the batch.
const Renderer::GpuMesh* Renderer::MeshFor(World& world, const soccer::DrawBatch& batch) {
  const uint32_t mesh = batch.mesh;
  if (mesh < PrimitiveMesh::kCount)
    return batch.coarse && coarsePrimitives_[mesh].vao ? &coarsePrimitives_[mesh] : &primitives_[mesh];
  const std::string_view name = queue_.MeshName(mesh);
  const MeshLibrary& library = world.Service<MeshLibrary>();
  const Mesh* source = library.Find(name);
  if (!source) {
    // insert reports whether the entry is new, so each missing name is logged once and not every
    // frame. The prefix keeps a mesh and a texture of the same name apart.
    if (warned_.insert("mesh:" + std::string(name)).second)
      world.log().Warning("Renderer: no mesh named \"" + std::string(name) + "\"; its renderers are not drawn");
    return nullptr;
  }
  auto it = named_.find(name);
  if (it == named_.end()) it = named_.emplace(std::string(name), GpuMesh{}).first;
  const uint64_t version = library.Version(name);
  // Uploads again only when the library's version number has moved on. The shadow pass and the lit
  // pass both come through here, and the second finds the copy up to date.
  if (it->second.version != version) {
    Upload(it->second, *source);
    it->second.version = version;
  }
  return &it->second;
}

unsigned Renderer::TextureFor(World& world, uint32_t texture) {
  // Plain white leaves the colour unchanged when the shader multiplies by the texture, so
  // untextured shapes need no shader of their own.
  if (texture == 0) return textures_.White();
  const std::string_view name = queue_.TextureName(texture);
  bool known = true;
  const unsigned id = textures_.Get(name, known);
  if (!known && warned_.insert("texture:" + std::string(name)).second)
    world.log().Warning("Renderer: no texture named \"" + std::string(name) + "\"; drawing it plain");
  return id;
}

// The mesh's vertex array must already be bound, because the pointers set here are stored in it.
void Renderer::BindInstances(uint32_t first) {
  // GL 3.3 has no base-instance draw, so the instance attributes are pointed
  // at the batch's first instance instead.
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  // For first = 10 the base is 10 * 176 = 1760 bytes, so attribute 3 starts at 1760 and attribute
  // 4 at 1776.
  const size_t base = static_cast<size_t>(first) * sizeof(InstanceData);
  for (int i = 0; i < kInstanceVec4s; ++i)
    glVertexAttribPointer(kInstanceAttribute + i, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                          reinterpret_cast<void*>(base + static_cast<size_t>(i) * 4 * sizeof(float)));
}

// Takes the range explicitly because the shadow pass draws only the leading casters of a batch,
// not its full count. The null pointer is an offset of 0 into the mesh's element buffer.
void Renderer::DrawBatch(const GpuMesh& mesh, uint32_t first, uint32_t count) {
  glBindVertexArray(mesh.vao);
  BindInstances(first);
  glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
  ++stats_.drawCalls;
}

Matrix4x4 Renderer::FitShadow(const Camera& camera, float distance) const {
  // A sphere around the visible slice of the view: its size does not change
  // as the camera turns, and with the centre snapped to whole texels the
  // shadow edges do not crawl.
  const float nearZ = camera.nearClipPlane;
  // Keeps the slice at least one unit deep unless the camera's far plane is nearer. With near 0.3
  // and far 1000, a distance of 50 gives 50, and a distance of 0 gives 1.3.
  const float farZ = std::min(camera.farClipPlane, std::max(distance, nearZ + 1.0f));
  const float w = camera.PixelWidth(), h = camera.PixelHeight();
  Vector3 corners[8];
  int n = 0;
  for (float z : {nearZ, farZ})
    for (float x : {0.0f, w})
      for (float y : {0.0f, h}) corners[n++] = camera.ScreenToWorldPoint({x, y, z});
  Vector3 centre;
  for (const Vector3& c : corners) centre += c;
  centre /= 8.0f;
  float radius = 0.0f;
  for (const Vector3& c : corners) radius = std::max(radius, Vector3::Distance(c, centre));
  // Rounded up to a whole number so that tiny float differences as the camera turns do not change
  // the texel size, which would shift the snapping grid.
  radius = std::ceil(radius);

  const Quaternion rotation = Quaternion::LookRotation(queue_.SunDirection());
  // The light's view sits at the world origin and only turns, so the grid the centre snaps to
  // stays fixed in the world while the camera moves.
  const Matrix4x4 view = Matrix4x4::View(Vector3::Zero(), rotation);
  Vector3 c = view.MultiplyPoint3x4(centre);
  // World units covered by one shadow texel: a radius of 40 spreads 80 units over kShadowSize
  // texels.
  const float texel = 2.0f * radius / kShadowSize;
  // Rounds down to a whole texel: with texels of 0.05, 1.23 becomes 1.20. Depth needs no snapping,
  // as it does not move the edges.
  c.x = std::floor(c.x / texel) * texel;
  c.y = std::floor(c.y / texel) * texel;
  // Casters up to 150 m towards the sun (stands, floodlights) still shade the view.
  const Matrix4x4 projection =
      Matrix4x4::Orthographic(c.x - radius, c.x + radius, c.y - radius, c.y + radius, c.z - radius - 150.0f,
                              c.z + radius);
  return projection * view;
}

// Draws the casters' depth as the sun sees it. On return the default framebuffer, culling and
// clockwise front faces are back, but the viewport is still the size of the map, so the caller
// must set its own. Depth writes must be on at entry, or the clear would do nothing.
void Renderer::RenderShadowMap(World& world, const Matrix4x4& lightViewProj) {
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(0, 0, kShadowSize, kShadowSize);
  glClear(GL_DEPTH_BUFFER_BIT);
  depth_.Use();
  SetMatrix(depth_.Uniform("uLightViewProj"), lightViewProj);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes the stored depths slightly away from the light so that surfaces do not shadow
  // themselves; the shader's bias adds to this.
  glPolygonOffset(1.5f, 3.0f);
  const auto& batches = queue_.OpaqueBatches();
  const auto& casters = queue_.ShadowCasterCounts();
  for (size_t i = 0; i < batches.size(); ++i) {
    // The counts run parallel to the batches. A batch without casters is skipped before its mesh
    // is looked up.
    if (casters[i] == 0) continue;
    const GpuMesh* mesh = MeshFor(world, batches[i]);
    if (!mesh) continue;
    // A closed solid casts with the faces turned to the sun alone, which
    // halves the triangles a software GL sets up; open shapes (planes,
    // quads, named meshes) must cast from either side.
    if (IsClosed(batches[i].mesh)) {
      glEnable(GL_CULL_FACE);
      // Mirroring reverses the winding, so the front face is swapped to keep culling the side
      // turned away.
      glFrontFace(batches[i].mirrored ? GL_CCW : GL_CW);
    } else {
      glDisable(GL_CULL_FACE);
    }
    DrawBatch(*mesh, batches[i].first, casters[i]);
    // DrawBatch has already counted this call in drawCalls, so shadow draws appear in both
    // figures.
    ++stats_.shadowDrawCalls;
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::Draw(World& world, int width, int height) {
  stats_ = {};
  // Comes first because everything below reads the queue. The pointers inside it are used only
  // within this call.
  queue_.Build(world);
  Camera* camera = queue_.camera();
  glViewport(0, 0, width, height);
  // With no camera there is no view to draw, so the frame is just cleared to black.
  if (!camera) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return;
  }
  // Must come before FitShadow, which takes the screen corners from this size.
  camera->SetPixelSize(static_cast<float>(width), static_cast<float>(height));

  const auto& instances = queue_.Instances();
  stats_.instances = static_cast<int>(instances.size());
  stats_.batches = static_cast<int>(queue_.OpaqueBatches().size() + queue_.TransparentBatches().size());
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  const size_t bytes = instances.size() * sizeof(InstanceData);
  if (bytes > instanceCapacity_) {
    // Grows at least twofold so that a slowly growing scene does not reallocate each frame: a
    // capacity of 1760 bytes that must hold 12 instances (2112 bytes) becomes 3520.
    instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr, GL_STREAM_DRAW);
  } else {
    // Orphan last frame's storage so the driver need not wait for it.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr, GL_STREAM_DRAW);
  }
  if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances.data());

  // Our meshes wind outward-facing triangles clockwise on screen (the
  // engine's axes are left-handed and the projection does not mirror them).
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);
  // Clearing depth obeys this mask, so it has to be on before the shadow pass and the main clear.
  glDepthMask(GL_TRUE);

  const RenderSettings& settings = world.Service<RenderSettings>();
  // Shadows need the quality setting, a usable framebuffer, a sun, and a sun that casts. If one is
  // lacking, the identity matrix below is uploaded but goes unread, since the shader returns early
  // on uShadows.
  const bool shadows = world.Service<QualitySettings>().ShadowsEnabled() && shadowFbo_ && queue_.HasSun() &&
                       queue_.SunCastsShadows();
  Matrix4x4 lightViewProj = Matrix4x4::Identity();
  if (shadows) {
    lightViewProj = FitShadow(*camera, settings.shadowDistance);
    RenderShadowMap(world, lightViewProj);
    // The shadow pass left the viewport at the size of its map.
    glViewport(0, 0, width, height);
  }
  stats_.shadows = shadows;

  const Color& sky = camera->backgroundColor;
  glClearColor(sky.r, sky.g, sky.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  lit_.Use();
  SetMatrix(lit_.Uniform("uViewProj"), camera->ViewProjectionMatrix());
  SetMatrix(lit_.Uniform("uLightViewProj"), lightViewProj);
  // Samplers take texture unit numbers, not texture ids: unit 0 changes with each batch, unit 1
  // holds the shadow map for the whole frame.
  glUniform1i(lit_.Uniform("uTexture"), 0);
  glUniform1i(lit_.Uniform("uShadowMap"), 1);
  glUniform1i(lit_.Uniform("uShadows"), shadows ? 1 : 0);
  glUniform1f(lit_.Uniform("uShadowStrength"), settings.shadowStrength);
  glUniform2f(lit_.Uniform("uShadowTexel"), 1.0f / kShadowSize, 1.0f / kShadowSize);
  const Vector3 sun = queue_.SunDirection();
  // The queue keeps its last direction when the sun goes away; a black colour makes that stale
  // value harmless.
  const Color sunColor = queue_.HasSun() ? queue_.SunColor() : Color::Black();
  glUniform3f(lit_.Uniform("uSunDirection"), sun.x, sun.y, sun.z);
  glUniform3f(lit_.Uniform("uSunColor"), sunColor.r, sunColor.g, sunColor.b);
  glUniform3f(lit_.Uniform("uAmbient"), settings.ambientLight.r, settings.ambientLight.g, settings.ambientLight.b);
  const auto& points = queue_.PointLights();
  // Zero-filled because all four slots are uploaded however many are used. Build cuts the list to
  // kMaxPointLights, so the loop cannot run past the arrays.
  float positions[4 * RenderQueue::kMaxPointLights] = {};
  float colors[3 * RenderQueue::kMaxPointLights] = {};
  for (size_t i = 0; i < points.size(); ++i) {
    positions[i * 4 + 0] = points[i].position.x;
    positions[i * 4 + 1] = points[i].position.y;
    positions[i * 4 + 2] = points[i].position.z;
    positions[i * 4 + 3] = points[i].range;
    colors[i * 3 + 0] = points[i].color.r;
    colors[i * 3 + 1] = points[i].color.g;
    colors[i * 3 + 2] = points[i].color.b;
  }
  glUniform1i(lit_.Uniform("uPointCount"), static_cast<int>(points.size()));
  glUniform4fv(lit_.Uniform("uPointPositionRange"), RenderQueue::kMaxPointLights, positions);
  glUniform3fv(lit_.Uniform("uPointColor"), RenderQueue::kMaxPointLights, colors);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadowTexture_);
  // Unit 0 is made active again so that the texture bound for each batch does not replace the
  // shadow map.
  glActiveTexture(GL_TEXTURE0);

  // Opaque: cut-out textures (nets) keep their holes.
  glUniform1f(lit_.Uniform("uAlphaCut"), 0.5f);
  for (const auto& batch : queue_.OpaqueBatches()) {
    const GpuMesh* mesh = MeshFor(world, batch);
    if (!mesh) continue;
    glBindTexture(GL_TEXTURE_2D, TextureFor(world, batch.texture));
    glFrontFace(batch.mirrored ? GL_CCW : GL_CW);
    DrawBatch(*mesh, batch.first, batch.count);
  }

  // Transparent: blended over what is there, without writing depth.
  if (!queue_.TransparentBatches().empty()) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Depth is still tested, so solid objects hide what lies behind them, but a transparent
    // surface does not block the ones drawn after it.
    glDepthMask(GL_FALSE);
    // Far lower than in the opaque pass, so a fragment with alpha 0.3, which would be cut out
    // there, is blended here.
    glUniform1f(lit_.Uniform("uAlphaCut"), 0.004f);
    for (const auto& batch : queue_.TransparentBatches()) {
      const GpuMesh* mesh = MeshFor(world, batch);
      if (!mesh) continue;
      glBindTexture(GL_TEXTURE_2D, TextureFor(world, batch.texture));
      glFrontFace(batch.mirrored ? GL_CCW : GL_CW);
      DrawBatch(*mesh, batch.first, batch.count);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  glFrontFace(GL_CW);
  DrawEffects(camera->ViewProjectionMatrix());
  glBindVertexArray(0);
}

// Draws all particles and trails with one call, after the scene, so that they blend over finished
// colours and are tested against its depth.
void Renderer::DrawEffects(const Matrix4x4& viewProj) {
  const EffectMesh& effects = queue_.Effects();
  if (effects.Empty()) return;
  effect_.Use();
  SetMatrix(effect_.Uniform("uViewProj"), viewProj);
  glUniform1i(effect_.Uniform("uTexture"), 0);
  bool known = true;
  glBindTexture(GL_TEXTURE_2D, textures_.Get("Soft", known));
  // Must precede the index upload below: the element buffer is not bound by name here but comes
  // with the vertex array.
  glBindVertexArray(effectVao_);
  glBindBuffer(GL_ARRAY_BUFFER, effectVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(effects.Vertices().size() * sizeof(EffectVertex)),
               effects.Vertices().data(), GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(effects.Indices().size() * sizeof(uint32_t)),
               effects.Indices().data(), GL_STREAM_DRAW);
  // Blended over the scene, both faces, without hiding one another.
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  // Ribbons and billboards can show either side to the camera, so neither may be culled.
  glDisable(GL_CULL_FACE);
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(effects.Indices().size()), GL_UNSIGNED_INT, nullptr);
  ++stats_.drawCalls;
  glEnable(GL_CULL_FACE);
  // Draw clears depth early, before setting this mask, when there is no camera; left off, that
  // clear would have no effect on the depth buffer.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

}  // namespace soccer
