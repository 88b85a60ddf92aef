#include "engine/backends/gl/gl_program.h"

#include <vector>

namespace tinwing::gl {

namespace {

GLuint Compile(GLenum kind, const char* body, bool gles, std::string& error) {
  const char* header = gles ? "#version 300 es\nprecision highp float;\nprecision mediump int;\n"
                            : "#version 330 core\n";
  const char* sources[2] = {header, body};
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 2, sources, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> log(static_cast<std::size_t>(len > 1 ? len : 1));
    glGetShaderInfoLog(s, len, nullptr, log.data());
    error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

Program::~Program() {
  if (id_) glDeleteProgram(id_);
}

bool Program::Build(const char* vertexBody, const char* fragmentBody, bool gles, std::string& error) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertexBody, gles, error);
  if (!vs) return false;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentBody, gles, error);
  if (!fs) {
    glDeleteShader(vs);
    return false;
  }
  id_ = glCreateProgram();
  glAttachShader(id_, vs);
  glAttachShader(id_, fs);
  glLinkProgram(id_);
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
    id_ = 0;
    return false;
  }
  return true;
}

// Lighting and fog shared by the mesh and sprite fragments. Fog is linear in eye distance; additive
// surfaces fade out in fog rather than turning the fog colour (they would glow through it).
#define TW_FOG_FUNCTION                                                        \
  "uniform vec4 uFogColor;\n"                                                  \
  "uniform vec3 uFog;\n" /* start, end, enabled */                             \
  "uniform int uAdditive;\n"                                                   \
  "vec4 ApplyFog(vec4 c, float dist) {\n"                                      \
  "  if (uFog.z < 0.5) return c;\n"                                            \
  "  float f = clamp((dist - uFog.x) / max(uFog.y - uFog.x, 1e-4), 0.0, 1.0);\n" \
  "  if (uAdditive != 0) return vec4(c.rgb * (1.0 - f), c.a);\n"               \
  "  return vec4(mix(c.rgb, uFogColor.rgb, f), c.a);\n"                        \
  "}\n"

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
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec3 vEmission;
out vec3 vWorld;
void main() {
  mat4 m = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 w = m * vec4(aPos, 1.0);
  // Inverse-transpose of a rotation-and-scale matrix without computing an inverse: divide by the
  // squared axis scales before rotating.
  vec3 s2 = vec3(dot(m[0].xyz, m[0].xyz), dot(m[1].xyz, m[1].xyz), dot(m[2].xyz, m[2].xyz));
  vNormal = mat3(m) * (aNormal / max(s2, vec3(1e-12)));
  vUv = aUv * uUvTransform.xy + uUvTransform.zw;
  vColor = iColor;
  vEmission = iEmission.rgb;
  vWorld = w.xyz;
  gl_Position = uViewProj * w;
}
)";

const char* const kMeshFragment = "in vec3 vNormal;\n"
                                  "in vec2 vUv;\n"
                                  "in vec4 vColor;\n"
                                  "in vec3 vEmission;\n"
                                  "in vec3 vWorld;\n"
                                  "out vec4 fragColor;\n"
                                  "uniform sampler2D uTexture;\n"
                                  "uniform int uHasTexture;\n"
                                  "uniform int uLit;\n"
                                  "uniform vec3 uLightDir;\n"  // direction the light travels
                                  "uniform vec3 uLightColor;\n"
                                  "uniform vec3 uAmbient;\n"
                                  "uniform vec3 uCameraPos;\n" TW_FOG_FUNCTION R"(
void main() {
  vec4 c = vColor;
  if (uHasTexture != 0) c *= texture(uTexture, vUv);
  if (uLit != 0) {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float diffuse = max(dot(n, -uLightDir), 0.0);
    c.rgb *= uAmbient + uLightColor * diffuse;
  }
  c.rgb += vEmission;
  fragColor = ApplyFog(c, distance(vWorld, uCameraPos));
}
)";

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

const char* const kSpriteFragment = "in vec2 vUv;\n"
                                    "in vec4 vColor;\n"
                                    "in vec3 vWorld;\n"
                                    "out vec4 fragColor;\n"
                                    "uniform sampler2D uTexture;\n"
                                    "uniform int uHasTexture;\n"
                                    "uniform int uRound;\n"  // soft round sprites (particles)
                                    "uniform vec3 uCameraPos;\n" TW_FOG_FUNCTION R"(
void main() {
  vec4 c = vColor;
  if (uHasTexture != 0) c *= texture(uTexture, vUv);
  if (uRound != 0) {
    float r = length(vUv * 2.0 - 1.0);
    c.a *= clamp((1.0 - r) * 3.0, 0.0, 1.0);
  }
  if (c.a <= 0.002) discard;
  fragColor = ApplyFog(c, distance(vWorld, uCameraPos));
}
)";

const char* const kSkyVertex = R"(
out vec2 vNdc;
void main() {
  // One triangle covering the screen.
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* const kSkyFragment = R"(
in vec2 vNdc;
out vec4 fragColor;
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
uniform vec4 uSkyTop;
uniform vec4 uSkyHorizon;
void main() {
  vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(far.xyz / far.w - uCameraPos);
  float t = sqrt(clamp(dir.y, 0.0, 1.0));
  fragColor = vec4(mix(uSkyHorizon.rgb, uSkyTop.rgb, t), 1.0);
}
)";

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

const char* const kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uTexture;
void main() {
  fragColor = vColor * texture(uTexture, vUv);
}
)";

}  // namespace tinwing::gl
