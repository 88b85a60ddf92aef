// The GL renderer: draws the world once per frame (step 7, after the UI has built its list) into
// the SDL window and presents it.
//
// One frame: sky gradient (or the camera's clear colour), opaque meshes batched by mesh, texture
// and material flags and drawn instanced, then everything see-through (transparent and additive
// meshes, particles, lines) far to near with blending and no depth writes, all lit by the scene's
// directional light plus ambient and fogged by distance; then the video players' frames over the
// camera image, the UI draw list (UiDrawSink), and the frame-time overlay (F3).
// The world frame (x right, y up, z forward, left-handed) maps onto GL's clip space unchanged,
// so front faces are the clockwise ones on screen.
// Bodies moved by physics are drawn between their last two step poses (by the frame's alpha),
// and so is a camera that follows one, so motion stays smooth when frames and steps disagree.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/backends/gl/gl_program.h"
#include "engine/backends/gl/gl_resources.h"
#include "engine/backends/gl/gl_text.h"
#include "engine/backends/sdl/sdl_window.h"
#include "engine/subsystem.h"
#include "engine/ui/ui_draw_list.h"
#include "platform/math.h"
#include "platform/render.h"

namespace tinwing {

class Engine;
class World;
class Camera;
class SceneObject;

class GlRenderer : public EngineSubsystem {
 public:
  GlRenderer(Engine& engine, std::shared_ptr<SdlWindow> window);
  ~GlRenderer() override;

  // Builds shaders and buffers; false with the driver's message.
  bool Init(std::string& error);

  void Render(float alpha) override;
  void SceneLoaded() override;

  // Draws the current world again (as the last frame showed it) into the back buffer and reads
  // it back as RGBA rows top to bottom, without presenting. False before the first frame.
  bool Capture(std::vector<uint8_t>& rgba, int& width, int& height, std::string& error);
  // The next rendered frame is read back before it is shown, and Capture returns it.
  void RequestCapture() { captureRequested_ = true; }

  struct FrameStats {
    double cpuMs = 0;  // time spent in Render on the CPU, submitting included
    int drawCalls = 0;
    int instances = 0;  // mesh instances drawn
    int triangles = 0;
    int programsBuilt = 0;  // shader variants built for this frame (their first use)
  };
  const FrameStats& lastStats() const { return stats_; }
  bool overlayVisible() const { return overlay_; }
  void SetOverlayVisible(bool v) { overlay_ = v; }
  int framesRendered() const { return framesRendered_; }

  // The last UI list drawn (the frame's UI, or the frame-time overlay when it shows): its
  // vertices and its draw calls in order, so that a comparison can draw the same picture without
  // the engine.
  struct SpriteVertex {
    float position[3];  // window pixels for the UI pass, world space for sprites
    float uv[2];
    float color[4];
  };
  struct UiBatch {
    GLuint texture;
    bool textured;  // false: the plain program, no texture fetch
    std::size_t first, count;
  };
  const std::vector<SpriteVertex>& lastUiVertices() const { return uiVertices_; }
  const std::vector<UiBatch>& lastUiBatches() const { return uiBatches_; }

 private:
  struct View;
  struct BatchKey {
    const gl::GpuMesh* mesh = nullptr;
    GLuint texture = 0;
    float uv[4] = {1, 1, 0, 0};
    int lit = 1;
    int mode = 0;
    int emissive = 0;  // the instance glows (see-through meshes take the glowing variant then)
    // Drawn in one call, emission or not (the emission is part of each instance; opaque calls
    // always take the glowing variant).
    bool SameDrawAs(const BatchKey& o) const;
    bool operator<(const BatchKey& o) const;
  };
  struct MeshInstance {
    BatchKey key;
    gl::GpuResources::Instance data;
  };
  // Something drawn in the see-through pass.
  struct BlendItem {
    float depth = 0;  // view distance, larger first
    bool isMesh = false;
    BatchKey key;           // meshes
    std::size_t first = 0;  // meshes: first instance; sprites: first vertex
    std::size_t count = 0;
    GLuint texture = 0;        // sprites
    int mode = 1;              // MaterialMode
    bool round = false;        // soft round particles
    std::size_t sequence = 0;  // place in the collected list: the order of equal depths
  };
  struct BodyCorrection {
    const SceneObject* object;
    Mat4 matrix;
  };

