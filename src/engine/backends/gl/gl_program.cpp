/*
 * Builds GLSL programs and holds the source text of the mesh, sprite, sky and UI shaders. The
 * shader bodies carry no version line: Compile puts the version header, the variant's defines and,
 * for fragment shaders, the fog function in front of them. VariantDefines turns flag bits into
 * those defines, and Build compiles both stages with the same text, links them and keeps the
 * program in `id_`. Failures come back as text in `error`. All but VariantDefines need a current
 * GL context.
 */
#include "engine/backends/gl/gl_program.h"

#include <vector>

namespace tinwing::gl {

namespace {

// Distance fog, shared by every fragment shader of a FOG variant. Linear in eye distance.
// Additive surfaces fade out instead of turning the fog colour, or they would glow through it.
const char* const kFogChunk = R"(
#ifdef FOG
uniform vec3 uCameraPos;
uniform vec4 uFogColor;
uniform vec2 uFog;  // start, 1 / (end - start)
vec4 ApplyFog(vec4 c, vec3 world) {
  float f = clamp((distance(world, uCameraPos) - uFog.x) * uFog.y, 0.0, 1.0);
#ifdef ADDITIVE
  c.rgb *= 1.0 - f;
#else
  c.rgb = mix(c.rgb, uFogColor.rgb, f);
#endif
  return c;
}
#endif
)";

// Returns the shader, or 0 with the driver's log in `error`; `error` is left alone on success.
GLuint Compile(GLenum kind, const char* body, bool gles, const std::string& defines,
               std::string& error) {
  // GLSL ES has no default float precision in fragment shaders, so the ES header must state one.
  const char* header = gles ? "#version 300 es\nprecision highp float;\nprecision mediump int;\n"
                            : "#version 330 core\n";
  const char* shared = kind == GL_FRAGMENT_SHADER ? kFogChunk : "";
  // The order matters: the version line must come first, and the defines must precede the fog
  // chunk and the body, which test them.
  const char* sources[4] = {header, defines.c_str(), shared, body};
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 4, sources, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // At least one zeroed char, so an empty log still reads as a valid empty string.
    std::vector<char> log(static_cast<std::size_t>(len > 1 ? len : 1));
    glGetShaderInfoLog(s, len, nullptr, log.data());
    error =
        std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

// Each define ends its own line, as the preprocessor requires. For example, kLit | kFog gives
// "#define LIT\n#define FOG\n".
std::string VariantDefines(int flags) {
  std::string d;
  if (flags & kTextured) d += "#define TEXTURED\n";
  if (flags & kLit) d += "#define LIT\n";
  if (flags & kFog) d += "#define FOG\n";
  if (flags & kAdditive) d += "#define ADDITIVE\n";
  if (flags & kTwoSided) d += "#define TWO_SIDED\n";
  if (flags & kRound) d += "#define ROUND\n";
  if (flags & kEmissive) d += "#define EMISSIVE\n";
  // FLAT_LIT is dropped without LIT, because the mesh vertex shader computes its normal and writes
  // vLight only inside the LIT block.
  if ((flags & kFlatLit) && (flags & kLit)) d += "#define FLAT_LIT\n";
  return d;
}

Program::~Program() {
  if (id_) glDeleteProgram(id_);
}

// Both stages get the same `defines`, since these decide which outputs the vertex shader writes
// and which inputs the fragment shader reads.
bool Program::Build(const char* vertexBody, const char* fragmentBody, bool gles, std::string& error,
                    const std::string& defines) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertexBody, gles, defines, error);
  if (!vs) return false;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentBody, gles, defines, error);
  if (!fs) {
    glDeleteShader(vs);
    return false;
  }
  id_ = glCreateProgram();
  glAttachShader(id_, vs);
  glAttachShader(id_, fs);
  glLinkProgram(id_);
  // The shaders are only marked for deletion while attached; GL frees them along with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(id_, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetProgramiv(id_, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> log(static_cast<std::size_t>(len > 1 ? len : 1));
    glGetProgramInfoLog(id_, len, nullptr, log.data());
    error = std::string("shader link: ") + log.data();
    glDeleteProgram(id_);
    // Zeroed so that the destructor does not delete the same name again.
    id_ = 0;
    return false;
  }
  return true;
}

// The mesh and sprite shaders come in variants picked by defines (TEXTURED, LIT, FOG, ADDITIVE,
// TWO_SIDED, ROUND, EMISSIVE, FLAT_LIT): the software rasteriser runs every branch of a shader, so
// a plain surface must not pay for a texture lookup or fog it does not use.
// FLAT_LIT: on a mesh whose three normals agree on every triangle, the light is the same all over
// each face, so it is worked out per vertex and only interpolated; that gives the same pixels as
// lighting each one and spares the fragment shader a normalisation and a dot product (about 15 %
// of a city frame's rasterising).

