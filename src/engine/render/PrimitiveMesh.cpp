/*
 * Generates the built-in shapes as vertices with outward normals and triangles that index them.
 * The helpers append to a mesh passed in, so one shape can combine sides and caps. They choose
 * corner order freely, because Build ends with OrientTriangles, which turns each triangle to match
 * its normals; a mesh taken straight from a helper may still have faces wound inwards. Only the
 * round shapes use the facet counts.
 */
#include "engine/render/PrimitiveMesh.h"

#include <cmath>

namespace soccer {

namespace {

// Facets of the round shapes: around the y axis, and pole to pole on a sphere.
struct Facets {
  int segments;
  // Must be even: Rounded splits a capsule at ring rings / 2, which is the equator only then (5 of
  // 10, 3 of 6).
  int rings;
};
// A sphere has segments * (2 * rings - 2) triangles: 16 * 18 = 288 here and 8 * 10 = 80 for
// kCoarse.
constexpr Facets kFull{16, 10};
// A round shape a few pixels across looks the same with a third of the triangles.
constexpr Facets kCoarse{8, 6};

uint32_t AddVertex(Mesh& m, const Vector3& p, const Vector3& n, const Vector2& uv) {
  m.vertices.push_back({p, n, uv});
  return static_cast<uint32_t>(m.vertices.size() - 1);
}

void AddTriangle(Mesh& m, uint32_t a, uint32_t b, uint32_t c) {
  m.indices.insert(m.indices.end(), {a, b, c});
}

// A flat rectangle: centre, two half-extent axes, normal.
void AddFace(Mesh& m, const Vector3& centre, const Vector3& u, const Vector3& v, const Vector3& n) {
  // Four vertices of its own per face, since neighbouring box faces meet at a hard edge and need
  // different normals there.
  const uint32_t a = AddVertex(m, centre - u - v, n, {0, 0});
  const uint32_t b = AddVertex(m, centre + u - v, n, {1, 0});
  const uint32_t c = AddVertex(m, centre + u + v, n, {1, 1});
  const uint32_t d = AddVertex(m, centre - u + v, n, {0, 1});
  AddTriangle(m, a, b, c);
  AddTriangle(m, a, c, d);
}

Mesh Box() {
  Mesh m;
  const float h = 0.5f;
  // Here the two axes give Cross(u, v) along -x, against the normal, so this face is one that
  // OrientTriangles turns.
  AddFace(m, {h, 0, 0}, {0, 0, h}, {0, h, 0}, Vector3::Right());
  AddFace(m, {-h, 0, 0}, {0, 0, -h}, {0, h, 0}, Vector3::Left());
  AddFace(m, {0, h, 0}, {h, 0, 0}, {0, 0, h}, Vector3::Up());
  AddFace(m, {0, -h, 0}, {h, 0, 0}, {0, 0, -h}, Vector3::Down());
  AddFace(m, {0, 0, h}, {-h, 0, 0}, {0, h, 0}, Vector3::Forward());
  AddFace(m, {0, 0, -h}, {h, 0, 0}, {0, h, 0}, Vector3::Back());
  return m;
}

// Latitude rings of a sphere of `radius`, the upper half lifted by +offset
// and the lower by -offset: offset 0 is a sphere, > 0 a capsule's two caps
// joined by the band between the equator rings.
Mesh Rounded(float radius, float offset, const Facets& f) {
  Mesh m;
  const int rings = f.rings + (offset > 0.0f ? 1 : 0);  // a duplicated equator for the band
  const float totalHeight = 2.0f * (radius + offset);
  for (int r = 0; r <= rings; ++r) {
    // Latitude from the north pole; the capsule repeats the equator ring.
    const int k = (offset > 0.0f && r > f.rings / 2) ? r - 1 : r;
    // With 10 rings a capsule runs r from 0 to 10 + 1. Both r = 5 and r = 6 get k = 5, the
    // equator, but the first is lifted by +offset and the second by -offset, which leaves the
    // straight band between them.
    const float lat = Mathf::PI * static_cast<float>(k) / f.rings;
    const float y = std::cos(lat) * radius;
    const float ringRadius = std::sin(lat) * radius;
    const float lift = (offset > 0.0f) ? (r <= f.rings / 2 ? offset : -offset) : 0.0f;
    // The last column repeats the first position with u = 1 instead of 0. Sharing one vertex would
    // run the whole texture backwards across the final facet.
    for (int s = 0; s <= f.segments; ++s) {
      const float lon = 2.0f * Mathf::PI * static_cast<float>(s) / f.segments;
      // The normal ignores the lift, so both equator rings point straight outwards and the band
      // shades smoothly into the caps.
      const Vector3 n{std::sin(lon) * std::sin(lat), std::cos(lat), std::cos(lon) * std::sin(lat)};
      const Vector3 p{std::sin(lon) * ringRadius, y + lift, std::cos(lon) * ringRadius};
      AddVertex(m, p, n, {static_cast<float>(s) / f.segments, 0.5f + p.y / totalHeight});
    }
  }
  const uint32_t stride = f.segments + 1;
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < f.segments; ++s) {
      // a and b lie on the upper ring, c and d below them. With 16 segments the stride is 17, so r
      // = 1, s = 0 gives 17, 18, 34 and 35.
      const uint32_t a = r * stride + s, b = a + 1, c = a + stride, d = c + 1;
      if (r != 0) AddTriangle(m, a, c, b);             // no sliver at the north pole
      if (r != rings - 1) AddTriangle(m, b, c, d);     // nor at the south pole
    }
  return m;
}

// A disc at height y facing `normalY` (+1 up, -1 down).
void AddCap(Mesh& m, float y, float radius, float normalY, const Facets& f) {
  // The rim gets new vertices with a vertical normal; reusing those of the side would round off
  // the edge in the shading.
  const Vector3 n{0, normalY, 0};
  const uint32_t centre = AddVertex(m, {0, y, 0}, n, {0.5f, 0.5f});
  const uint32_t first = static_cast<uint32_t>(m.vertices.size());
  for (int s = 0; s <= f.segments; ++s) {
    const float lon = 2.0f * Mathf::PI * static_cast<float>(s) / f.segments;
    AddVertex(m, {std::sin(lon) * radius, y, std::cos(lon) * radius}, n,
              {0.5f + 0.5f * std::sin(lon), 0.5f + 0.5f * std::cos(lon)});
  }
  // This order faces up, so a cap with normalY = -1 relies on OrientTriangles to turn it.
  for (int s = 0; s < f.segments; ++s) AddTriangle(m, centre, first + s, first + s + 1);
}

Mesh Cylinder(const Facets& f) {
  Mesh m;
  const float radius = 0.5f, half = 1.0f;
  // Vertices are stored in pairs, top then bottom, which is why the index loop below steps by 2.
  // The closing pair repeats the first position for the texture seam.
  for (int s = 0; s <= f.segments; ++s) {
    const float lon = 2.0f * Mathf::PI * static_cast<float>(s) / f.segments;
    const Vector3 n{std::sin(lon), 0, std::cos(lon)};
    const float u = static_cast<float>(s) / f.segments;
    AddVertex(m, {n.x * radius, half, n.z * radius}, n, {u, 1});
    AddVertex(m, {n.x * radius, -half, n.z * radius}, n, {u, 0});
  }
  for (int s = 0; s < f.segments; ++s) {
    const uint32_t a = 2 * s, b = a + 1, c = a + 2, d = a + 3;
    AddTriangle(m, a, b, c);
    AddTriangle(m, c, b, d);
  }
  AddCap(m, half, radius, 1.0f, f);
  AddCap(m, -half, radius, -1.0f, f);
  return m;
}

Mesh Cone(const Facets& f) {
  Mesh m;
  const float radius = 0.5f, half = 0.5f;
  // The side normal leans up by the slope: radius over height.
  const float slope = radius / (2.0f * half);
  for (int s = 0; s < f.segments; ++s) {
    const float lon0 = 2.0f * Mathf::PI * static_cast<float>(s) / f.segments;
    const float lon1 = 2.0f * Mathf::PI * static_cast<float>(s + 1) / f.segments;
    const float mid = 0.5f * (lon0 + lon1);
    const Vector3 n0 = Vector3{std::sin(lon0), slope, std::cos(lon0)}.Normalized();
    const Vector3 n1 = Vector3{std::sin(lon1), slope, std::cos(lon1)}.Normalized();
    // The tip has no single normal, so each facet gets its own tip vertex with the normal of its
    // middle angle.
    const Vector3 nt = Vector3{std::sin(mid), slope, std::cos(mid)}.Normalized();
    const uint32_t tip = AddVertex(m, {0, half, 0}, nt, {0.5f, 1});
    const uint32_t a = AddVertex(m, {std::sin(lon0) * radius, -half, std::cos(lon0) * radius}, n0,
                                 {static_cast<float>(s) / f.segments, 0});
    const uint32_t b = AddVertex(m, {std::sin(lon1) * radius, -half, std::cos(lon1) * radius}, n1,
                                 {static_cast<float>(s + 1) / f.segments, 0});
    AddTriangle(m, tip, a, b);
  }
  AddCap(m, -half, radius, -1.0f, f);
  return m;
}

}  // namespace