  void DrawFrame(float alpha);
  // Waits until the frame before the one just presented has been drawn (see the .cpp).
  void ThrottleFrames();
  void DrawScene(float alpha);
  void CollectScene(const View& view);
  void DrawSky(const View& view);
  void DrawOpaque(const View& view);
  void DrawBlended(const View& view);
  void DrawVideo();
  void DrawUi(const UiDrawList& list);
  void DrawOverlay();
  // Interpolation: for each moving body's object, the matrix that takes its placement to where
  // it is drawn this frame.
  void PrepareCorrections();
  bool Correction(const SceneObject& object, Mat4& out) const;
  Mat4 WorldMatrix(const SceneObject& object, const Mat4& placement) const;

  Engine& engine_;
  std::shared_ptr<SdlWindow> window_;
  // Mesh and sprite programs by variant flags (gl::Variant), built on first use.
  const gl::Program* UseVariant(bool mesh, int flags, const View& view);
  std::unique_ptr<gl::Program> meshPrograms_[gl::kVariantCount], spritePrograms_[gl::kVariantCount];
  gl::Program skyProgram_;
  // The UI pass's programs: [1] samples the batch's texture, [0] draws plain quads when there is
  // no glyph atlas to lend them its white block (text disabled), without a texture fetch.
  gl::Program uiPrograms_[2];
  float uiScreen_[2] = {0, 0};  // the window size in pixels both UI programs were last given
  const gl::Program* current_ = nullptr;
  GLuint instanceBuffer_ = 0;
  GLuint spriteVao_ = 0, spriteBuffer_ = 0;
  GLuint uiVao_ = 0, uiBuffer_ = 0;
  GLuint emptyVao_ = 0;
  std::unique_ptr<gl::GpuResources> resources_;
  std::unique_ptr<gl::TextAtlas> text_;

  // Per-frame lists, kept to reuse their memory.
  std::vector<MeshInstance> opaque_;
  std::vector<gl::GpuResources::Instance> instanceData_;
  std::vector<BatchKey> instanceKeys_;
  std::vector<BlendItem> blended_;
  std::vector<MeshInstance> blendedMeshes_;
  std::vector<SpriteVertex> sprites_;
  std::vector<SpriteVertex> uiVertices_;
  std::vector<UiBatch> uiBatches_;
  std::vector<gl::GlyphQuad> glyphs_;
  std::vector<std::size_t> particleOrder_;           // one emitter's particles, far to near
  std::vector<Vec3> linePoints_;                     // one line's points in world space
  std::vector<BodyCorrection> corrections_;          // by object address, for binary search
  std::array<std::shared_ptr<Mesh>, 8> primitives_;  // by PrimitiveMesh
  const std::shared_ptr<Mesh>& Primitive(PrimitiveMesh p) const;

  GLsync previousFrame_ = nullptr;  // fence after the last presented frame
  // Longest wait for a frame to be drawn; a driver that never signals cannot hang the game.
  static constexpr GLuint64 kFrameWaitNs = 1'000'000'000;

  FrameStats stats_;
  bool overlay_ = false;
  int framesRendered_ = 0;
  float lastAlpha_ = 1;
  // Reads the frame just drawn into `rgba` (rows top to bottom, opaque).
  bool ReadBack(std::vector<uint8_t>& rgba, int& width, int& height, std::string& error);
  bool captureRequested_ = false;
  std::vector<uint8_t> captured_;  // the kept frame, empty when none
  int capturedWidth_ = 0, capturedHeight_ = 0;
  double lastFrameStart_ = 0;
  // The last 120 values of a figure, the oldest overwritten first (no allocation per frame).
  class RecentTimes {
   public:
    void Add(float ms);
    float Median() const;  // 0 when empty

   private:
    std::array<float, 120> values_{};
    std::size_t count_ = 0, next_ = 0;
  };
  RecentTimes frameMs_, cpuMs_;  // recent frames for the overlay
  // Lists of the video and overlay passes, kept to reuse their memory.
  UiDrawList videoList_, overlayList_;
  std::vector<std::shared_ptr<Texture>> videoFrames_;  // kept alive while drawn
};

}  // namespace tinwing
