// The GPU copies of meshes: which meshes count as flat-faced (lit per vertex, see gl_program.cpp).
// A smooth mesh taken for flat would be shaded in facets.
#include "engine/backends/gl/gl_resources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/install.h"
#include "harness/harness.h"

namespace tinwing::gl {
namespace {

// A mesh of the triangles (a, b, c) over four corners of a square, with the given normals.
std::shared_ptr<Mesh> Square(const std::vector<Vec3>& normals) {
  auto m = std::make_shared<Mesh>();
  m->positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  m->normals = normals;
  m->indices = {0, 1, 2, 0, 2, 3};
  m->ComputeBounds();
  return m;
}

TEST(GpuMeshes, FlatFacesAreThoseWhoseNormalsAgreeOnEveryTriangle) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  Harness h;
  WindowOptions o;
  o.width = 64;
  o.height = 48;
  std::string error;
  ASSERT_TRUE(InstallWindow(h.engine(), o, error)) << error;
  GLuint instances = 0;
  glGenBuffers(1, &instances);
  {
    GpuResources resources(instances);
    const Vec3 back{0, 0, -1};
    const struct {
      const char* what;
      std::shared_ptr<Mesh> mesh;
      bool flat;
    } cases[] = {
        {"cube", PrimitiveMeshData(PrimitiveMesh::Cube), true},
        {"plane", PrimitiveMeshData(PrimitiveMesh::Plane), true},
        {"sphere", PrimitiveMeshData(PrimitiveMesh::Sphere), false},
        {"cylinder (smooth sides)", PrimitiveMeshData(PrimitiveMesh::Cylinder), false},
        {"square, one normal", Square({back, back, back, back}), true},
        // Only the second triangle has a corner turned away: one bent face is enough.
        {"square, one corner bent", Square({back, back, back, Normalize(Vec3{0.3f, 0, -1})}),
         false},
    };
    for (const auto& c : cases) {
      const GpuMesh* gpu = resources.MeshFor(c.mesh);
      ASSERT_NE(gpu, nullptr) << c.what;
      EXPECT_EQ(gpu->flatFaces, c.flat) << c.what;
    }
  }
  glDeleteBuffers(1, &instances);
}

}  // namespace
}  // namespace tinwing::gl