bool PrimitiveMesh::IsRound(PrimitiveType type) {
  return type == PrimitiveType::Sphere || type == PrimitiveType::Capsule || type == PrimitiveType::Cylinder ||
         type == PrimitiveType::Cone;
}

// Box, Plane and Quad come out the same at either detail. A new shape needs a case here and a name
// in Parse, and a place in IsRound if it uses the facets; a type without a case yields an empty
// mesh.
Mesh PrimitiveMesh::Build(PrimitiveType type, Detail detail) {
  const Facets& f = detail == Detail::Coarse ? kCoarse : kFull;
  Mesh m;
  switch (type) {
    case PrimitiveType::Box: m = Box(); break;
    case PrimitiveType::Sphere: m = Rounded(0.5f, 0.0f, f); break;
    case PrimitiveType::Capsule: m = Rounded(0.5f, 0.5f, f); break;
    case PrimitiveType::Cylinder: m = Cylinder(f); break;
    case PrimitiveType::Plane: AddFace(m, Vector3::Zero(), {5, 0, 0}, {0, 0, 5}, Vector3::Up()); break;
    case PrimitiveType::Quad: AddFace(m, Vector3::Zero(), {0.5f, 0, 0}, {0, 0.5f, 0}, Vector3::Back()); break;
    case PrimitiveType::Cone: m = Cone(f); break;
  }
  // Has to come after the shape is complete, since it reads both the normals and the indices.
  m.OrientTriangles();
  return m;
}

std::optional<PrimitiveType> PrimitiveMesh::Parse(std::string_view name) {
  static constexpr std::pair<std::string_view, PrimitiveType> kNames[] = {
      {"Box", PrimitiveType::Box},         {"Sphere", PrimitiveType::Sphere},
      {"Capsule", PrimitiveType::Capsule}, {"Cylinder", PrimitiveType::Cylinder},
      {"Plane", PrimitiveType::Plane},     {"Quad", PrimitiveType::Quad},
      {"Cone", PrimitiveType::Cone}};
  // Matches the exact spelling, including upper and lower case.
  for (const auto& [n, t] : kNames)
    if (n == name) return t;
  return std::nullopt;
}

}  // namespace soccer
