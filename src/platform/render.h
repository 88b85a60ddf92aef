// What the game draws: cameras, lights, the scene's fog and sky, mesh and line renderers with
// their materials, a small particle emitter, and two helpers for effects and the chase camera.
// Implemented in engine/render/; drawn by engine/backends/gl/.
// Everything here is CPU-side data and behaviour, so it works the same in headless runs; the GL
// backend reads it each frame to draw.
//
// World frame: x right, y up, z forward; left-handed. A camera looks along its own +z with +y up.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/asset.h"
#include "platform/component.h"
#include "platform/math.h"
#include "platform/ref.h"
#include "platform/reflect.h"
#include "platform/texture.h"

namespace tinwing {

// ---------------------------------------------------------------------------------------------
// Meshes

// Built-in shapes, each fitting the unit cube centred on the origin (1 unit across), except the
// plane (10 x 10 units in x/z, facing +y), the quad (1 x 1 in x/y, facing -z, towards a camera
// that looks along +z), the capsule (1 across, 2 tall) and the cylinder (1 across, 2 tall).
enum class PrimitiveMesh : int { None, Cube, Sphere, Cylinder, Capsule, Plane, Quad, Torus };
template <>
struct EnumNames<PrimitiveMesh> {
  static constexpr const char* names[] = {"None",  "Cube", "Sphere", "Cylinder", "Capsule",
                                          "Plane", "Quad", "Torus",  nullptr};
};

// A triangle mesh: a built-in primitive, or a model file (Wavefront OBJ, set in content with
// {"asset": "models/plane.obj"}). Triangles are wound so that Cross(b - a, c - a) points out of
// the surface. OBJ files are read as the usual right-handed export (y up, -z forward): z is
// mirrored into the world frame and the triangles re-wound, so a model faces +z as exported.
class Mesh : public Asset {
 public:
  static constexpr const char* kAssetType = "Mesh";
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;      // one per position
  std::vector<Vec2> uvs;          // one per position (0,0 at the top-left of the texture)
  std::vector<uint32_t> indices;  // three per triangle
  Vec3 boundsMin, boundsMax;      // axis-aligned bounds of `positions`
  uint32_t gpuHandle = 0;         // renderer-owned
  // Recomputes the bounds from the positions.
  void ComputeBounds();
  std::size_t triangleCount() const { return indices.size() / 3; }
};

// The shared mesh of a built-in primitive (built on first use, lives for the process); nullptr for
// PrimitiveMesh::None.
std::shared_ptr<Mesh> PrimitiveMeshData(PrimitiveMesh primitive);

// ---------------------------------------------------------------------------------------------
// Materials

enum class MaterialMode : int {
  Opaque,       // depth-tested and written, drawn first
  Transparent,  // alpha-blended, drawn after opaque, far to near
  Additive,     // added to what is behind (glows, sparks), drawn with the transparent ones
};
template <>
struct EnumNames<MaterialMode> {
  static constexpr const char* names[] = {"Opaque", "Transparent", "Additive", nullptr};
};

// How a surface looks. A value: copying a renderer (or a template) copies its material, so a change
// through one renderer never shows on another. The named colour properties are
//   "_Color"          base colour, multiplies the texture (default white);
//   "_TintColor"      tint of effect materials; the surface is multiplied by 2 x tint, so the
//                     default mid-grey (0.5, 0.5, 0.5, 0.5) leaves it unchanged;
//   "_EmissionColor"  added after lighting (default black), unaffected by fog's darkening.
// Final colour = texture x _Color x 2 _TintColor x lighting + _EmissionColor, alpha likewise
// without lighting and emission.
struct Material {
  static constexpr const char* kTypeName = "Material";
  Color color = Color::White();
  Color tintColor{0.5f, 0.5f, 0.5f, 0.5f};
  Color emissionColor = Color::Black();
  std::shared_ptr<Texture> texture;  // "_MainTex"; none: plain colour
  Vec2 textureScale{1, 1};           // UV repeat
  Vec2 textureOffset{0, 0};
  MaterialMode mode = MaterialMode::Opaque;
  bool lit = true;  // false: ignores lights (effects, signs)

  // Named colour properties (above). Unknown names: logged once, ignored; GetColor gives white.
  bool HasColor(std::string_view name) const;
  Color GetColor(std::string_view name) const;
  bool SetColor(std::string_view name, Color value);
  // Colour as four 0..255 channels (what some game code works in).
  void SetColor32(std::string_view name, int r, int g, int b, int a) {
    SetColor(name, Color(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f));
  }
  bool transparent() const { return mode != MaterialMode::Opaque; }
  bool operator==(const Material& o) const;

