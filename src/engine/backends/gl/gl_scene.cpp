// The 3D pass: camera, light, fog and sky from the scene's components; opaque meshes batched and
// instanced; see-through meshes, particles and lines sorted far to near.
#include <algorithm>
#include <cstring>
#include <string>

#include "engine/backends/gl/gl_renderer.h"
#include "engine/engine.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/world.h"

namespace tinwing {

// Holds all that the drawing passes need to know of the camera, light, fog and sky for one frame.
// DrawScene fills it once and hands it on as const. The starting values of the light and sky
// colours stand when the scene has no active Light or Atmosphere.
struct GlRenderer::View {
  Mat4 view, proj, viewProj, invViewProj;
  Vec3 position, right, up, forward;
  Vec4 planes[6];  // frustum planes (a, b, c, d): inside when a x + b y + c z + d >= 0
  // Not quite unit length (its square sums to 1.005), so DrawScene normalises it when no Light
  // replaces it.
  Vec3 lightDir{0.25f, -0.8f, 0.55f};
  Color lightColor{0.75f, 0.75f, 0.72f, 1};
  Color ambient{0.35f, 0.37f, 0.42f, 1};
  bool fog = false;
  Color fogColor;
  float fogStart = 0, fogEnd = 1;
  Color skyTop{0.30f, 0.50f, 0.85f, 1};
  Color skyHorizon{0.72f, 0.80f, 0.90f, 1};
  CameraClear clear = CameraClear::Sky;
  Color clearColor;

