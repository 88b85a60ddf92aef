// The built-in primitive meshes, generated once per process.
#include <array>
#include <mutex>

#include "platform/render.h"

namespace tinwing {

void Mesh::ComputeBounds() {
  if (positions.empty()) {
    boundsMin = boundsMax = Vec3::Zero();
    return;
  }
  boundsMin = boundsMax = positions[0];
  for (const Vec3& p : positions) {
    boundsMin = {std::min(boundsMin.x, p.x), std::min(boundsMin.y, p.y),
                 std::min(boundsMin.z, p.z)};
    boundsMax = {std::max(boundsMax.x, p.x), std::max(boundsMax.y, p.y),
                 std::max(boundsMax.z, p.z)};
  }
}

namespace {

// Segments around the round primitives. Small props (coins, wheels, tree crowns) are drawn by the
// hundred, so these are as few as keep the outlines round at the sizes they are seen at.
constexpr int kRoundSegments = 16;
constexpr int kSphereRows = 10;
constexpr int kTorusRings = 12, kTorusSegments = 24;

struct Builder {
  Mesh mesh;
  uint32_t Vertex(Vec3 p, Vec3 n, Vec2 uv) {
    mesh.positions.push_back(p);
    mesh.normals.push_back(Normalize(n));
    mesh.uvs.push_back(uv);
    return static_cast<uint32_t>(mesh.positions.size() - 1);
  }
  // Adds a triangle, wound so that Cross(b - a, c - a) agrees with the vertex normals: the
  // generators below then need not care about the frame's handedness.
  void Triangle(uint32_t a, uint32_t b, uint32_t c) {
    const auto& P = mesh.positions;
    const auto& N = mesh.normals;
    const Vec3 face = Cross(P[b] - P[a], P[c] - P[a]);
    if (face.LengthSquared() < 1e-14f) return;  // degenerate (sphere poles)
    if (Dot(face, N[a] + N[b] + N[c]) < 0) std::swap(b, c);
    mesh.indices.insert(mesh.indices.end(), {a, b, c});
  }
  void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    Triangle(a, b, c);
    Triangle(a, c, d);
  }
  // A grid of (rows+1) x (cols+1) vertices from a surface function, joined into quads.
  template <class F>
  void Grid(int rows, int cols, F&& surface) {
    const uint32_t base = static_cast<uint32_t>(mesh.positions.size());
    for (int r = 0; r <= rows; ++r)
      for (int c = 0; c <= cols; ++c) {
        const float u = static_cast<float>(c) / cols, v = static_cast<float>(r) / rows;
        Vec3 p, n;
        surface(u, v, p, n);
        Vertex(p, n, {u, v});
      }
    const auto at = [&](int r, int c) { return base + static_cast<uint32_t>(r * (cols + 1) + c); };
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) Quad(at(r, c), at(r, c + 1), at(r + 1, c + 1), at(r + 1, c));
  }
  // A flat disc of `radius` at height y facing `up` (+1) or down (-1).
  void Disc(float y, float radius, float up, int segments) {
    const uint32_t centre = Vertex({0, y, 0}, {0, up, 0}, {0.5f, 0.5f});
    uint32_t prev = 0;
    for (int i = 0; i <= segments; ++i) {
      const float a = 2 * kPi * i / segments;
      const float x = std::cos(a), z = std::sin(a);
      const uint32_t v =
          Vertex({x * radius, y, z * radius}, {0, up, 0}, {0.5f + 0.5f * x, 0.5f - 0.5f * z});
      if (i > 0) Triangle(centre, prev, v);
      prev = v;
    }
  }
};

