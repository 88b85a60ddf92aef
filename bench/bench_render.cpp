// Rendering cost: a street of ~500 lit boxes with fog, sky and a text line at 1280x720, vsync off,
// drawn by the engine's renderer (a whole engine frame per iteration), and the same boxes, sky and
// fog drawn by a bare loop of raw GL calls in the same context. The ratio of the two medians is
// the renderer's overhead. The same comparison on the city (S3_CityToy flown by the autopilot):
// the bare frame draws the meshes the renderer would draw, grouped by mesh. Runs offscreen
// (SDL_VIDEODRIVER=offscreen, Mesa llvmpipe) unless SDL_VIDEODRIVER is set (e.g. x11 under
// xvfb-run). Writes a screenshot of the street to TINWING_BENCH_SCREENSHOT (default
// bench_render.png in the working directory).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/backends/gl/gl_renderer.h"
#include "engine/engine.h"
#include "engine/install.h"
#include "engine/ui/ui_draw_sink.h"
#include "harness/harness.h"
#include "platform/render.h"

namespace tinwing {
namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kFrames = 300;
constexpr int kBoxesPerSide = 250;

struct Box {
  Vec3 position, scale;
  Color color;
};

std::vector<Box> Street() {
  const Color palette[] = {{0.80f, 0.55f, 0.45f, 1},
                           {0.55f, 0.60f, 0.70f, 1},
                           {0.85f, 0.80f, 0.60f, 1},
                           {0.45f, 0.50f, 0.45f, 1}};
  std::vector<Box> boxes;
  uint32_t r = 12345;
  const auto next = [&r] {
    r = r * 1664525u + 1013904223u;
    return static_cast<float>(r >> 8) / static_cast<float>(1u << 24);
  };
  for (int i = 0; i < kBoxesPerSide; ++i)
    for (float side : {-1.0f, 1.0f}) {
      const float w = 4 + 3 * next(), h = 5 + 20 * next(), d = 3 + 2 * next();
      boxes.push_back({{side * (9 + w * 0.5f), h * 0.5f, i * 6.0f},
                       {w, h, d},
                       palette[static_cast<int>(next() * 4) % 4]});
    }
  return boxes;
}

std::string SceneJson(const std::vector<Box>& boxes) {
  std::string s = R"({"objects": [
    {"name": "Cam", "position": [0, 7, -15], "rotation": [12, 0, 0], "components": [
      {"type": "Camera", "fields": {"fieldOfView": 60, "nearClip": 0.3, "farClip": 400}}]},
    {"name": "Sun", "rotation": [50, 30, 0], "components": [{"type": "Light", "fields": {"intensity": 0.9}}]},
    {"name": "Air", "components": [{"type": "Atmosphere", "fields": {"fogStart": 40, "fogEnd": 300}}]},
    {"name": "Ground", "position": [0, -0.5, 700], "scale": [60, 1, 1500], "components": [
      {"type": "MeshRenderer", "fields": {"primitive": "Cube", "material": {"_Color": [0.3, 0.32, 0.3, 1]}}}]})";
  for (const Box& b : boxes) {
    char buf[320];
    std::snprintf(
        buf, sizeof buf,
        R"(, {"name": "B", "position": [%g, %g, %g], "scale": [%g, %g, %g], "components": [)"
        R"({"type": "MeshRenderer", "fields": {"material": {"_Color": [%g, %g, %g, 1]}}}]})",
        b.position.x, b.position.y, b.position.z, b.scale.x, b.scale.y, b.scale.z, b.color.r,
        b.color.g, b.color.b);
    s += buf;
  }
  return s + "]}";
}

class Label : public EngineSubsystem {
 public:
  explicit Label(World& w) : world_(w) {}
  void Render(float) override {
    if (auto* sink = world_.Subsystem<UiDrawSink>()) {
      UiDrawCommand c;
      c.kind = UiDrawCommand::Kind::Text;
      c.text.rect = {24, 20, 800, 60};
      c.text.text = "Distance 1234 m   Coins 56";
      c.text.fontSize = 40;
      c.text.color = Color::White();
      sink->list.commands.push_back(c);
    }
  }

 private:
  World& world_;
};