  static void Describe(TypeBuilder<Material>& b);
};

// ---------------------------------------------------------------------------------------------
// Camera, light, atmosphere

enum class CameraClear : int { Sky, SolidColor, DepthOnly };
template <>
struct EnumNames<CameraClear> {
  static constexpr const char* names[] = {"Sky", "SolidColor", "DepthOnly", nullptr};
};

// A view into the scene, from its object's placement looking along +z. The enabled camera with the
// highest `depth` draws the scene (ties: the first created). With none, the renderer clears to the
// sky and draws only the UI.
class Camera : public Component {
 public:
  static constexpr const char* kTypeName = "Camera";
  float fieldOfView = 60;  // vertical, degrees (clamped to 1..179 when drawing)
  float nearClip = 0.3f;   // units, > 0
  float farClip = 1000;    // units, > nearClip
  CameraClear clear = CameraClear::Sky;
  Color clearColor{0.19f, 0.30f, 0.47f, 1};  // used by SolidColor
  int depth = 0;

  // The camera that draws the scene now, or nullptr.
  static Camera* Active(const World& world);
  // View (world to camera) and projection (left-handed, depth -1..1) for a viewport aspect
  // (width / height).
  Mat4 ViewMatrix() const;
  Mat4 ProjectionMatrix(float aspect) const;
  // Pixel position (origin top-left, y down) of a world point in a viewport of `width` x `height`;
  // z of the result is the distance along the view axis (negative: behind the camera).
  Vec3 WorldToScreenPoint(Vec3 world, int width, int height) const;

  std::string CheckFields() const override;
  static void Describe(TypeBuilder<Camera>& b);
};

enum class LightKind : int { Directional };
template <>
struct EnumNames<LightKind> {
  static constexpr const char* names[] = {"Directional", nullptr};
};

// A light shining along its object's +z. The first enabled light lights the scene; with none, a
// soft default light from above and behind the camera is used.
class Light : public Component {
 public:
  static constexpr const char* kTypeName = "Light";
  LightKind kind = LightKind::Directional;
  Color color = Color::White();
  float intensity = 1;                         // multiplies `color`
  Color ambientColor{0.35f, 0.37f, 0.42f, 1};  // light from every side, added to the direct part

  static Light* Active(const World& world);
  static void Describe(TypeBuilder<Light>& b);
};

// The scene's fog and sky, one per scene (the first enabled one counts). Without one there is no
// fog and the sky has the default colours below.
// Fog is linear in distance from the camera: none before `fogStart`, full `fogColor` at `fogEnd`.
// The sky is a vertical gradient from `skyHorizon` at the horizon to `skyTop` straight up; below
// the horizon it stays `skyHorizon`.
class Atmosphere : public Component {
 public:
  static constexpr const char* kTypeName = "Atmosphere";
  bool fog = true;
  Color fogColor{0.72f, 0.80f, 0.90f, 1};
  float fogStart = 60;  // units from the camera
  float fogEnd = 260;   // units; > fogStart
  Color skyTop{0.30f, 0.50f, 0.85f, 1};
  Color skyHorizon{0.72f, 0.80f, 0.90f, 1};

  static Atmosphere* Active(const World& world);
  std::string CheckFields() const override;
  static void Describe(TypeBuilder<Atmosphere>& b);
};

// ---------------------------------------------------------------------------------------------
// Renderers

// Draws a mesh at its object's placement while enabled and the object is active. The mesh is a
// model file when `model` is set, else the built-in `primitive`.
class MeshRenderer : public Component {
 public:
  static constexpr const char* kTypeName = "MeshRenderer";
  PrimitiveMesh primitive = PrimitiveMesh::Cube;
  std::shared_ptr<Mesh> model;

  // The material as the content gave it (read only; a copy of a template starts with the same).
  const Material& sharedMaterial() const { return material_; }
  // This renderer's own material, to change: changes show on this renderer only.
  Material& material() {
    ++materialVersion_;
    return material_;
  }
  void SetSharedMaterial(const Material& m) {
    material_ = m;
    ++materialVersion_;
  }
  // The mesh to draw (model, else primitive), or nullptr.
  std::shared_ptr<Mesh> DrawnMesh() const;
  // Bumped by every material() call; the renderer re-reads the material when it changes.
  uint32_t materialVersion() const { return materialVersion_; }

  static void Describe(TypeBuilder<MeshRenderer>& b);

 private:
  Material material_;
  uint32_t materialVersion_ = 0;
};

// A ribbon through `points`, facing the camera, `width` units wide (start to end width). Points are
// world positions, or local to the object when `worldSpace` is false.
class LineRenderer : public Component {
 public:
  static constexpr const char* kTypeName = "LineRenderer";
  std::vector<Vec3> points;
  bool worldSpace = true;
  float startWidth = 0.1f;
  float endWidth = 0.1f;
  Color startColor = Color::White();  // multiplies the material, blended along the line
  Color endColor = Color::White();