  // Distance along the view direction, not the straight-line distance to the camera; it is
  // negative behind the camera. The far-to-near sorts compare this value.
  float Depth(Vec3 p) const { return Dot(p - position, forward); }
  // Sphere against the frustum; false only when surely outside.
  bool Visible(Vec3 c, float radius) const {
    // The planes have unit normals, so the sum below is a true distance and can be held against
    // the radius. A sphere of radius 2 with its centre 1.5 outside a plane stays; at 2.5 outside
    // it is dropped.
    for (const Vec4& p : planes)
      if (p.x * c.x + p.y * c.y + p.z * c.z + p.w < -radius) return false;
    return true;
  }
};

namespace {

// Copies the sixteen floats in memory order, column by column, which is why the matrix uniform is
// sent without a transpose.
void ToFloats(const Mat4& m, float out[16]) { std::memcpy(out, m.m, sizeof(float) * 16); }

// Writes r, g, b, a in this order because the instance data holds colours as plain float arrays.
void SetColor(float out[4], Color c) {
  out[0] = c.r;
  out[1] = c.g;
  out[2] = c.b;
  out[3] = c.a;
}

// Material colour with the tint applied (2 x tint, so the default mid-grey tint is neutral).
Color SurfaceColor(const Material& m) {
  // A red of 0.8 with a tint of 0.5 stays 0.8, and with a tint of 1 it becomes 1.6: nothing is
  // clamped here. Alpha is scaled in the same way, so the tint also changes how see-through a
  // surface is.
  return {m.color.r * 2 * m.tintColor.r, m.color.g * 2 * m.tintColor.g,
          m.color.b * 2 * m.tintColor.b, m.color.a * 2 * m.tintColor.a};
}

Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Rows of a column-major matrix, for plane extraction.
Vec4 Row(const Mat4& m, int r) { return {m.m[0][r], m.m[1][r], m.m[2][r], m.m[3][r]}; }
// Add and Sub work on all four components, the plane's offset included, since a frustum plane is a
// sum or difference of two whole matrix rows.
Vec4 Add(Vec4 a, Vec4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
Vec4 Sub(Vec4 a, Vec4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
// Divides the offset along with the normal, so the plane stays where it is and only its scale
// changes. A plane with a zero normal is returned untouched to avoid dividing by zero.
Vec4 NormalizePlane(Vec4 p) {
  const float len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
  return len > 0 ? Vec4{p.x / len, p.y / len, p.z / len, p.w / len} : p;
}

// Takes the longest of the first three columns, comparing squared lengths so that a single root is
// enough. A plain scale of (1, 3, 2) gives 3, which keeps a bounding sphere large enough for the
// most stretched axis.
float MaxAxisScale(const Mat4& m) {
  float s = 0;
  for (int c = 0; c < 3; ++c)
    s = std::max(s, m.m[c][0] * m.m[c][0] + m.m[c][1] * m.m[c][1] + m.m[c][2] * m.m[c][2]);
  return std::sqrt(s);
}

}  // namespace

// Compares what is set once per draw call. Emission is left out because it travels with each
// instance. The uv values are compared as bytes, so 0.0 and -0.0 count as different, which costs
// an extra call but draws the same picture.
bool GlRenderer::BatchKey::SameDrawAs(const BatchKey& o) const {
  return mesh == o.mesh && texture == o.texture && lit == o.lit && mode == o.mode &&
         std::memcmp(uv, o.uv, sizeof uv) == 0;
}

// Orders by the same fields that SameDrawAs compares, so instances that can share a call become
// neighbours after sorting; a field added to one must be added to the other. The byte order of the
// uv values means nothing as numbers, it only has to be consistent.
bool GlRenderer::BatchKey::operator<(const BatchKey& o) const {
  if (mesh != o.mesh) return mesh->serial < o.mesh->serial;
  if (texture != o.texture) return texture < o.texture;
  if (lit != o.lit) return lit < o.lit;
  if (mode != o.mode) return mode < o.mode;
  return std::memcmp(uv, o.uv, sizeof uv) < 0;  // emission apart: it does not split a call
}

// --- Interpolated poses -------------------------------------------------------------------------

void GlRenderer::PrepareCorrections() {
  // Rebuilt from nothing each frame, since the blend factor and the body poses change and the
  // entries hold bare object addresses.
  corrections_.clear();
  for (Component* c : engine_.world().FindComponentsOf(ComponentTypeOf<RigidBody>())) {
    if (c->destroyed() || !c->activeAndEnabled()) continue;
    const auto* rb = static_cast<const RigidBody*>(c);
    // The test below uses a squared length, so 1e-6 means that a body more than 0.001 units from
    // its last step position is taken as moved by hand.
    const Transform& t = rb->transform();
    // Before its first step, or moved by hand since the last one, a body is drawn where it is.
    if (!rb->hasStepPoses() || (t.position() - rb->lastStepPosition()).LengthSquared() > 1e-6f)
      continue;
    // lastAlpha_ places the drawn pose between the last two physics steps: with 0.25, a body that
    // went from x = 4 to x = 8 is drawn at x = 5.
    const Vec3 p = Lerp(rb->previousStepPosition(), rb->lastStepPosition(), lastAlpha_);
    const Quat r = Nlerp(rb->previousStepRotation(), rb->lastStepRotation(), lastAlpha_);
    // The matrix takes the body's current pose away and puts the blended one in its place. It acts
    // in world space, so it also carries children that hang off the body. Both poses use a scale
    // of one, leaving the real scale to the matrix it is applied to.
    corrections_.push_back(
        {&rb->object(),
         TRS(p, r, Vec3::One()) * Inverse(TRS(t.position(), t.rotation(), Vec3::One()))});
  }
  // Correction finds entries by binary search on the object's address, so the list must be in this
  // order before the first lookup.
  std::sort(corrections_.begin(), corrections_.end(),
            [](const BodyCorrection& a, const BodyCorrection& b) { return a.object < b.object; });
}

// Writes `out` only when it returns true, so a caller must not read the matrix after false.
bool GlRenderer::Correction(const SceneObject& object, Mat4& out) const {
  // Spares the walk up the parents for each object when no body is being interpolated.
  if (corrections_.empty()) return false;
  // The nearest moving body at or above the object carries it.
  for (const Transform* t = &object.transform(); t != nullptr; t = t->parent()) {
    const SceneObject* o = &t->object();
    // lower_bound gives the first entry not below the key, which may belong to another object or
    // be the end; hence both tests that follow.
    auto it = std::lower_bound(
        corrections_.begin(), corrections_.end(), o,
        [](const BodyCorrection& c, const SceneObject* key) { return c.object < key; });
    if (it != corrections_.end() && it->object == o) {
      out = it->matrix;
      return true;
    }
  }
  return false;
}

// The correction goes on the left because it moves things in world space, after the object's own
// placement has been applied.
Mat4 GlRenderer::WorldMatrix(const SceneObject& object, const Mat4& placement) const {
  Mat4 c;
  return Correction(object, c) ? c * placement : placement;
}

const std::shared_ptr<Mesh>& GlRenderer::Primitive(PrimitiveMesh p) const {
  // A reference is returned, so the empty pointer must outlive the call; a local one would dangle.
  static const std::shared_ptr<Mesh> none;
  // A negative number turns into a huge index here, so the single comparison below rejects values
  // off either end.
  const auto i = static_cast<std::size_t>(p);  // content may give any number for an enum
  return i < primitives_.size() ? primitives_[i] : none;
}

// --- Frame --------------------------------------------------------------------------------------

void GlRenderer::DrawScene(float alpha) {
  // PrepareCorrections blends the poses with this value, so it has to be stored first.
  lastAlpha_ = alpha;
  current_ = nullptr;  // scene uniforms change every frame
  // Must run before the camera is placed and before CollectScene, as both look up corrections.
  PrepareCorrections();
  World& world = engine_.world();
  View v;
  Camera* cam = Camera::Active(world);
  // Read ahead of the camera test, because a scene without a camera is still cleared to this
  // horizon colour.
  if (Atmosphere* a = Atmosphere::Active(world)) {
    // Fog whose end does not lie beyond its start has no usable range and counts as switched off.
    v.fog = a->fog && a->fogEnd > a->fogStart;
    v.fogColor = a->fogColor;
    v.fogStart = a->fogStart;
    v.fogEnd = a->fogEnd;
    v.skyTop = a->skyTop;
    v.skyHorizon = a->skyHorizon;
  }
  // glClear leaves the depth buffer alone while depth writes are off, so they are turned on before
  // either way out of this function clears it.
  glDepthMask(GL_TRUE);
  if (cam == nullptr) {
    glClearColor(v.skyHorizon.r, v.skyHorizon.g, v.skyHorizon.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return;
  }
  if (Light* l = Light::Active(world)) {
    v.lightDir = Normalize(l->transform().forward());
    // Intensity is folded into the colour, so the shader needs one value: 0.8 at an intensity of
    // 1.5 is sent as 1.2. Nothing is clamped.
    v.lightColor =
        Color(l->color.r * l->intensity, l->color.g * l->intensity, l->color.b * l->intensity, 1);
    v.ambient = l->ambientColor;
  } else {
    v.lightDir = Normalize(v.lightDir);
  }
  v.clear = cam->clear;
  v.clearColor = cam->clearColor;

  // The camera is drawn where its own body, a parent's body, or the body it follows is drawn.
  Mat4 camWorld = TRS(cam->transform().position(), cam->transform().rotation(), Vec3::One());
  Mat4 corr;
  // Correction climbs through the parents, so a camera mounted on a body is caught here. The
  // followed target is tried only when this fails, so the camera never gets two corrections.
  if (Correction(cam->object(), corr)) {
    camWorld = corr * camWorld;
  } else if (auto* follow = cam->object().Get<CameraFollow>();
             follow && follow->activeAndEnabled()) {
    // Using the target's own correction keeps the distance between camera and target as the
    // simulation left it; otherwise the target would seem to shake against the camera between
    // steps.
    if (Ref<Transform> target = follow->target(); target && Correction(target->object(), corr))
      camWorld = corr * camWorld;
  }
  // A window of zero height would divide by zero, so the height counts as at least 1.
  const float aspect =
      static_cast<float>(window_->drawableWidth()) / std::max(1, window_->drawableHeight());
  // The view matrix undoes the camera's pose. That pose was built with a scale of one, so a scaled
  // camera object does not stretch the picture.
  v.view = Inverse(camWorld);
  v.proj = cam->ProjectionMatrix(aspect);
  v.viewProj = v.proj * v.view;
  v.invViewProj = Inverse(v.viewProj);
  // Position and axes come from camWorld and not from the transform, so that sorting, sprites and
  // lighting agree with the interpolated camera.
  v.position = TransformPoint(camWorld, Vec3::Zero());
  v.right = Normalize(TransformDirection(camWorld, Vec3::Right()));
  v.up = Normalize(TransformDirection(camWorld, Vec3::Up()));
  v.forward = Normalize(TransformDirection(camWorld, Vec3::Forward()));
  // A point is inside the view when -w <= x, y, z <= w in clip space. Since x is row 0 times the
  // point and w is row 3, the left limit x + w >= 0 is simply row 3 plus row 0, and the right
  // limit is row 3 minus row 0.
  const Vec4 r0 = Row(v.viewProj, 0), r1 = Row(v.viewProj, 1), r2 = Row(v.viewProj, 2),
             r3 = Row(v.viewProj, 3);
  v.planes[0] = NormalizePlane(Add(r3, r0));
  v.planes[1] = NormalizePlane(Sub(r3, r0));
  v.planes[2] = NormalizePlane(Add(r3, r1));
  v.planes[3] = NormalizePlane(Sub(r3, r1));
  // Near and far follow the same pattern because OpenGL's clip depth also runs from -w to w.
  v.planes[4] = NormalizePlane(Add(r3, r2));
  v.planes[5] = NormalizePlane(Sub(r3, r2));

  // Needs the finished frustum planes and camera axes, and has to fill all the lists before
  // DrawOpaque uploads the instances of both passes.
  CollectScene(v);
  // The sky goes after the opaque surfaces, behind them at the far plane, so it is shaded only
  // where nothing covers it.
  glDepthMask(GL_TRUE);
  if (v.clear == CameraClear::SolidColor) {
    glClearColor(v.clearColor.r, v.clearColor.g, v.clearColor.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else {
    // Colour is not cleared here: with Sky the sky pass paints each pixel the opaque surfaces left
    // open, and the other modes keep what the buffer already holds.
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  // Must be called even when nothing opaque was collected, since it also uploads the see-through
  // instances that DrawBlended reads.
  DrawOpaque(v);
  if (v.clear == CameraClear::Sky) DrawSky(v);
  DrawBlended(v);
}

// Sorts the scene's renderers, particles and lines into lists without drawing anything. Opaque
// meshes go to opaque_; all else gets a BlendItem that points at a range in blendedMeshes_ or
// sprites_ and carries one depth for sorting.
void GlRenderer::CollectScene(const View& v) {
  World& world = engine_.world();
  // Clearing keeps the vectors' memory, so a steady scene needs no new allocations for these
  // lists.
  opaque_.clear();
  blended_.clear();
  blendedMeshes_.clear();
  sprites_.clear();

  // Appends one instance and returns true, or returns false and adds nothing when the mesh is
  // empty or out of view. Callers that look at the last element may do so only after true.
  const auto addMesh = [&](const std::shared_ptr<Mesh>& mesh, const Material& mat,
                           const Mat4& model, Color color,
                           std::vector<MeshInstance>& into) -> bool {
    const gl::GpuMesh* gpu = resources_->MeshFor(mesh);
    if (gpu == nullptr) return false;
    // Bounds sphere in world space, for frustum culling.
    const Vec3 centre = TransformPoint(model, (mesh->boundsMin + mesh->boundsMax) * 0.5f);
    // Half the box's diagonal, grown by the largest scale: a 2 x 2 x 2 box has a radius of about
    // 1.73, and about 5.2 when one axis is scaled by 3.
    const float radius = (mesh->boundsMax - mesh->boundsMin).Length() * 0.5f * MaxAxisScale(model);
    if (!v.Visible(centre, radius)) return false;
    MeshInstance mi;
    mi.key.mesh = gpu;
    // Zero stands for no texture; the draw passes then choose the untextured variant and bind the
    // white texture.
    mi.key.texture = mat.texture ? resources_->TextureFor(mat.texture.get()) : 0;
    mi.key.uv[0] = mat.textureScale.x;
    mi.key.uv[1] = mat.textureScale.y;
    mi.key.uv[2] = mat.textureOffset.x;
    mi.key.uv[3] = mat.textureOffset.y;
    mi.key.lit = mat.lit ? 1 : 0;
    mi.key.mode = static_cast<int>(mat.mode);
    const Color e = mat.emissionColor;
    // Only DrawBlended picks its shader variant by this flag. One non-zero colour channel is
    // enough, and alpha does not count.
    mi.key.emissive = (e.r != 0 || e.g != 0 || e.b != 0) ? 1 : 0;
    ToFloats(model, mi.data.model);
    SetColor(mi.data.color, color);
    SetColor(mi.data.emission, mat.emissionColor);
    into.push_back(mi);
    return true;
  };

  for (Component* c : world.FindComponentsOf(ComponentTypeOf<MeshRenderer>())) {
    if (c->destroyed() || !c->activeAndEnabled()) continue;
    auto* r = static_cast<MeshRenderer*>(c);
    const Material& mat = r->sharedMaterial();
    const Mat4 model = WorldMatrix(r->object(), r->transform().localToWorld());
    // Not DrawnMesh(): that copies a shared pointer and takes a lock, per renderer per frame.
    const std::shared_ptr<Mesh>& mesh = r->model ? r->model : Primitive(r->primitive);
    if (!mat.transparent()) {
      // The result can be ignored: opaque instances are grouped by key later and need no item of
      // their own.
      addMesh(mesh, mat, model, SurfaceColor(mat), opaque_);
      continue;
    }
    if (addMesh(mesh, mat, model, SurfaceColor(mat), blendedMeshes_)) {
      BlendItem item;
      item.isMesh = true;
      item.key = blendedMeshes_.back().key;
      // An index and not a pointer, as the vector may move when it grows. It counts from the start
      // of blendedMeshes_; DrawBlended adds the number of opaque instances.
      item.first = blendedMeshes_.size() - 1;
      item.count = 1;
      item.mode = static_cast<int>(mat.mode);
      // Sorted by the object's origin, not by the centre of its bounds.
      item.depth = v.Depth(TransformPoint(model, Vec3::Zero()));
      blended_.push_back(item);
    }
  }

  // Particles: camera-facing sprites, or small tumbling meshes.
  for (Component* c : world.FindComponentsOf(ComponentTypeOf<ParticleEmitter>())) {
    if (c->destroyed() || !c->activeAndEnabled()) continue;
    auto* e = static_cast<ParticleEmitter*>(c);
    const auto& ps = e->particles();
    // Without particles the centroid below would divide by zero.
    if (ps.empty()) continue;
    Vec3 centroid;
    for (const auto& p : ps) centroid += p.position;
    centroid = centroid / static_cast<float>(ps.size());
    // Quad and None are drawn as sprites further down; the other shapes are real meshes and go
    // through addMesh like the rest of the scene.
    if (e->shape != PrimitiveMesh::Quad && e->shape != PrimitiveMesh::None) {
      Material mat;
      mat.mode = e->mode;
      mat.lit = e->mode == MaterialMode::Opaque;
      std::vector<MeshInstance>& into = e->mode == MaterialMode::Opaque ? opaque_ : blendedMeshes_;
      // Remembered before the loop because culling may drop some particles, so the number added is
      // known only afterwards.
      const std::size_t first = into.size();
      const std::shared_ptr<Mesh>& mesh = Primitive(e->shape);
      for (const auto& p : ps) {
        const float s = e->SizeOf(p);
        // The angle grows with the particle's age, so it tumbles about its own axis without any
        // stored rotation.
        const Mat4 model = TRS(p.position, AngleAxis(p.age * 270.0f, p.spinAxis), Vec3(s, s, s));
        addMesh(mesh, mat, model, e->ColorOf(p), into);
      }
      // Nothing was added if each particle was culled, and then into[first] would not exist.
      // Opaque particles need no item, as DrawOpaque batches them.
      if (e->mode != MaterialMode::Opaque && into.size() > first) {
        // One item per emitter: its meshes share a key and are drawn in one instanced call.
        BlendItem item;
        item.isMesh = true;
        item.key = into[first].key;
        item.first = first;
        item.count = into.size() - first;
        item.mode = static_cast<int>(e->mode);
        item.depth = v.Depth(centroid);
        blended_.push_back(item);
      }
      continue;
    }
    BlendItem item;
    item.first = sprites_.size();
    // Sprites are drawn only in the blended pass, so an opaque emitter is treated as a transparent
    // one.
    item.mode =
        static_cast<int>(e->mode == MaterialMode::Opaque ? MaterialMode::Transparent : e->mode);
    item.round = true;
    item.depth = v.Depth(centroid);
    // Indices are sorted instead of the particles, which stay untouched, and the buffer is a
    // member so that its memory is reused.
    std::vector<std::size_t>& order = particleOrder_;
    order.resize(ps.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Additive sprites sum to the same colour in whatever order they come, so only transparent
    // ones pay for the sort.
    if (item.mode == static_cast<int>(MaterialMode::Transparent))
      std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return v.Depth(ps[a].position) > v.Depth(ps[b].position);
      });
    for (std::size_t i : order) {
      const auto& p = ps[i];
      const float h = e->SizeOf(p) * 0.5f;
      const Color col = e->ColorOf(p);
      // The camera's own axes, scaled to half the particle's size, span the square, so it faces
      // the screen from wherever it is seen.
      const Vec3 rx = v.right * h, uy = v.up * h;
      const Vec3 corners[4] = {p.position - rx - uy, p.position + rx - uy, p.position + rx + uy,
                               p.position - rx + uy};
      const float uvs[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
      // Two triangles share the diagonal from corner 0 to corner 2, which makes six vertices for
      // each particle.
      for (int k : {0, 1, 2, 0, 2, 3})
        sprites_.push_back({{corners[k].x, corners[k].y, corners[k].z},
                            {uvs[k][0], uvs[k][1]},
                            {col.r, col.g, col.b, col.a}});
    }
    item.count = sprites_.size() - item.first;
    blended_.push_back(item);
  }

  // Lines: ribbons turned towards the camera.
  for (Component* c : world.FindComponentsOf(ComponentTypeOf<LineRenderer>())) {
    if (c->destroyed() || !c->activeAndEnabled()) continue;
    auto* l = static_cast<LineRenderer*>(c);
    const std::size_t n = l->positionCount();
    // A single point has no direction, and t below would divide by n - 1 = 0.
    if (n < 2) continue;
    const Material& mat = l->sharedMaterial();
    const Color surface = SurfaceColor(mat);
    // Local points ride along with their object (interpolated like its meshes); world points stay.
    const Mat4 toWorld =
        l->worldSpace ? Mat4::Identity() : WorldMatrix(l->object(), l->transform().localToWorld());
    std::vector<Vec3>& pts = linePoints_;
    pts.resize(n);
    for (std::size_t i = 0; i < n; ++i)
      pts[i] = l->worldSpace ? l->points[i] : TransformPoint(toWorld, l->points[i]);
    BlendItem item;
    item.first = sprites_.size();
    item.mode =
        static_cast<int>(mat.mode == MaterialMode::Opaque ? MaterialMode::Transparent : mat.mode);
    item.texture = mat.texture ? resources_->TextureFor(mat.texture.get()) : 0;
    // One depth has to do for the whole ribbon: that of the midpoint between its two ends.
    item.depth = v.Depth((pts.front() + pts.back()) * 0.5f);
    Vec3 prevL, prevR;
    Color prevC;
    float prevT = 0;
    for (std::size_t i = 0; i < n; ++i) {
      // Runs from 0 at the first point to 1 at the last, by index and not by length: five points
      // get 0, 0.25, 0.5, 0.75 and 1, however far apart they lie.
      const float t = static_cast<float>(i) / static_cast<float>(n - 1);
      // Inner points take the direction from the neighbour before to the neighbour after, which
      // smooths the bends; the clamped indices leave the two ends with their one segment.
      const Vec3 tangent = pts[std::min(i + 1, n - 1)] - pts[i > 0 ? i - 1 : 0];
      // At right angles to both the line and the ray to the camera, so the ribbon shows its full
      // width.
      Vec3 side = Normalize(Cross(tangent, v.position - pts[i]));
      // The cross product vanishes when the line points straight at the camera or the neighbouring
      // points coincide; the camera's right axis then stands in so the ribbon keeps its width.
      if (side == Vec3::Zero()) side = v.right;
      const float half = Lerp(l->startWidth, l->endWidth, t) * 0.5f;
      const Vec3 left = pts[i] - side * half, right = pts[i] + side * half;
      const Color col = Mul(Lerp(l->startColor, l->endColor, t), surface);
      // From the second point on, each point closes a quad with the edge kept from the one before.
      // Neighbouring quads share that edge and leave no gap; four points give three quads, or 18
      // vertices.
      if (i > 0) {
        const SpriteVertex quad[4] = {
            {{prevL.x, prevL.y, prevL.z}, {prevT, 1}, {prevC.r, prevC.g, prevC.b, prevC.a}},
            {{prevR.x, prevR.y, prevR.z}, {prevT, 0}, {prevC.r, prevC.g, prevC.b, prevC.a}},
            {{right.x, right.y, right.z}, {t, 0}, {col.r, col.g, col.b, col.a}},
            {{left.x, left.y, left.z}, {t, 1}, {col.r, col.g, col.b, col.a}}};
        for (int k : {0, 1, 2, 0, 2, 3}) sprites_.push_back(quad[k]);
      }
      prevL = left;
      prevR = right;
      prevC = col;
      prevT = t;
    }
    item.count = sprites_.size() - item.first;
    if (item.count > 0) blended_.push_back(item);
  }
}

// Returns the shader for a set of feature flags, building it on first use, and leaves it bound
// with the frame's uniforms set. The result is nullptr when it cannot be built, and the caller
// must then skip the draw.
const gl::Program* GlRenderer::UseVariant(bool mesh, int flags, const View& v) {
  std::unique_ptr<gl::Program>& slot = (mesh ? meshPrograms_ : spritePrograms_)[flags];
  // A failed build keeps its slot with id 0, so it is not compiled again each frame.
  if (!slot) {
    slot = std::make_unique<gl::Program>();
    ++stats_.programsBuilt;
    std::string error;
    if (!slot->Build(mesh ? gl::kMeshVertex : gl::kSpriteVertex,
                     mesh ? gl::kMeshFragment : gl::kSpriteFragment, window_->gles(), error,
                     gl::VariantDefines(flags))) {
      LogWarningOnce("gl-variant:" + std::to_string(mesh) + ":" + std::to_string(flags),
                     "shader variant failed to build, its surfaces are not drawn: " + error);
    }
  }
  if (slot->id() == 0) {
    // Lighting per vertex is only a shortcut: without it the surface is lit per pixel.
    if (mesh && (flags & gl::kFlatLit)) return UseVariant(mesh, flags & ~gl::kFlatLit, v);
    return nullptr;
  }
  // Already bound with this frame's values. DrawScene resets current_ at the start of a frame,
  // which forces the uniforms to be sent again.
  if (current_ == slot.get()) return current_;
  const gl::Program& p = *slot;
  p.Use();
  current_ = &p;
  float m[16];
  ToFloats(v.viewProj, m);
  glUniformMatrix4fv(p.Uniform("uViewProj"), 1, GL_FALSE, m);
  glUniform1i(p.Uniform("uTexture"), 0);
  glUniform3f(p.Uniform("uCameraPos"), v.position.x, v.position.y, v.position.z);
  glUniform4f(p.Uniform("uFogColor"), v.fogColor.r, v.fogColor.g, v.fogColor.b, 1);
  // The shader gets the reciprocal of the fog range: from 10 to 60 it is 0.02. The lower bound
  // keeps the value finite when fog is off and its range is empty or reversed.
  glUniform2f(p.Uniform("uFog"), v.fogStart, 1.0f / std::max(v.fogEnd - v.fogStart, 1e-4f));
  glUniform3f(p.Uniform("uLightDir"), v.lightDir.x, v.lightDir.y, v.lightDir.z);
  glUniform3f(p.Uniform("uLightColor"), v.lightColor.r, v.lightColor.g, v.lightColor.b);
  glUniform3f(p.Uniform("uAmbient"), v.ambient.r, v.ambient.g, v.ambient.b);
  return current_;
}

void GlRenderer::DrawSky(const View& v) {
  glEnable(GL_DEPTH_TEST);
  // The sky lies at the far plane, the same depth the buffer was cleared to; GL_LESS would reject
  // it everywhere.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  skyProgram_.Use();
  // Records that another program is bound, so the next UseVariant call binds its own again instead
  // of trusting the old one.
  current_ = &skyProgram_;
  // View rays at the screen's edges: x and y scaled by the projection's half-extents.
  const float tanY = 1.0f / v.proj.m[1][1], tanX = 1.0f / v.proj.m[0][0];
  glUniform3f(skyProgram_.Uniform("uRayX"), v.right.x * tanX, v.right.y * tanX, v.right.z * tanX);
  glUniform3f(skyProgram_.Uniform("uRayY"), v.up.x * tanY, v.up.y * tanY, v.up.z * tanY);
  glUniform3f(skyProgram_.Uniform("uRayZ"), v.forward.x, v.forward.y, v.forward.z);
  glUniform4f(skyProgram_.Uniform("uSkyTop"), v.skyTop.r, v.skyTop.g, v.skyTop.b, 1);
  glUniform4f(skyProgram_.Uniform("uSkyHorizon"), v.skyHorizon.r, v.skyHorizon.g, v.skyHorizon.b,
              1);
  // A core profile refuses to draw without a bound vertex array, even when three vertices cover
  // the whole screen.
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats_.drawCalls;
  // Puts back the depth state that DrawSky changed.
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
}

void GlRenderer::DrawOpaque(const View& v) {
  // Brings equal keys together; the loop below finds batches only among neighbours.
  std::sort(opaque_.begin(), opaque_.end(),
            [](const MeshInstance& a, const MeshInstance& b) { return a.key < b.key; });
  // One upload for the frame: opaque instances in batch order, then the see-through ones.
  instanceData_.clear();
  // The order is a contract: the batches below use their index in opaque_ as the offset, and
  // DrawBlended starts after opaque_.size() instances.
  for (const MeshInstance& mi : opaque_) instanceData_.push_back(mi.data);
  for (const MeshInstance& mi : blendedMeshes_) instanceData_.push_back(mi.data);
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  const auto bytes =
      static_cast<GLsizeiptr>(instanceData_.size() * sizeof(gl::GpuResources::Instance));
  glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);  // orphan last frame's data
  if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, instanceData_.data());

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);  // see the header: the left-handed frame keeps its winding on screen
  glCullFace(GL_BACK);
  glActiveTexture(GL_TEXTURE0);
  const int fog = v.fog ? gl::kFog : 0;
  std::size_t i = 0;
  while (i < opaque_.size()) {
    // Glowing and plain instances of a kind share a draw call, and every opaque call takes the
    // glowing variant: a zero emission adds nothing, a draw call costs a software rasteriser far
    // more than passing the emission on, and a call whose variant followed its instances would
    // switch variants as glowing things come and go, the driver compiling each new one in the
    // middle of a run.
    const BatchKey& k = opaque_[i].key;
    // Grows the run [i, j) while the key stays the same: with keys A A A B the first call covers 0
    // to 3 and the next starts at 3.
    std::size_t j = i + 1;
    while (j < opaque_.size() && opaque_[j].key.SameDrawAs(k)) ++j;
    const auto count = static_cast<GLsizei>(j - i);
    const std::size_t first = i;
    // Advanced before the variant is checked, or a batch whose shader is missing would repeat for
    // ever.
    i = j;
    // One light value per face is right only when the face's normals agree, so the mesh itself
    // must allow it.
    const int lit = k.lit ? gl::kLit | (k.mesh->flatFaces ? gl::kFlatLit : 0) : 0;
    const gl::Program* p = UseVariant(
        true, (k.texture ? gl::kTextured : 0) | lit | gl::kEmissive | fog, v);
    if (p == nullptr) continue;
    glBindTexture(GL_TEXTURE_2D, k.texture ? k.texture : resources_->whiteTexture());
    glUniform4f(p->Uniform("uUvTransform"), k.uv[0], k.uv[1], k.uv[2], k.uv[3]);
    // The offset is in bytes. An instance is 24 floats, or 96 bytes, so a batch that starts at
    // instance 10 begins at byte 960.
    resources_->BindInstances(*k.mesh, first * sizeof(gl::GpuResources::Instance));
    glDrawElementsInstanced(GL_TRIANGLES, k.mesh->indexCount, GL_UNSIGNED_INT, nullptr, count);
    ++stats_.drawCalls;
    stats_.instances += count;
    stats_.triangles += k.mesh->indexCount / 3 * count;
  }
}

void GlRenderer::DrawBlended(const View& v) {
  // Returns before touching any GL state.
  if (blended_.empty()) return;
  // Items at the same depth keep the order they were collected in. (Not std::stable_sort: it
  // takes a buffer from the heap every frame.)
  for (std::size_t i = 0; i < blended_.size(); ++i) blended_[i].sequence = i;
  // Far items come first so that nearer ones blend over them. The sequence number settles ties,
  // which keeps equal depths from swapping between frames.
  std::sort(blended_.begin(), blended_.end(), [](const BlendItem& a, const BlendItem& b) {
    return a.depth != b.depth ? a.depth > b.depth : a.sequence < b.sequence;
  });
  if (!sprites_.empty()) {
    glBindBuffer(GL_ARRAY_BUFFER, spriteBuffer_);
    const auto bytes = static_cast<GLsizeiptr>(sprites_.size() * sizeof(SpriteVertex));
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, sprites_.data());
  }
  glEnable(GL_DEPTH_TEST);
  // Depth is still tested, so opaque surfaces hide what lies behind them, but not written, so
  // see-through surfaces do not cut holes in one another.
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glActiveTexture(GL_TEXTURE0);
  // With 10 opaque instances, an item whose first is 2 reads from instance 12, at byte 1152.
  const std::size_t blendedBase = opaque_.size();  // see-through instances follow the opaque ones
  const int fog = v.fog ? gl::kFog : 0;
  for (std::size_t i = 0; i < blended_.size(); ++i) {
    const BlendItem& item = blended_[i];
    const bool additive = item.mode == static_cast<int>(MaterialMode::Additive);
    // Additive adds its colour, weighted by alpha, to what is there. The other mode mixes by alpha
    // and accumulates the alpha channel separately, so the target's own alpha is not weighted
    // twice.
    if (additive)
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    else
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const int blend = fog | (additive ? gl::kAdditive : 0);
    if (item.isMesh) {
      const BatchKey& k = item.key;
      const gl::Program* p =
          UseVariant(true,
                     blend | gl::kTwoSided | (k.texture ? gl::kTextured : 0) |
                         (k.lit ? gl::kLit : 0) | (k.emissive ? gl::kEmissive : 0),
                     v);
      if (p == nullptr) continue;
      glBindTexture(GL_TEXTURE_2D, k.texture ? k.texture : resources_->whiteTexture());
      glUniform4f(p->Uniform("uUvTransform"), k.uv[0], k.uv[1], k.uv[2], k.uv[3]);
      resources_->BindInstances(*k.mesh,
                                (blendedBase + item.first) * sizeof(gl::GpuResources::Instance));
      glDrawElementsInstanced(GL_TRIANGLES, k.mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                              static_cast<GLsizei>(item.count));
      stats_.instances += static_cast<int>(item.count);
      stats_.triangles += k.mesh->indexCount / 3 * static_cast<int>(item.count);
    } else {
      const gl::Program* p = UseVariant(
          false, blend | (item.texture ? gl::kTextured : 0) | (item.round ? gl::kRound : 0), v);
      // Sprites drawn one after the other from neighbouring vertices, in the same way (the lines
      // of a trail, emitters side by side), go in one draw call: the same triangles in the
      // same order.
      std::size_t count = item.count;
      // Merging happens only between neighbours in the sorted list, so the far-to-near order
      // holds. An item covering vertices 0 to 18 takes in the next one only if that starts at 18.
      while (i + 1 < blended_.size()) {
        const BlendItem& next = blended_[i + 1];
        if (next.isMesh || next.first != item.first + count || next.mode != item.mode ||
            next.texture != item.texture || next.round != item.round)
          break;
        count += next.count;
        ++i;
      }
      // Checked after the merge, so a missing shader skips the merged items too and they are not
      // tried one by one.
      if (p == nullptr) continue;
      glBindVertexArray(spriteVao_);
      glBindTexture(GL_TEXTURE_2D, item.texture ? item.texture : resources_->whiteTexture());
      glDrawArrays(GL_TRIANGLES, static_cast<GLint>(item.first), static_cast<GLsizei>(count));
      stats_.triangles += static_cast<int>(count / 3);
    }
    ++stats_.drawCalls;
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

}  // namespace tinwing