double NowMs() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The engine's and the bare loop's median frame times, and their ratio (the figure with a goal).
void ReportAgainstBare(benchmark::State& state, const std::vector<double>& engineMs,
                       const std::vector<double>& bareMs) {
  const double e = Median(engineMs), b = Median(bareMs);
  state.counters["engine_frame_ms"] = e;
  state.counters["engine_fps"] = 1000.0 / e;
  state.counters["bare_frame_ms"] = b;
  state.counters["ratio"] = e / b;
}

bool OpenWindow(Harness& h, std::string& error) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);  // keeps a driver chosen by the caller
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  WindowOptions o;
  o.width = kWidth;
  o.height = kHeight;
  o.vsync = false;
  return InstallWindow(h.engine(), o, error);
}

// --- The bare loop: the same boxes, ground, sky and fog, hand-written GL ---

const char* kBareVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 4) in vec4 m0;
layout(location = 5) in vec4 m1;
layout(location = 6) in vec4 m2;
layout(location = 7) in vec4 m3;
layout(location = 8) in vec4 iColor;
uniform mat4 uViewProj;
out vec3 vN; out vec3 vW; out vec4 vC;
void main() {
  mat4 m = mat4(m0, m1, m2, m3);
  vec4 w = m * vec4(aPos, 1.0);
  vec3 s2 = vec3(dot(m[0].xyz, m[0].xyz), dot(m[1].xyz, m[1].xyz), dot(m[2].xyz, m[2].xyz));
  vN = mat3(m) * (aNormal / s2); vW = w.xyz; vC = iColor;
  gl_Position = uViewProj * w;
})";
const char* kBareFs = R"(#version 330 core
in vec3 vN; in vec3 vW; in vec4 vC;
out vec4 o;
uniform vec3 uLight; uniform vec3 uCam;
void main() {
  vec3 c = vC.rgb * (vec3(0.35, 0.37, 0.42) + 0.9 * max(dot(normalize(vN), -uLight), 0.0));
  float f = clamp((distance(vW, uCam) - 40.0) / 260.0, 0.0, 1.0);
  o = vec4(mix(c, vec3(0.72, 0.80, 0.90), f), 1.0);
})";
// One triangle over the screen on the far plane. Drawn after the opaque meshes with the depth
// test (as the renderer draws it), it shades only the pixels nothing covers; drawn first with the
// test off, it writes no depth.
const char* kSkyVs = R"(#version 330 core
out float vY;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vY = p.y; gl_Position = vec4(p, 1.0, 1.0);
})";
const char* kSkyFs = R"(#version 330 core
in float vY; out vec4 o;
void main() { o = vec4(mix(vec3(0.72, 0.80, 0.90), vec3(0.30, 0.50, 0.85), sqrt(clamp(vY * 0.5 + 0.2, 0.0, 1.0))), 1.0); })";

GLuint Link(const char* vs, const char* fs) {
  GLuint p = glCreateProgram();
  for (auto [kind, src] : {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, fs}}) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    glAttachShader(p, s);
    glDeleteShader(s);
  }
  glLinkProgram(p);
  return p;
}