  void SetPosition(std::size_t i, Vec3 p);  // grows `points` when needed
  std::size_t positionCount() const { return points.size(); }
  void SetPositionCount(std::size_t n) { points.resize(n); }
  // Point i in world coordinates.
  Vec3 WorldPoint(std::size_t i) const;

  const Material& sharedMaterial() const { return material_; }
  Material& material() { return material_; }
  void SetSharedMaterial(const Material& m) { material_ = m; }

  static void Describe(TypeBuilder<LineRenderer>& b);

 private:
  // Lines default to a see-through effect material.
  Material material_ = [] {
    Material m;
    m.mode = MaterialMode::Transparent;
    m.lit = false;
    return m;
  }();
};

// ---------------------------------------------------------------------------------------------
// Particles and effect helpers

// A burst of small particles (explosions, sparks, debris). Emits `burstCount` particles when it is
// enabled (and again on every re-enable), plus `rate` per second while enabled. Particles fly out
// in random directions within `spreadDegrees` of the object's +z (180: every direction) at `speed`
// (randomised by ±`speedVariation` fraction), fall with `gravity` (units/s², downwards), fade from
// the start to the end colour and size over `lifetime` seconds, and are simulated in OnFrame with
// scaled time in world space, headless too. The random draws come from the emitter's own generator
// (seeded from `seed`, or from the emitter's creation order when 0), not the game's.
class ParticleEmitter : public Component {
 public:
  static constexpr const char* kTypeName = "ParticleEmitter";
  int burstCount = 30;
  float rate = 0;  // particles per second after the burst
  float speed = 5;
  float speedVariation = 0.5f;
  float spreadDegrees = 180;
  float lifetime = 1.0f;   // seconds, > 0
  float gravity = 0;       // units/s² downwards
  float startSize = 0.5f;  // units across
  float endSize = 0.1f;
  Color startColor{1, 0.8f, 0.3f, 1};
  Color endColor{0.4f, 0.1f, 0.05f, 0};
  PrimitiveMesh shape = PrimitiveMesh::Quad;  // Quad: camera-facing sprites; else tumbling meshes
  MaterialMode mode = MaterialMode::Additive;
  int maxParticles = 1000;  // emission beyond this is dropped
  int seed = 0;

  struct Particle {
    Vec3 position;
    Vec3 velocity;
    Vec3 spinAxis;
    float age = 0;
    float lifetime = 1;
  };
  // Emits `count` particles now (limited by maxParticles).
  void Emit(int count);
  const std::vector<Particle>& particles() const { return particles_; }
  int aliveCount() const { return static_cast<int>(particles_.size()); }
  // Colour and size of a particle at its current age.
  Color ColorOf(const Particle& p) const;
  float SizeOf(const Particle& p) const;
  // Advances the simulation by `dt` seconds (OnFrame calls it with the scaled frame time).
  void Simulate(float dt);

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;  // drops the live particles
  void OnFrame() override;
  std::string CheckFields() const override;
  static void Describe(TypeBuilder<ParticleEmitter>& b);

 private:
  float NextRandom();  // 0..1
  std::vector<Particle> particles_;
  uint64_t rng_ = 0;
  float rateCarry_ = 0;
};

// Destroys its object `seconds` of game time after it starts (explosion and debris copies).
class DestroyAfter : public Component {
 public:
  static constexpr const char* kTypeName = "DestroyAfter";
  float seconds = 2;
  void OnStart() override;
  static void Describe(TypeBuilder<DestroyAfter>& b);
};

// Moves its object (the camera) after a target found by tag: the wanted position is the target's
// position plus `offset`, turned by the target's heading when `followHeading` is set; the object
// eases towards it at `smoothing` per second (0: snaps), and looks at the target plus
// `lookOffset` with world up, so it never takes on the target's roll (or pitch). A lost target
// (destroyed, deactivated) is looked up again each frame; with none, the object stays.
class CameraFollow : public Component {
 public:
  static constexpr const char* kTypeName = "CameraFollow";
  std::string targetTag = "Player";
  Vec3 offset{0, 3, -10};
  Vec3 lookOffset{0, 1, 0};
  float smoothing = 5;  // 1/s
  bool followHeading = false;

  // The target currently followed (may be empty).
  Ref<Transform> target() const { return target_; }
  void OnStart() override;
  void OnFrame() override;
  static void Describe(TypeBuilder<CameraFollow>& b);

 private:
  bool FindTarget();
  void Place(float blend);
  Ref<Transform> target_;
};

}  // namespace tinwing