void Box(Builder& b) {
  // Six faces, four vertices each, so every face has its own normal.
  const std::array<Vec3, 6> normals = {Vec3{1, 0, 0},  Vec3{-1, 0, 0}, Vec3{0, 1, 0},
                                       Vec3{0, -1, 0}, Vec3{0, 0, 1},  Vec3{0, 0, -1}};
  for (const Vec3& n : normals) {
    const Vec3 u = std::fabs(n.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
    const Vec3 v = Cross(n, u);
    const Vec3 c = n * 0.5f;
    const uint32_t a = b.Vertex(c - u * 0.5f - v * 0.5f, n, {0, 1});
    const uint32_t bb = b.Vertex(c + u * 0.5f - v * 0.5f, n, {1, 1});
    const uint32_t cc = b.Vertex(c + u * 0.5f + v * 0.5f, n, {1, 0});
    const uint32_t d = b.Vertex(c - u * 0.5f + v * 0.5f, n, {0, 0});
    b.Quad(a, bb, cc, d);
  }
}

void Sphere(Builder& b, float radius, float yOffsetTop, float yOffsetBottom, int rows, int cols) {
  // Latitude rows from the top pole; the upper half is lifted by yOffsetTop, the lower by
  // yOffsetBottom (a capsule is a sphere split apart).
  b.Grid(rows, cols, [&](float u, float v, Vec3& p, Vec3& n) {
    const float theta = v * kPi, phi = u * 2 * kPi;
    n = {std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
    p = n * radius;
    p.y += v <= 0.5f ? yOffsetTop : yOffsetBottom;
  });
}

Mesh Build(PrimitiveMesh kind) {
  Builder b;
  switch (kind) {
    case PrimitiveMesh::None:
      break;
    case PrimitiveMesh::Cube:
      Box(b);
      break;
    case PrimitiveMesh::Sphere:
      Sphere(b, 0.5f, 0, 0, kSphereRows, kRoundSegments);
      break;
    case PrimitiveMesh::Capsule:
      Sphere(b, 0.5f, 0.5f, -0.5f, kSphereRows, kRoundSegments);
      break;
    case PrimitiveMesh::Cylinder:
      b.Grid(1, kRoundSegments, [](float u, float v, Vec3& p, Vec3& n) {
        const float phi = u * 2 * kPi;
        n = {std::cos(phi), 0, std::sin(phi)};
        p = {n.x * 0.5f, 1 - 2 * v, n.z * 0.5f};
      });
      b.Disc(1, 0.5f, 1, kRoundSegments);
      b.Disc(-1, 0.5f, -1, kRoundSegments);
      break;
    case PrimitiveMesh::Plane:
      b.Grid(10, 10, [](float u, float v, Vec3& p, Vec3& n) {
        n = {0, 1, 0};
        p = {(u - 0.5f) * 10, 0, (0.5f - v) * 10};
      });
      break;
    case PrimitiveMesh::Quad: {
      const Vec3 n{0, 0, -1};
      const uint32_t a = b.Vertex({-0.5f, -0.5f, 0}, n, {0, 1});
      const uint32_t c1 = b.Vertex({0.5f, -0.5f, 0}, n, {1, 1});
      const uint32_t c2 = b.Vertex({0.5f, 0.5f, 0}, n, {1, 0});
      const uint32_t d = b.Vertex({-0.5f, 0.5f, 0}, n, {0, 0});
      b.Quad(a, c1, c2, d);
      break;
    }
    case PrimitiveMesh::Torus:
      b.Grid(kTorusRings, kTorusSegments, [](float u, float v, Vec3& p, Vec3& n) {
        const float major = 0.35f, minor = 0.15f;
        const float phi = u * 2 * kPi, theta = v * 2 * kPi;
        const Vec3 ring{std::cos(phi), 0, std::sin(phi)};
        n = ring * std::cos(theta) + Vec3{0, std::sin(theta), 0};
        p = ring * major + n * minor;
      });
      break;
  }
  b.mesh.ComputeBounds();
  return std::move(b.mesh);
}

}  // namespace

std::shared_ptr<Mesh> PrimitiveMeshData(PrimitiveMesh primitive) {
  constexpr int kKinds = static_cast<int>(PrimitiveMesh::Torus) + 1;
  static std::array<std::shared_ptr<Mesh>, kKinds> cache;
  static std::mutex mutex;
  const int i = static_cast<int>(primitive);
  if (i <= 0 || i >= kKinds) return nullptr;
  std::lock_guard<std::mutex> lock(mutex);
  if (!cache[static_cast<std::size_t>(i)]) {
    auto mesh = std::make_shared<Mesh>(Build(primitive));
    mesh->setPath(std::string("primitive:") + EnumNames<PrimitiveMesh>::names[i]);
    cache[static_cast<std::size_t>(i)] = std::move(mesh);
  }
  return cache[static_cast<std::size_t>(i)];
}

}  // namespace tinwing
