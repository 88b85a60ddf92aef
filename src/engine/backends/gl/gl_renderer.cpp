// Frame orchestration of the GL renderer: set-up, the per-frame sequence, video frames, the
// frame-time overlay and read-back for screenshots. The 3D pass is in gl_scene.cpp, the UI pass in
// gl_ui.cpp.
#include "engine/backends/gl/gl_renderer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "engine/engine.h"
#include "engine/start/start_trace.h"
#include "engine/ui/ui_draw_sink.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/render.h"
#include "platform/video.h"
#include "platform/world.h"

namespace tinwing {

namespace {

double NowMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void GlRenderer::RecentTimes::Add(float ms) {
  values_[next_] = ms;
  next_ = (next_ + 1) % values_.size();
  count_ = std::min(count_ + 1, values_.size());
}

float GlRenderer::RecentTimes::Median() const {
  if (count_ == 0) return 0;
  std::array<float, 120> sorted = values_;
  const auto end = sorted.begin() + static_cast<std::ptrdiff_t>(count_);
  const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(count_ / 2);
  std::nth_element(sorted.begin(), middle, end);
  return *middle;
}

GlRenderer::GlRenderer(Engine& engine, std::shared_ptr<SdlWindow> window)
    : engine_(engine), window_(std::move(window)) {}

GlRenderer::~GlRenderer() {
  // GL objects go while the context (kept alive by window_) is still current.
  if (previousFrame_ != nullptr) glDeleteSync(previousFrame_);
  text_.reset();
  resources_.reset();
  GLuint buffers[] = {instanceBuffer_, spriteBuffer_, uiBuffer_};
  glDeleteBuffers(3, buffers);
  GLuint arrays[] = {spriteVao_, uiVao_, emptyVao_};
  glDeleteVertexArrays(3, arrays);
}

bool GlRenderer::Init(std::string& error) {
  const int version = epoxy_gl_version();
  if (version < 30) {
    error = "the OpenGL driver offers version " + std::to_string(version / 10) + "." +
            std::to_string(version % 10) +
            ", 3.3 (or ES 3.0) is needed. Run with --headless to play without a display";
    return false;
  }
  const char* ver = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const char* ren = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  LogInfo(std::string("OpenGL ") + (ver ? ver : "?") + " on " + (ren ? ren : "?"));
  const bool es = window_->gles();
  // The fullest variants are built now, so that a driver that rejects the shaders fails here with
  // its message instead of drawing nothing later.
  const int fullMesh = gl::kTextured | gl::kLit | gl::kFog | gl::kTwoSided | gl::kEmissive;
  const int fullSprite = gl::kTextured | gl::kFog | gl::kAdditive | gl::kRound;
  meshPrograms_[fullMesh] = std::make_unique<gl::Program>();
  spritePrograms_[fullSprite] = std::make_unique<gl::Program>();
  if (!meshPrograms_[fullMesh]->Build(gl::kMeshVertex, gl::kMeshFragment, es, error,
                                      gl::VariantDefines(fullMesh)) ||
      !spritePrograms_[fullSprite]->Build(gl::kSpriteVertex, gl::kSpriteFragment, es, error,
                                          gl::VariantDefines(fullSprite)) ||
      !skyProgram_.Build(gl::kSkyVertex, gl::kSkyFragment, es, error) ||
      !uiPrograms_[0].Build(gl::kUiVertex, gl::kUiFragment, es, error) ||
      !uiPrograms_[1].Build(gl::kUiVertex, gl::kUiFragment, es, error, "#define TEXTURED\n")) {
    error = "cannot build the renderer's shaders: " + error;
    return false;
  }
  StartTraceMark("shader programs built");
  for (std::size_t i = 0; i < primitives_.size(); ++i)
    primitives_[i] = PrimitiveMeshData(static_cast<PrimitiveMesh>(i));
  glGenBuffers(1, &instanceBuffer_);
  resources_ = std::make_unique<gl::GpuResources>(instanceBuffer_);

  // Sprites (particles, lines) and UI share one vertex layout: position, uv, colour.
  const auto makeSpriteVao = [](GLuint& vao, GLuint& buffer) {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &buffer);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const GLsizei stride = sizeof(SpriteVertex);
    glEnableVertexAttribArray(gl::kAttrPosition);
    glVertexAttribPointer(gl::kAttrPosition, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(SpriteVertex, position)));
    glEnableVertexAttribArray(gl::kAttrUv);
    glVertexAttribPointer(gl::kAttrUv, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(SpriteVertex, uv)));
    glEnableVertexAttribArray(gl::kAttrColor);
    glVertexAttribPointer(gl::kAttrColor, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(SpriteVertex, color)));
    glBindVertexArray(0);
  };
  makeSpriteVao(spriteVao_, spriteBuffer_);
  makeSpriteVao(uiVao_, uiBuffer_);
  glGenVertexArrays(1, &emptyVao_);

  uiPrograms_[1].Use();
  glUniform1i(uiPrograms_[1].Uniform("uTexture"), 0);
  glUseProgram(0);

  text_ = std::make_unique<gl::TextAtlas>();
  StartTraceMark("text atlas built");
  if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
    error = "OpenGL error during renderer set-up: " + std::to_string(e);
    return false;
  }
  return true;
}

void GlRenderer::SceneLoaded() { resources_->PurgeUnused(); }

