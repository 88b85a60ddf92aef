// Shader programs of the GL renderer: the lit mesh shader (instanced), the unlit world-space
// vertex-colour shader (particles, lines), the sky gradient and the 2D shader of the UI pass.
// Sources are written once and prefixed for desktop GL 3.3 core or GLES 3.0.
#pragma once

#include <epoxy/gl.h>

#include <string>

namespace tinwing::gl {

class Program {
 public:
  Program() = default;
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Compiles and links; false with `error` (the driver's log) on failure. `defines` are lines
  // ("#define LIT\n") put before both bodies.
  bool Build(const char* vertexBody, const char* fragmentBody, bool gles, std::string& error,
             const std::string& defines = {});
  GLuint id() const { return id_; }
  GLint Uniform(const char* name) const { return glGetUniformLocation(id_, name); }
  void Use() const { glUseProgram(id_); }

 private:
  GLuint id_ = 0;
};

// Vertex attribute locations shared by the programs and the vertex layouts.
enum Attrib : GLuint {
  kAttrPosition = 0,
  kAttrNormal = 1,
  kAttrUv = 2,
  kAttrColor = 3,         // per-vertex colour (sprite, UI)
  kAttrModel0 = 4,        // per-instance model matrix, four columns (4..7)
  kAttrInstColor = 8,     // per-instance colour (material colour x 2 tint)
  kAttrInstEmission = 9,  // per-instance emission
};

// Variant flags of the mesh and sprite programs.
enum Variant : int {
  kTextured = 1 << 0,
  kLit = 1 << 1,
  kFog = 1 << 2,
  kAdditive = 1 << 3,
  kTwoSided = 1 << 4,  // meshes: light back faces from behind
  kRound = 1 << 5,     // sprites: soft round particles
  kEmissive = 1 << 6,  // meshes: add the instance's emission
  kFlatLit = 1 << 7,   // meshes with LIT whose faces are flat: lit per vertex (see the .cpp)
  kVariantCount = 1 << 8,
};
std::string VariantDefines(int flags);

extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kSpriteVertex;
extern const char* const kSpriteFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;

}  // namespace tinwing::gl
