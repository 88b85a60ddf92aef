// Field tables and the small amount of logic of the render components (materials, camera maths,
// finding the active camera / light / atmosphere, line points, effect helpers).
#include <algorithm>
#include <string>

#include "platform/object.h"
#include "platform/render.h"
#include "platform/world.h"

namespace tinwing {

// --- Material ---------------------------------------------------------------------------------

namespace {

// Unknown covers any name outside the three known ones, so the switches below handle a bad name as
// an ordinary case.
enum class ColorSlot { Color, Tint, Emission, Unknown };

// The match is exact and case-sensitive: "_color" gives Unknown. The same three strings are field
// keys in Material::Describe, so a rename has to be made in both places.
ColorSlot SlotOf(std::string_view name) {
  if (name == "_Color") return ColorSlot::Color;
  if (name == "_TintColor") return ColorSlot::Tint;
  if (name == "_EmissionColor") return ColorSlot::Emission;
  return ColorSlot::Unknown;
}

// The name is part of the once-key, so two different unknown names are reported separately.
void WarnUnknownColor(std::string_view name) {
  LogWarningOnce("material-color:" + std::string(name),
                 "material has no colour property \"" + std::string(name) +
                     "\" (known: _Color, _TintColor, _EmissionColor); ignored");
}

}  // namespace

bool Material::HasColor(std::string_view name) const { return SlotOf(name) != ColorSlot::Unknown; }

// An unknown name logs a warning and reads as white, which a caller can't tell from a real white.
// HasColor answers the question without logging.
Color Material::GetColor(std::string_view name) const {
  switch (SlotOf(name)) {
    case ColorSlot::Color:
      return color;
    case ColorSlot::Tint:
      return tintColor;
    case ColorSlot::Emission:
      return emissionColor;
    case ColorSlot::Unknown:
      break;
  }
  WarnUnknownColor(name);
  return Color::White();
}

// Returns false and leaves the material unchanged when the name is unknown.
bool Material::SetColor(std::string_view name, Color value) {
  switch (SlotOf(name)) {
    case ColorSlot::Color:
      color = value;
      return true;
    case ColorSlot::Tint:
      tintColor = value;
      return true;
    case ColorSlot::Emission:
      emissionColor = value;
      return true;
    case ColorSlot::Unknown:
      break;
  }
  WarnUnknownColor(name);
  return false;
}

// Compares the same eight fields that Describe lists. A new field has to be added here too, or
// materials that differ only in it would compare equal.
bool Material::operator==(const Material& o) const {
  return color == o.color && tintColor == o.tintColor && emissionColor == o.emissionColor &&
         texture == o.texture && textureScale == o.textureScale &&
         textureOffset == o.textureOffset && mode == o.mode && lit == o.lit;
}

void Material::Describe(TypeBuilder<Material>& b) {
  b.Field<&Material::color>("_Color")
      .Field<&Material::tintColor>("_TintColor")
      .Field<&Material::emissionColor>("_EmissionColor")
      .Field<&Material::texture>("_MainTex")
      .Field<&Material::textureScale>("textureScale")
      .Field<&Material::textureOffset>("textureOffset")
      .Field<&Material::mode>("mode")
      .Field<&Material::lit>("lit");
}

// --- Finding the active ones --------------------------------------------------------------------

namespace {

// The first match in the order FindComponentsOf gives wins. The static_cast relies on that lookup,
// keyed by T's component type, returning only T objects.
template <class T>
T* FirstEnabled(const World& world) {
  for (Component* c : world.FindComponentsOf(ComponentTypeOf<T>()))
    if (c->activeAndEnabled() && !c->destroyed()) return static_cast<T*>(c);
  return nullptr;
}

}  // namespace

// Picks the enabled camera with the highest depth, or nullptr if there is none. The strict
// comparison lets the earlier one win a tie: with depths 0, 5, 5 the second camera is returned.
Camera* Camera::Active(const World& world) {
  Camera* best = nullptr;
  for (Component* c : world.FindComponentsOf(ComponentTypeOf<Camera>())) {
    if (!c->activeAndEnabled() || c->destroyed()) continue;
    auto* cam = static_cast<Camera*>(c);
    if (!best || cam->depth > best->depth) best = cam;
  }
  return best;
}

Light* Light::Active(const World& world) { return FirstEnabled<Light>(world); }
Atmosphere* Atmosphere::Active(const World& world) { return FirstEnabled<Atmosphere>(world); }

// --- Camera -------------------------------------------------------------------------------------

Mat4 Camera::ViewMatrix() const {
  // Scale is ignored: a scaled camera parent must not squash the view.
  return Inverse(TRS(transform().position(), transform().rotation(), Vec3::One()));
}

// Keeps the matrix finite for odd field values or an empty viewport. A far plane not beyond the
// near one is replaced: near 0.3 and far 0.3 fail the 0.3003 test, so far becomes 300. The
// comparisons are false for NaN, which therefore also takes the fallback.
Mat4 Camera::ProjectionMatrix(float aspect) const {
  const float fov = Clamp(fieldOfView, 1.0f, 179.0f);
  const float nearZ = nearClip > 1e-4f ? nearClip : 1e-4f;
  const float farZ = farClip > nearZ * 1.001f ? farClip : nearZ * 1000.0f;
  return Perspective(fov, aspect > 0 ? aspect : 1.0f, nearZ, farZ);
}

// Returns pixels with y growing downwards, and the view depth in z. In an 800 x 600 view, nx = ny
// = 0 maps to (400, 300) and nx = ny = 1 to (800, 0). A negative z means the point lies behind the
// camera, where x and y come out mirrored, so callers need to check z before using them.
Vec3 Camera::WorldToScreenPoint(Vec3 world, int width, int height) const {
  const Vec3 view = TransformPoint(ViewMatrix(), world);
  const Mat4 proj = ProjectionMatrix(height > 0 ? static_cast<float>(width) / height : 1.0f);
  // Project without the divide TransformPoint does, to keep the sign of depth.
  const float cx = proj.m[0][0] * view.x;
  const float cy = proj.m[1][1] * view.y;
  const float w = view.z;
  // A point on the camera's own plane has no projection, so the view centre stands in for a
  // division by almost zero.
  if (std::fabs(w) < 1e-6f) return {width * 0.5f, height * 0.5f, w};
  const float nx = cx / w, ny = cy / w;
  return {(nx * 0.5f + 0.5f) * width, (0.5f - ny * 0.5f) * height, w};
}

// Reports the first problem found, or an empty string if there is none. The negated comparisons
// also reject NaN, which would slip through a plain "nearClip <= 0".
std::string Camera::CheckFields() const {
  if (!(nearClip > 0)) return "nearClip: must be greater than 0";
  if (!(farClip > nearClip)) return "farClip: must be greater than nearClip";
  if (!(fieldOfView > 0 && fieldOfView < 180))
    return "fieldOfView: must be between 0 and 180 degrees";
  return {};
}

void Camera::Describe(TypeBuilder<Camera>& b) {
  b.Field<&Camera::fieldOfView>("fieldOfView")
      .Field<&Camera::nearClip>("nearClip")
      .Field<&Camera::farClip>("farClip")
      .Field<&Camera::clear>("clear")
      .Field<&Camera::clearColor>("clearColor")
      .Field<&Camera::depth>("depth");
}

// --- Light, atmosphere
// ----------------------------------------------------------------------------

void Light::Describe(TypeBuilder<Light>& b) {
  b.Field<&Light::kind>("kind")
      .Field<&Light::color>("color")
      .Field<&Light::intensity>("intensity")
      .Field<&Light::ambientColor>("ambientColor");
}

// The range is checked only while fog is on, so unused distances may hold any values.
std::string Atmosphere::CheckFields() const {
  if (fog && !(fogEnd > fogStart)) return "fogEnd: must be greater than fogStart";
  return {};
}

void Atmosphere::Describe(TypeBuilder<Atmosphere>& b) {
  b.Field<&Atmosphere::fog>("fog")
      .Field<&Atmosphere::fogColor>("fogColor")
      .Field<&Atmosphere::fogStart>("fogStart")
      .Field<&Atmosphere::fogEnd>("fogEnd")
      .Field<&Atmosphere::skyTop>("skyTop")
      .Field<&Atmosphere::skyHorizon>("skyHorizon");
}

// --- Mesh and line renderers
// ----------------------------------------------------------------------

std::shared_ptr<Mesh> MeshRenderer::DrawnMesh() const {
  // An assigned model takes precedence over the primitive. The primitive mesh comes from a
  // process-wide cache, so changing it would affect other renderers that draw it. The result is
  // nullptr when there is no model and the primitive has no mesh.
  if (model) return model;
  return PrimitiveMeshData(primitive);
}

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& b) {
  b.Field<&MeshRenderer::primitive>("primitive")
      .Field<&MeshRenderer::model>("model")
      .Field<&MeshRenderer::material_>("material");
}