// The bare loop's GL objects: the street's boxes (and the ground as one flat box) in one static
// instanced draw, with the same lit-and-fogged shading and sky.
class BareLoop {
 public:
  BareLoop() {
    boxes_ = Street();
    // The ground, as in the scene.
    boxes_.push_back({{0, -0.5f, 700}, {60, 1, 1500}, {0.3f, 0.32f, 0.3f, 1}});
    prog_ = Link(kBareVs, kBareFs);
    sky_ = Link(kSkyVs, kSkyFs);
    cube_ = PrimitiveMeshData(PrimitiveMesh::Cube);
    std::vector<float> verts;
    for (std::size_t i = 0; i < cube_->positions.size(); ++i) {
      const Vec3 p = cube_->positions[i], n = cube_->normals[i];
      verts.insert(verts.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
    }
    for (const Box& b : boxes_) {
      const Mat4 m = TRS(b.position, Quat::Identity(), b.scale);
      inst_.insert(inst_.end(), &m.m[0][0], &m.m[0][0] + 16);
      inst_.insert(inst_.end(), {b.color.r, b.color.g, b.color.b, 1});
    }
    glGenVertexArrays(1, &vao_);
    glGenVertexArrays(1, &emptyVao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * 4), verts.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(12));
    glGenBuffers(1, &ibo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(cube_->indices.size() * 4),
                 cube_->indices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &ivbo_);
    glBindBuffer(GL_ARRAY_BUFFER, ivbo_);
    for (GLuint a = 0; a < 5; ++a) {
      glEnableVertexAttribArray(4 + a);
      glVertexAttribPointer(4 + a, 4, GL_FLOAT, GL_FALSE, 80,
                            reinterpret_cast<void*>(static_cast<std::size_t>(a) * 16));
      glVertexAttribDivisor(4 + a, 1);
    }
    glBindVertexArray(0);
    const Mat4 camWorld = TRS({0, 7, -15}, FromEuler({12, 0, 0}), Vec3::One());
    viewProj_ =
        Perspective(60, static_cast<float>(kWidth) / kHeight, 0.3f, 400) * Inverse(camWorld);
    light_ = Normalize(FromEuler({50, 30, 0}) * Vec3::Forward());
  }
  ~BareLoop() {
    GLuint bufs[] = {vbo_, ibo_, ivbo_};
    glDeleteBuffers(3, bufs);
    GLuint vaos[] = {vao_, emptyVao_};
    glDeleteVertexArrays(2, vaos);
    glDeleteProgram(prog_);
    glDeleteProgram(sky_);
  }
  void Frame() {
    glViewport(0, 0, kWidth, kHeight);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glUseProgram(sky_);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glUseProgram(prog_);
    glUniformMatrix4fv(glGetUniformLocation(prog_, "uViewProj"), 1, GL_FALSE, &viewProj_.m[0][0]);
    glUniform3f(glGetUniformLocation(prog_, "uLight"), light_.x, light_.y, light_.z);
    glUniform3f(glGetUniformLocation(prog_, "uCam"), 0, 7, -15);
    glBindVertexArray(vao_);
    // The renderer re-sends its instances every frame; so does this loop.
    glBindBuffer(GL_ARRAY_BUFFER, ivbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(inst_.size() * 4), inst_.data(),
                 GL_STREAM_DRAW);
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(cube_->indices.size()),
                            GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(boxes_.size()));
    glBindVertexArray(0);
    SDL_GL_SwapWindow(SDL_GL_GetCurrentWindow());
  }

 private:
  std::vector<Box> boxes_;
  std::vector<float> inst_;
  std::shared_ptr<Mesh> cube_;
  GLuint prog_ = 0, sky_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0, ivbo_ = 0, emptyVao_ = 0;
  Mat4 viewProj_;
  Vec3 light_;
};

// Engine frames and bare frames alternate, so that both see the same machine load (other work on
// a shared machine moves single figures a lot; the ratio much less).
void BM_RendererVsBareGl(benchmark::State& state) {
  Harness h;
  std::string error;
  h.engine().AddSubsystem(std::make_unique<Label>(h.world()));  // the street's one line of text
  if (!OpenWindow(h, error) || !h.LoadSceneText(SceneJson(Street()))) {
    state.SkipWithError((error + h.lastError()).c_str());
    return;
  }
  auto* renderer = h.engine().FindSubsystem<GlRenderer>();
  BareLoop bare;
  h.Step(10);  // uploads, shader variants, glyph atlas
  bare.Frame();
  glFinish();
  std::vector<double> engineMs, bareMs, cpuMs, stepMs;
  for (auto _ : state) {
    double t0 = NowMs();
    h.Step(1);
    stepMs.push_back(NowMs() - t0);
    glFinish();  // count the rasterising, not only the submitting
    engineMs.push_back(NowMs() - t0);
    cpuMs.push_back(renderer->lastStats().cpuMs);
    t0 = NowMs();
    bare.Frame();
    glFinish();
    bareMs.push_back(NowMs() - t0);
  }
  ReportAgainstBare(state, engineMs, bareMs);
  state.counters["render_cpu_ms"] = Median(cpuMs);
  state.counters["engine_cpu_ms"] = Median(stepMs);  // the whole engine frame up to the swap
  state.counters["draws"] = renderer->lastStats().drawCalls;
  state.counters["instances"] = renderer->lastStats().instances;
  state.counters["frames_drawn"] = renderer->framesRendered();
  const char* shot = std::getenv("TINWING_BENCH_SCREENSHOT");
  if (!SaveScreenshot(h.engine(), shot ? shot : "bench_render.png", error))
    state.SkipWithError(error.c_str());
}
BENCHMARK(BM_RendererVsBareGl)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

