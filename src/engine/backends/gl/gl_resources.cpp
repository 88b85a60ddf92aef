/*
 * Turns meshes and textures into GL objects the first time they are asked for and hands out the
 * cached ones afterwards. MeshFor filters the indices and builds a vertex array whose per-instance
 * attributes read the shared instance buffer, and BindInstances moves those attributes to another
 * place in that buffer before a draw. Meshes are cached by address and checked through a weak
 * reference, so the cache does not keep them alive; PurgeUnused frees those that are gone.
 * Textures are uploaded again when their version changes, and their GL names last until the
 * destructor. The calls that create, bind or free objects need the GL context to be current.
 */
#include "engine/backends/gl/gl_resources.h"

#include <cmath>

#include "engine/backends/gl/gl_mipmap.h"
#include "engine/backends/gl/gl_program.h"

namespace tinwing::gl {

namespace {

// Normals this close count as one (they are unit vectors written out as decimals in content).
constexpr float kFlatTolerance = 1e-4f;

struct Vertex {
  float position[3];
  float normal[3];
  float uv[2];
};

// Resetting the struct zeroes the names, so a second call on the same mesh deletes nothing.
void Release(GpuMesh& m) {
  if (m.vao) glDeleteVertexArrays(1, &m.vao);
  if (m.vertexBuffer) glDeleteBuffers(1, &m.vertexBuffer);
  if (m.indexBuffer) glDeleteBuffers(1, &m.indexBuffer);
  m = GpuMesh{};
}

}  // namespace

GpuResources::~GpuResources() {
  for (auto& [mesh, gpu] : meshes_) Release(gpu);
  if (!textures_.empty())
    glDeleteTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
}

// Returns null when there is nothing to draw. The result points into the cache, so it must not be
// held past the entry's removal, which can follow once the mesh has died.
const GpuMesh* GpuResources::MeshFor(const std::shared_ptr<Mesh>& mesh) {
  if (!mesh || mesh->indices.empty() || mesh->positions.empty()) return nullptr;
  auto it = meshes_.find(mesh.get());
  if (it != meshes_.end()) {
    // While the old mesh lives nothing else has its address; once it is gone, a new mesh at the
    // same address is not the old one.
    if (!it->second.source.expired()) return &it->second;
    Release(it->second);
    meshes_.erase(it);
  }
  // Missing normals become straight up and missing uvs zero, so shorter attribute arrays are never
  // read past their end.
  std::vector<Vertex> vertices(mesh->positions.size());
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    const Vec3 p = mesh->positions[i];
    const Vec3 n = i < mesh->normals.size() ? mesh->normals[i] : Vec3::Up();
    const Vec2 t = i < mesh->uvs.size() ? mesh->uvs[i] : Vec2{};
    vertices[i] = Vertex{{p.x, p.y, p.z}, {n.x, n.y, n.z}, {t.x, t.y}};
  }
  // Indices that point past the vertices would read out of bounds on the GPU: drop such triangles.
  std::vector<uint32_t> indices;
  indices.reserve(mesh->indices.size());
  // A trailing incomplete triangle is ignored: with 7 indices the loop takes 0 and 3, then stops
  // because 6 + 2 is not below 7.
  for (std::size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
    const uint32_t a = mesh->indices[i], b = mesh->indices[i + 1], c = mesh->indices[i + 2];
    if (a < vertices.size() && b < vertices.size() && c < vertices.size())
      indices.insert(indices.end(), {a, b, c});
  }
  // Leaves before any GL object exists, so there is nothing to release. The result is not cached,
  // and the next call filters the indices again.
  if (indices.empty()) return nullptr;
  const auto sameNormal = [&](uint32_t a, uint32_t b) {
    const float* na = vertices[a].normal;
    const float* nb = vertices[b].normal;
    return std::fabs(na[0] - nb[0]) <= kFlatTolerance &&
           std::fabs(na[1] - nb[1]) <= kFlatTolerance && std::fabs(na[2] - nb[2]) <= kFlatTolerance;
  };
  // Flat means that each triangle's second and third corners share the first one's normal;
  // neighbouring triangles may differ. A mesh without normals also counts as flat, since its
  // corners all got the same default.
  bool flat = true;
  for (std::size_t i = 0; flat && i < indices.size(); i += 3)
    flat = sameNormal(indices[i], indices[i + 1]) && sameNormal(indices[i], indices[i + 2]);