const char* const kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec4 iColor;
layout(location = 9) in vec4 iEmission;
uniform mat4 uViewProj;
uniform vec4 uUvTransform;  // scale xy, offset zw
#ifdef FLAT_LIT
uniform vec3 uLightDir;  // the direction the light travels
uniform vec3 uLightColor;
uniform vec3 uAmbient;
out vec3 vLight;
#elif defined(LIT)
out vec3 vNormal;
#endif
#ifdef TEXTURED
out vec2 vUv;
#endif
out vec4 vColor;
#ifdef EMISSIVE
out vec3 vEmission;
#endif
#ifdef FOG
out vec3 vWorld;
#endif
// Only what the variant uses is passed on: every output costs per-pixel work in a software
// rasteriser.
void main() {
  mat4 m = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 w = m * vec4(aPos, 1.0);
#ifdef LIT
  // Inverse-transpose of a rotation-and-scale matrix without an inverse: divide by the squared
  // axis scales before rotating.
  vec3 s2 = vec3(dot(m[0].xyz, m[0].xyz), dot(m[1].xyz, m[1].xyz), dot(m[2].xyz, m[2].xyz));
  vec3 normal = mat3(m) * (aNormal / max(s2, vec3(1e-12)));
#ifdef FLAT_LIT
  vLight = uAmbient + uLightColor * max(dot(normalize(normal), -uLightDir), 0.0);
#else
  vNormal = normal;
#endif
#endif
#ifdef TEXTURED
  vUv = aUv * uUvTransform.xy + uUvTransform.zw;
#endif
  vColor = iColor;
#ifdef EMISSIVE
  vEmission = iEmission.rgb;
#endif
#ifdef FOG
  vWorld = w.xyz;
#endif
  gl_Position = uViewProj * w;
}
)";

// The order of the steps matters: light scales texture and colour, emission is added afterwards so
// that it shows in the dark, and fog comes last to cover both. The normal arrives unnormalised and
// interpolated, so it is normalised per pixel. TWO_SIDED flips it on back faces in this per-pixel
// path only; FLAT_LIT takes its light ready-made from the vertices. Alpha is not lit.
const char* const kMeshFragment = R"(
#ifdef FLAT_LIT
in vec3 vLight;
#elif defined(LIT)
in vec3 vNormal;
#endif
#ifdef TEXTURED
in vec2 vUv;
#endif
in vec4 vColor;
#ifdef EMISSIVE
in vec3 vEmission;
#endif
#ifdef FOG
in vec3 vWorld;
#endif
out vec4 fragColor;
uniform sampler2D uTexture;
#if defined(LIT) && !defined(FLAT_LIT)
uniform vec3 uLightDir;  // the direction the light travels
uniform vec3 uLightColor;
uniform vec3 uAmbient;
#endif
void main() {
  vec4 c = vColor;
#ifdef TEXTURED
  c *= texture(uTexture, vUv);
#endif
#ifdef FLAT_LIT
  c.rgb *= vLight;
#elif defined(LIT)
  vec3 n = normalize(vNormal);
#ifdef TWO_SIDED
  n = gl_FrontFacing ? n : -n;
#endif
  c.rgb *= uAmbient + uLightColor * max(dot(n, -uLightDir), 0.0);
#endif
#ifdef EMISSIVE
  c.rgb += vEmission;
#endif
#ifdef FOG
  c = ApplyFog(c, vWorld);
#endif
  fragColor = c;
}
)";

// Positions are already in world space, so there is no model matrix and vWorld is simply the input
// position, which the fog needs.
const char* const kSpriteVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
out vec3 vWorld;
void main() {
  vUv = aUv;
  vColor = aColor;
  vWorld = aPos;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// With ROUND, r is 0 at the middle of the 0 to 1 texture square and 1 at the middle of its sides.
// Alpha stays whole up to r = 2/3 and then falls to 0 at 1: at r = 0.9 the factor is 0.3. The
// corners are discarded.
const char* const kSpriteFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec3 vWorld;
out vec4 fragColor;
uniform sampler2D uTexture;
void main() {
  vec4 c = vColor;
#ifdef TEXTURED
  c *= texture(uTexture, vUv);
#endif
#ifdef ROUND
  // Soft round particles.
  float r = length(vUv * 2.0 - 1.0);
  c.a *= clamp((1.0 - r) * 3.0, 0.0, 1.0);
  if (c.a <= 0.002) discard;
#endif
#ifdef FOG
  c = ApplyFog(c, vWorld);
#endif
  fragColor = c;
}
)";

// Needs no vertex attributes: drawing three vertices gives p = (-1,-1), (3,-1) and (-1,3), a
// triangle that contains the whole screen. Depth comes out as exactly 1, so the depth test must
// let a value equal to the cleared depth pass.
const char* const kSkyVertex = R"(
uniform vec3 uRayX;  // camera right x tan(half horizontal fov)
uniform vec3 uRayY;  // camera up x tan(half vertical fov)
uniform vec3 uRayZ;  // camera forward
out vec3 vDir;
void main() {
  // One triangle covering the screen; the view ray is linear across it.
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vDir = uRayZ + p.x * uRayX + p.y * uRayY;
  gl_Position = vec4(p, 1.0, 1.0);  // on the far plane: drawn only where nothing else is
}
)";

// The direction is normalised per pixel because interpolation does not keep its length. Below the
// horizon t is clamped to 0, giving the plain horizon colour; the square root makes the blend rise
// fast just above it, so y = 0.25 is already halfway.
const char* const kSkyFragment = R"(
in vec3 vDir;
out vec4 fragColor;
uniform vec4 uSkyTop;
uniform vec4 uSkyHorizon;
void main() {
  float t = sqrt(clamp(normalize(vDir).y, 0.0, 1.0));
  fragColor = vec4(mix(uSkyHorizon.rgb, uSkyTop.rgb, t), 1.0);
}
)";

// Maps pixels with the origin at the top left to clip space, flipping y. On an 800 x 600 screen
// (0,0) becomes (-1,1) and (800,600) becomes (1,-1). The z of aPos is ignored.
const char* const kUiVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform vec2 uScreen;  // pixels
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// The vertex colour tints the texture and scales its alpha; without TEXTURED no sampler is
// declared, so no texture need be bound.
const char* const kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
#ifdef TEXTURED
uniform sampler2D uTexture;
#endif
void main() {
#ifdef TEXTURED
  fragColor = vColor * texture(uTexture, vUv);
#else
  fragColor = vColor;
#endif
}
)";

}  // namespace tinwing::gl