// --- The city: the engine's frame of S3_CityToy against a bare frame of the same picture ---

const char* kBareUiVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv; out vec4 vColor;
void main() {
  vUv = aUv; vColor = aColor;
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
})";
const char* kBareUiFs = R"(#version 330 core
in vec2 vUv; in vec4 vColor; out vec4 o;
uniform sampler2D uTexture; uniform float uTextured;
void main() { o = uTextured > 0.5 ? vColor * texture(uTexture, vUv) : vColor; })";

// The HUD over the city as the renderer last drew it: its vertices and draw calls copied once,
// then drawn each frame with the same textures and blending. A bare program drawing this picture
// would draw the HUD too; leaving it out would count its rasterising as the engine's overhead.
class BareHud {
 public:
  explicit BareHud(const GlRenderer& renderer)
      : vertices_(renderer.lastUiVertices()), batches_(renderer.lastUiBatches()) {
    prog_ = Link(kBareUiVs, kBareUiFs);
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    using V = GlRenderer::SpriteVertex;
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(V),
                          reinterpret_cast<void*>(offsetof(V, position)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(V),
                          reinterpret_cast<void*>(offsetof(V, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(V),
                          reinterpret_cast<void*>(offsetof(V, color)));
    glBindVertexArray(0);
  }
  ~BareHud() {
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteProgram(prog_);
  }
  int drawCalls() const { return static_cast<int>(batches_.size()); }
  void Frame() {
    if (vertices_.empty()) return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(prog_);
    glUniform2f(glGetUniformLocation(prog_, "uScreen"), kWidth, kHeight);
    glUniform1i(glGetUniformLocation(prog_, "uTexture"), 0);
    glBindVertexArray(vao_);
    // The renderer re-sends its UI vertices every frame; so does this frame.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(vertices_.size() * sizeof(GlRenderer::SpriteVertex)),
                 vertices_.data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    const GLint textured = glGetUniformLocation(prog_, "uTextured");
    for (const GlRenderer::UiBatch& b : batches_) {
      glUniform1f(textured, b.textured ? 1.0f : 0.0f);
      glBindTexture(GL_TEXTURE_2D, b.texture);
      glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
    }
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glBindVertexArray(0);
  }

 private:
  std::vector<GlRenderer::SpriteVertex> vertices_;
  std::vector<GlRenderer::UiBatch> batches_;
  GLuint prog_ = 0, vao_ = 0, vbo_ = 0;
};

// The opaque and see-through meshes of the city as the renderer would draw them on one frame
// (inside the view and nearer than the fog's end), grouped by mesh, each group one instanced
// draw with the bare shader, and the HUD over them. Built once from a snapshot of the world: the
// bare frame pays for no scene walk, only for re-sending its instances and rasterising.
class BareCity {
 public:
  BareCity(World& world, const GlRenderer& renderer) : hud_(renderer) {
    prog_ = Link(kBareVs, kBareCityFs);
    sky_ = Link(kSkyVs, kSkyFs);
    glGenVertexArrays(1, &emptyVao_);
    Camera* cam = Camera::Active(world);
    const Mat4 camWorld =
        TRS(cam->transform().position(), cam->transform().rotation(), Vec3::One());
    viewProj_ = cam->ProjectionMatrix(static_cast<float>(kWidth) / kHeight) * Inverse(camWorld);
    camPos_ = cam->transform().position();
    if (Atmosphere* a = Atmosphere::Active(world)) {
      fogStart_ = a->fogStart;
      fogEnd_ = a->fogEnd;
    }
    if (Light* l = Light::Active(world)) light_ = Normalize(l->transform().forward());
    for (Component* c : world.FindComponentsOf(ComponentTypeOf<MeshRenderer>())) {
      if (c->destroyed() || !c->activeAndEnabled()) continue;
      auto* r = static_cast<MeshRenderer*>(c);
      std::shared_ptr<Mesh> mesh = r->model ? r->model : PrimitiveMeshData(r->primitive);
      if (!mesh) continue;
      const Mat4 m = r->transform().localToWorld();
      const Vec3 centre = TransformPoint(m, (mesh->boundsMin + mesh->boundsMax) * 0.5f);
      float scale = 0;
      for (int k = 0; k < 3; ++k)
        scale = std::max(scale, Vec3(m.m[k][0], m.m[k][1], m.m[k][2]).Length());
      const float radius = (mesh->boundsMax - mesh->boundsMin).Length() * 0.5f * scale;
      if ((centre - camPos_).Length() - radius > fogEnd_ || !InView(centre, radius)) continue;
      Group& g = GroupFor(mesh);
      g.inst.insert(g.inst.end(), &m.m[0][0], &m.m[0][0] + 16);
      const Color col = r->sharedMaterial().color;
      g.inst.insert(g.inst.end(), {col.r, col.g, col.b, 1});
    }
  }
  ~BareCity() {
    for (Group& g : groups_) {
      GLuint bufs[] = {g.vbo, g.ibo, g.ivbo};
      glDeleteBuffers(3, bufs);
      glDeleteVertexArrays(1, &g.vao);
    }
    glDeleteVertexArrays(1, &emptyVao_);
    glDeleteProgram(prog_);
    glDeleteProgram(sky_);
  }
  int instances() const {
    int n = 0;
    for (const Group& g : groups_) n += static_cast<int>(g.inst.size() / 20);
    return n;
  }
  int triangles() const {
    int n = 0;
    for (const Group& g : groups_) n += g.indexCount / 3 * static_cast<int>(g.inst.size() / 20);
    return n;
  }
  void Frame(bool withHud = true) {
    glViewport(0, 0, kWidth, kHeight);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glUseProgram(prog_);
    glUniformMatrix4fv(glGetUniformLocation(prog_, "uViewProj"), 1, GL_FALSE, &viewProj_.m[0][0]);
    glUniform3f(glGetUniformLocation(prog_, "uLight"), light_.x, light_.y, light_.z);
    glUniform3f(glGetUniformLocation(prog_, "uCam"), camPos_.x, camPos_.y, camPos_.z);
    glUniform2f(glGetUniformLocation(prog_, "uFog"), fogStart_,
                1.0f / std::max(fogEnd_ - fogStart_, 1e-4f));
    for (const Group& g : groups_) {
      if (g.inst.empty()) continue;
      glBindVertexArray(g.vao);
      glBindBuffer(GL_ARRAY_BUFFER, g.ivbo);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.inst.size() * 4), g.inst.data(),
                   GL_STREAM_DRAW);
      glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr,
                              static_cast<GLsizei>(g.inst.size() / 20));
    }
    // The sky last, behind everything, as the renderer draws it.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glUseProgram(sky_);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    if (withHud) hud_.Frame();
    SDL_GL_SwapWindow(SDL_GL_GetCurrentWindow());
  }
  int hudDrawCalls() const { return hud_.drawCalls(); }

 private:
  struct Group {
    const Mesh* mesh = nullptr;
    GLuint vao = 0, vbo = 0, ibo = 0, ivbo = 0;
    GLsizei indexCount = 0;
    std::vector<float> inst;
  };
  static constexpr const char* kBareCityFs = R"(#version 330 core
