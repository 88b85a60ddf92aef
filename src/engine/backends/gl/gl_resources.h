// GPU copies of meshes and textures, made on first use and kept while their asset lives.
#pragma once

#include <epoxy/gl.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/render.h"
#include "platform/texture.h"

namespace tinwing::gl {

struct GpuMesh {
  GLuint vao = 0;
  GLuint vertexBuffer = 0;
  GLuint indexBuffer = 0;
  GLsizei indexCount = 0;
  // Upload order: batches are drawn in this order, so coplanar surfaces settle their depth ties
  // the same way in every run (an address would differ from build to build).
  uint32_t serial = 0;
  // Every triangle's three normals agree: the light is constant across each face.
  bool flatFaces = false;
  std::weak_ptr<Mesh> source;  // expired: the mesh is gone and this copy can go too
};

class GpuResources {
 public:
  // `instanceBuffer` is the per-instance stream every mesh VAO reads its instance attributes from.
  explicit GpuResources(GLuint instanceBuffer) : instanceBuffer_(instanceBuffer) {}
  ~GpuResources();
  GpuResources(const GpuResources&) = delete;
  GpuResources& operator=(const GpuResources&) = delete;

  // The uploaded copy of `mesh` (uploaded now if needed); nullptr for an empty mesh.
  const GpuMesh* MeshFor(const std::shared_ptr<Mesh>& mesh);
  // Points the instance attributes of `m` at byte `offset` of the instance stream.
  void BindInstances(const GpuMesh& m, std::size_t offset) const;

  // The GL texture of `tex`, uploaded or refreshed when its version changed; the 1x1 white
  // texture for nullptr or an empty texture. `repeat` picks the wrap mode.
  GLuint TextureFor(const Texture* tex);
  GLuint whiteTexture();

  // Frees copies of meshes that no longer exist (after a scene change).
  void PurgeUnused();

  // One instance as the mesh shader reads it.
  struct Instance {
    float model[16];
    float color[4];
    float emission[4];
  };

 private:
  // Uploads the levels below level 0 (bound as GL_TEXTURE_2D) down to 1 x 1.
  void UploadMipLevels(const uint8_t* pixels, int width, int height);

  GLuint instanceBuffer_ = 0;
  std::unordered_map<const Mesh*, GpuMesh> meshes_;
  uint32_t nextSerial_ = 1;
  // Textures by asset address. An entry counts only while the asset still carries its GL name:
  // a new asset at a freed one's address (or one seen by an earlier renderer) has another.
  struct GpuTexture {
    GLuint id = 0;
    uint32_t version = 0;
  };
  std::unordered_map<const Texture*, GpuTexture> textureMap_;
  std::vector<GLuint> textures_;  // every texture made, freed with the renderer
  GLuint white_ = 0;
  std::vector<uint8_t> mipScratch_[2];  // the level being built and the one it is built from
};

}  // namespace tinwing::gl