  GpuMesh m;
  m.source = mesh;
  m.indexCount = static_cast<GLsizei>(indices.size());
  m.serial = nextSerial_++;
  m.flatFaces = flat;
  glGenVertexArrays(1, &m.vao);
  glBindVertexArray(m.vao);
  glGenBuffers(1, &m.vertexBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, m.vertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
               vertices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(kAttrPosition);
  glVertexAttribPointer(kAttrPosition, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(kAttrNormal);
  glVertexAttribPointer(kAttrNormal, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(kAttrUv);
  glVertexAttribPointer(kAttrUv, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<void*>(offsetof(Vertex, uv)));
  glGenBuffers(1, &m.indexBuffer);
  // The vertex array records this binding, so it has to happen while m.vao is bound, and the index
  // buffer must stay bound until the array is unbound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indexBuffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
               indices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  // Locations 4 to 9 are the four matrix columns, the colour and the emission. Divisor 1 advances
  // them once per instance instead of once per vertex.
  for (GLuint a = 0; a < 6; ++a) {
    glEnableVertexAttribArray(kAttrModel0 + a);
    glVertexAttribDivisor(kAttrModel0 + a, 1);
  }
  BindInstances(m, 0);
  glBindVertexArray(0);
  auto [pos, added] = meshes_.emplace(mesh.get(), m);
  return &pos->second;
}

// `offset` is in bytes: a batch starting at instance 10 passes 10 * sizeof(Instance). The pointers
// capture the buffer bound at the time of the call, hence the bind first. The vertex array is left
// bound for the draw.
void GpuResources::BindInstances(const GpuMesh& m, std::size_t offset) const {
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  const GLsizei stride = sizeof(Instance);
  for (GLuint c = 0; c < 4; ++c)
    glVertexAttribPointer(
        kAttrModel0 + c, 4, GL_FLOAT, GL_FALSE, stride,
        reinterpret_cast<void*>(offset + offsetof(Instance, model) + c * 4 * sizeof(float)));
  glVertexAttribPointer(kAttrInstColor, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offset + offsetof(Instance, color)));
  glVertexAttribPointer(kAttrInstEmission, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offset + offsetof(Instance, emission)));
}

GLuint GpuResources::whiteTexture() {
  if (white_ == 0) {
    const uint8_t px[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    // With a single level, GL's default mipmapped minification filter would leave the texture
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    textures_.push_back(white_);
  }
  return white_;
}

GLuint GpuResources::TextureFor(const Texture* tex) {
  // Too few pixels for the stated size would make the upload read past the array, so such a
  // texture gets the white one. The product is taken in size_t because it could overflow an int.
  if (tex == nullptr || tex->width <= 0 || tex->height <= 0 ||
      tex->pixels.size() <
          static_cast<std::size_t>(tex->width) * static_cast<std::size_t>(tex->height) * 4)
    return whiteTexture();
  // The GPU fields are the renderer's own bookkeeping on a shared asset.
  auto* t = const_cast<Texture*>(tex);
  GpuTexture& entry = textureMap_[tex];
  // The entry and the texture must agree on the GL name. If they differ, the pixels are uploaded
  // even when the versions match, reusing the entry's name if it has one.
  const bool known = entry.id != 0 && t->gpuHandle == entry.id;
  if (known && entry.version == t->version) return entry.id;
  if (!known) {
    if (entry.id == 0) {
      glGenTextures(1, &entry.id);
      textures_.push_back(entry.id);
    }
    t->gpuHandle = entry.id;
  }
  glBindTexture(GL_TEXTURE_2D, entry.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               t->pixels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Images replaced often skip mipmaps, and so do those drawn at about their own size (video
  // frames, whose first upload would otherwise build a chain no one samples).
  if (t->mipmapped && t->version <= 1) {
    UploadMipLevels(t->pixels.data(), t->width, t->height);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  } else {
    // This filter samples level 0 alone, so smaller levels left from an earlier upload do no harm
    // and a missing chain does not make the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  }
  entry.version = t->version;
  t->gpuVersion = t->version;
  return entry.id;
}

void GpuResources::UploadMipLevels(const uint8_t* pixels, int width, int height) {
  // Not glGenerateMipmap: see gl_mipmap.h.
  const uint8_t* level = pixels;
  // The two scratch buffers alternate: level n is written to one while level n - 1 is read from
  // the other. NextMipLevel needs the source's size, so width and height shrink only after it. A
  // 4x2 image gets levels of 2x1 and 1x1.
  for (GLint n = 1; width > 1 || height > 1; ++n) {
    NextMipLevel(level, width, height, mipScratch_[n % 2]);
    width = NextMipSize(width);
    height = NextMipSize(height);
    level = mipScratch_[n % 2].data();
    glTexImage2D(GL_TEXTURE_2D, n, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, level);
  }
}

// Erasing yields the next iterator, so the loop advances by hand only past entries it keeps.
void GpuResources::PurgeUnused() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second.source.expired()) {
      Release(it->second);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace tinwing::gl