in vec3 vN; in vec3 vW; in vec4 vC;
out vec4 o;
uniform vec3 uLight; uniform vec3 uCam; uniform vec2 uFog;
void main() {
  vec3 c = vC.rgb * (vec3(0.45, 0.47, 0.55) + max(dot(normalize(vN), -uLight), 0.0));
  float f = clamp((distance(vW, uCam) - uFog.x) * uFog.y, 0.0, 1.0);
  o = vec4(mix(c, vec3(0.80, 0.88, 0.98), f), 1.0);
})";

  bool InView(Vec3 c, float radius) const {
    const auto row = [&](int r) {
      return Vec4{viewProj_.m[0][r], viewProj_.m[1][r], viewProj_.m[2][r], viewProj_.m[3][r]};
    };
    const Vec4 r3 = row(3);
    for (int axis = 0; axis < 3; ++axis)
      for (float sign : {1.0f, -1.0f}) {
        const Vec4 ra = row(axis);
        const Vec4 p{r3.x + sign * ra.x, r3.y + sign * ra.y, r3.z + sign * ra.z,
                     r3.w + sign * ra.w};
        const float len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        if ((p.x * c.x + p.y * c.y + p.z * c.z + p.w) / len < -radius) return false;
      }
    return true;
  }
  Group& GroupFor(const std::shared_ptr<Mesh>& mesh) {
    for (Group& g : groups_)
      if (g.mesh == mesh.get()) return g;
    Group& g = groups_.emplace_back();
    g.mesh = mesh.get();
    meshes_.push_back(mesh);
    std::vector<float> verts;
    for (std::size_t i = 0; i < mesh->positions.size(); ++i) {
      const Vec3 p = mesh->positions[i], n = mesh->normals[i];
      verts.insert(verts.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
    }
    g.indexCount = static_cast<GLsizei>(mesh->indices.size());
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * 4), verts.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(12));
    glGenBuffers(1, &g.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices.size() * 4),
                 mesh->indices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &g.ivbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.ivbo);
    for (GLuint a = 0; a < 5; ++a) {
      glEnableVertexAttribArray(4 + a);
      glVertexAttribPointer(4 + a, 4, GL_FLOAT, GL_FALSE, 80,
                            reinterpret_cast<void*>(static_cast<std::size_t>(a) * 16));
      glVertexAttribDivisor(4 + a, 1);
    }
    glBindVertexArray(0);
    return g;
  }

  std::vector<Group> groups_;
  std::vector<std::shared_ptr<Mesh>> meshes_;  // kept alive while their buffers are
  BareHud hud_;
  GLuint prog_ = 0, sky_ = 0, emptyVao_ = 0;
  Mat4 viewProj_;
  Vec3 camPos_, light_{0, -1, 0};
  float fogStart_ = 0, fogEnd_ = 1e9f;
};