// Writing past the end grows the list: with 2 points, setting index 4 resizes it to 5 and leaves
// points 2 and 3 value-initialised.
void LineRenderer::SetPosition(std::size_t i, Vec3 p) {
  if (i >= points.size()) points.resize(i + 1);
  points[i] = p;
}

// An index past the end reads as zero. For a local-space line that zero is still transformed, so
// it lands on the object's position.
Vec3 LineRenderer::WorldPoint(std::size_t i) const {
  const Vec3 p = i < points.size() ? points[i] : Vec3::Zero();
  return worldSpace ? p : transform().TransformPoint(p);
}

void LineRenderer::Describe(TypeBuilder<LineRenderer>& b) {
  b.Field<&LineRenderer::points>("points")
      .Field<&LineRenderer::worldSpace>("worldSpace")
      .Field<&LineRenderer::startWidth>("startWidth")
      .Field<&LineRenderer::endWidth>("endWidth")
      .Field<&LineRenderer::startColor>("startColor")
      .Field<&LineRenderer::endColor>("endColor")
      .Field<&LineRenderer::material_>("material");
}

// --- Effect helpers
// -------------------------------------------------------------------------------

void DestroyAfter::OnStart() {
  // A negative or non-finite time would never fire or fire at once by accident; treat as "now".
  const float s = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0f;
  // Destroys the whole object, not just this component. The delay is fixed here, so later changes
  // to `seconds` have no effect.
  world().Destroy(object(), s);
}