void GlRenderer::Render(float alpha) {
  World& world = engine_.world();
  if (world.input().GetKeyDown(Key::F3)) overlay_ = !overlay_;
  const double start = NowMs();
  if (lastFrameStart_ > 0) {
    frameMs_.Add(static_cast<float>(start - lastFrameStart_));
  }
  lastFrameStart_ = start;
  if (window_->minimized()) {
    // Nothing is visible; do not spin the CPU or the driver either.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return;
  }
  DrawFrame(alpha);
  if (captureRequested_) {
    captureRequested_ = false;
    std::string error;
    if (!ReadBack(captured_, capturedWidth_, capturedHeight_, error)) {
      LogWarning("screenshot: " + error);
      captured_.clear();
    }
  }
  stats_.cpuMs = NowMs() - start;
  cpuMs_.Add(static_cast<float>(stats_.cpuMs));
  window_->Swap();
  ThrottleFrames();
  ++framesRendered_;
}

void GlRenderer::ThrottleFrames() {
  // A driver may queue frames it has not drawn yet without bound: Mesa's software rasteriser
  // behind the offscreen (EGL) driver does, when the machine is busy and the process submits
  // faster than the rasteriser threads run, and every queued frame holds its binned geometry
  // (gigabytes within a few thousand frames). Waiting for the previous frame before going on
  // keeps one frame in flight: the CPU still prepares a frame while the last one is drawn.
  if (previousFrame_ != nullptr) {
    glClientWaitSync(previousFrame_, GL_SYNC_FLUSH_COMMANDS_BIT, kFrameWaitNs);
    glDeleteSync(previousFrame_);
  }
  previousFrame_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

void GlRenderer::DrawFrame(float alpha) {
  lastAlpha_ = alpha;
  stats_ = FrameStats{};
  World& world = engine_.world();
  Screen& screen = world.screen();
  if (screen.width() != window_->drawableWidth() || screen.height() != window_->drawableHeight())
    screen.SetSize(window_->drawableWidth(), window_->drawableHeight(), window_->dpi());

  glViewport(0, 0, window_->drawableWidth(), window_->drawableHeight());
  DrawScene(alpha);
  DrawVideo();
  if (UiDrawSink* sink = world.Subsystem<UiDrawSink>()) DrawUi(sink->list);
  if (overlay_) DrawOverlay();
}

void GlRenderer::DrawVideo() {
  World& world = engine_.world();
  const float sw = static_cast<float>(window_->drawableWidth()),
              sh = static_cast<float>(window_->drawableHeight());
  UiDrawList& list = videoList_;
  list.Clear();
  videoFrames_.clear();
  for (Component* c : world.FindComponentsOf(ComponentTypeOf<VideoPlayer>())) {
    if (!c->activeAndEnabled() || c->destroyed()) continue;
    auto* player = static_cast<VideoPlayer*>(c);
    std::shared_ptr<Texture> frame = player->texture();
    if (frame == nullptr || frame->width <= 0 || frame->height <= 0) continue;
    const float a = Clamp01(player->targetCameraAlpha);
    if (a <= 0) continue;
    // Fit the whole frame in the window, keeping its shape; the camera image shows beside it.
    const float scale = std::min(sw / frame->width, sh / frame->height);
    const float w = frame->width * scale, h = frame->height * scale;
    UiQuadCommand& quad = list.AddQuad().quad;
    quad.rect = {(sw - w) * 0.5f, (sh - h) * 0.5f, w, h};
    quad.texture = frame.get();
    quad.color = Color(1, 1, 1, a);
    videoFrames_.push_back(std::move(frame));
  }
  if (!list.commands.empty()) DrawUi(list);
  videoFrames_.clear();
}

void GlRenderer::DrawOverlay() {
  char line[160];
  const float frame = frameMs_.Median();
  std::snprintf(line, sizeof line,
                "frame %.2f ms (%.0f fps)  render cpu %.2f ms  draws %d  instances %d  tris %d",
                frame, frame > 0 ? 1000.0f / frame : 0.0f, cpuMs_.Median(), stats_.drawCalls,
                stats_.instances, stats_.triangles);
  const FrameStats keep = stats_;
  UiDrawList& list = overlayList_;
  list.Clear();
  UiQuadCommand& bg = list.AddQuad().quad;
  bg.rect = {4, 4, text_ ? text_->MeasureLine(line, 16) + 12 : 400, 26};
  bg.color = Color(0, 0, 0, 0.6f);
  UiTextCommand& t = list.AddText(line).text;
  t.rect = {10, 8, 0, 20};
  t.fontSize = 16;
  t.color = Color(1, 1, 0.6f, 1);
  DrawUi(list);
  stats_ = keep;  // the overlay is not part of the figures it shows
}

bool GlRenderer::Capture(std::vector<uint8_t>& rgba, int& width, int& height, std::string& error) {
  if (!captured_.empty()) {
    rgba = captured_;
    width = capturedWidth_;
    height = capturedHeight_;
    return true;
  }
  if (framesRendered_ == 0) {
    error = "no frame has been rendered yet";
    return false;
  }
  // The back buffer is undefined after a swap: draw the current state again.
  DrawFrame(lastAlpha_);
  return ReadBack(rgba, width, height, error);
}

bool GlRenderer::ReadBack(std::vector<uint8_t>& rgba, int& width, int& height, std::string& error) {
  width = window_->drawableWidth();
  height = window_->drawableHeight();
  std::vector<uint8_t> raw(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
    error = "reading the frame back failed (GL error " + std::to_string(e) + ")";
    return false;
  }
  // GL rows run bottom to top; PNG rows top to bottom. The frame is opaque.
  rgba.resize(raw.size());
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  for (int y = 0; y < height; ++y)
    std::copy_n(raw.data() + static_cast<std::size_t>(height - 1 - y) * row, row,
                rgba.data() + static_cast<std::size_t>(y) * row);
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return true;
}

}  // namespace tinwing