// The city flown by the autopilot (seed 7): engine frames, bare frames of the same picture, and
// bare frames of the meshes alone (no HUD) alternating. The bare frames are rebuilt from the world
// every 60 frames so that they follow the flight.
void BM_CityVsBareGl(benchmark::State& state) {
  HarnessOptions options;
  options.seed = 7;
  options.autopilot = true;
  Harness h(options);
  std::string error;
  if (!OpenWindow(h, error) || !h.LoadScene("S3_CityToy")) {
    state.SkipWithError((error + h.lastError()).c_str());
    return;
  }
  auto* renderer = h.engine().FindSubsystem<GlRenderer>();
  h.Step(60);  // the player in the air, uploads and shader variants done
  auto bare = std::make_unique<BareCity>(h.world(), *renderer);
  glFinish();
  std::vector<double> engineMs, bareMs, meshesMs, stepMs, cpuMs, bareCpuMs;
  int frame = 0;
  for (auto _ : state) {
    if (++frame % 60 == 0) {
      state.PauseTiming();
      bare = std::make_unique<BareCity>(h.world(), *renderer);
      state.ResumeTiming();
    }
    double t0 = NowMs();
    h.Step(1);
    stepMs.push_back(NowMs() - t0);
    glFinish();
    engineMs.push_back(NowMs() - t0);
    cpuMs.push_back(renderer->lastStats().cpuMs);
    t0 = NowMs();
    bare->Frame();
    bareCpuMs.push_back(NowMs() - t0);
    glFinish();
    bareMs.push_back(NowMs() - t0);
    t0 = NowMs();
    bare->Frame(false);
    glFinish();
    meshesMs.push_back(NowMs() - t0);
  }
  ReportAgainstBare(state, engineMs, bareMs);
  // Against the meshes and sky alone: the HUD's rasterising then counts as the engine's.
  state.counters["bare_meshes_frame_ms"] = Median(meshesMs);
  state.counters["ratio_meshes_only"] = Median(engineMs) / Median(meshesMs);
  // Where the engine frame's time goes: the whole step up to the swap on the CPU, the renderer's
  // share of it, and the bare frame's submitting up to its swap.
  state.counters["engine_cpu_ms"] = Median(stepMs);
  state.counters["render_cpu_ms"] = Median(cpuMs);
  state.counters["bare_cpu_ms"] = Median(bareCpuMs);
  state.counters["draws"] = renderer->lastStats().drawCalls;
  state.counters["bare_hud_draws"] = bare->hudDrawCalls();
  state.counters["instances"] = renderer->lastStats().instances;
  state.counters["triangles"] = renderer->lastStats().triangles;
  state.counters["bare_instances"] = bare->instances();
  state.counters["bare_triangles"] = bare->triangles();
}
BENCHMARK(BM_CityVsBareGl)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tinwing

BENCHMARK_MAIN();