void DestroyAfter::Describe(TypeBuilder<DestroyAfter>& b) {
  b.Field<&DestroyAfter::seconds>("seconds");
}

// Keeps the cached target while its object is active and not destroyed, and otherwise searches by
// tag again, which may pick a different object. True guarantees that target_ is set, which Place
// relies on.
bool CameraFollow::FindTarget() {
  if (target_ && target_->object().activeInHierarchy() && !target_->object().destroyed())
    return true;
  target_.Reset();
  SceneObject* found = world().FindWithTag(targetTag);
  // Following itself would add the offset to its own position on each frame, so a tag that
  // resolves to this object counts as no target.
  if (found == nullptr || found == &object()) return false;
  target_ = Ref<Transform>(found->transform());
  return true;
}

void CameraFollow::Place(float blend) {
  Transform& t = *target_;
  const Vec3 targetPos = t.position();
  Vec3 off = offset;
  if (followHeading) {
    // Heading only: the yaw of the target's forward projected onto the ground.
    Vec3 fwd = t.forward();
    // Without this the offset would tilt as the target pitches. A target facing straight up or
    // down leaves almost no heading, and the offset then stays in world axes.
    fwd.y = 0;
    if (fwd.LengthSquared() > 1e-8f) off = LookRotation(Normalize(fwd), Vec3::Up()) * offset;
  }
  const Vec3 wanted = targetPos + off;
  const Vec3 pos = Lerp(transform().position(), wanted, blend);
  const Vec3 look = targetPos + lookOffset - pos;
  // A zero-length direction can't be normalised, so the old rotation is kept when the camera sits
  // on its look point.
  if (look.LengthSquared() > 1e-8f)
    transform().SetPositionAndRotation(pos, LookRotation(Normalize(look), Vec3::Up()));
  else
    transform().SetPosition(pos);
}

// Snaps into place, so the first frame doesn't glide in from wherever the object was set up.
void CameraFollow::OnStart() {
  if (FindTarget()) Place(1.0f);
}

// Without a target the object stays put and the search repeats next frame. With smoothing 5, one
// 0.1 s step closes 1 - exp(-0.5), about 39% of the gap, and two 0.05 s steps close the same
// total. A zero delta gives blend 0, so the position holds.
void CameraFollow::OnFrame() {
  if (!FindTarget()) return;
  const float dt = world().time().deltaTime();
  // Frame-rate independent easing: the same fraction of the gap closes per second at any rate.
  const float blend = smoothing <= 0 ? 1.0f : 1.0f - std::exp(-smoothing * dt);
  Place(blend);
}

void CameraFollow::Describe(TypeBuilder<CameraFollow>& b) {
  b.Field<&CameraFollow::targetTag>("targetTag")
      .Field<&CameraFollow::offset>("offset")
      .Field<&CameraFollow::lookOffset>("lookOffset")
      .Field<&CameraFollow::smoothing>("smoothing")
      .Field<&CameraFollow::followHeading>("followHeading");
}

}  // namespace tinwing
