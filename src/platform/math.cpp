// The platform math on GLM. GLM stays inside this file: game code sees only the value types of
// platform/math.h. Angles cross this boundary in degrees and GLM works in radians; quaternions and
// matrices are converted member by member (GLM's quaternion constructor takes w first).
#include "platform/math.h"

// gtx/ holds the from-to rotation; GLM marks the folder experimental.
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <cstring>

namespace tinwing {

namespace {

static_assert(sizeof(Mat4) == sizeof(glm::mat4),
              "Mat4 and glm::mat4 share one column-major layout");

glm::vec3 ToGlm(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 FromGlm(const glm::vec3& v) { return {v.x, v.y, v.z}; }
glm::quat ToGlm(Quat q) { return glm::quat(q.w, q.x, q.y, q.z); }
Quat FromGlm(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
glm::mat4 ToGlm(const Mat4& m) { return glm::make_mat4(&m.m[0][0]); }
Mat4 FromGlm(const glm::mat4& g) {
  Mat4 m;
  std::memcpy(m.m, glm::value_ptr(g), sizeof(m.m));
  return m;
}

// Wraps degrees into [0, 360). Rounding can turn a tiny negative angle into exactly 360.
float WrapDegrees(float degrees) {
  float wrapped = std::fmod(degrees, 360.0f);
  if (wrapped < 0) wrapped += 360.0f;
  if (wrapped >= 360.0f) wrapped = 0.0f;
  return wrapped;
}

// Any unit vector perpendicular to `v` (v need not be unit).
Vec3 AnyPerpendicular(Vec3 v) {
  Vec3 other = std::fabs(v.x) < 0.9f ? Vec3::Right() : Vec3::Up();
  return Normalize(Cross(v, other));
}

}  // namespace

float Dot(Vec3 a, Vec3 b) { return glm::dot(ToGlm(a), ToGlm(b)); }

Vec3 Cross(Vec3 a, Vec3 b) { return FromGlm(glm::cross(ToGlm(a), ToGlm(b))); }

Vec3 Normalize(Vec3 v) {
  // GLM divides by the length as it is; a zero or overflowing vector would come back as NaNs.
  const float length = v.Length();
  if (length <= 1e-12f || !std::isfinite(length)) return Vec3::Zero();
  return v / length;
}

float Distance(Vec3 a, Vec3 b) { return glm::distance(ToGlm(a), ToGlm(b)); }

Vec3 Lerp(Vec3 a, Vec3 b, float t) { return FromGlm(glm::mix(ToGlm(a), ToGlm(b), Clamp01(t))); }

Vec3 MoveTowards(Vec3 from, Vec3 to, float maxStep) {
  const Vec3 delta = to - from;
  const float distance = delta.Length();
  if (distance <= maxStep || distance == 0.0f) return to;
  return from + delta / distance * maxStep;
}

float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }

Color Lerp(Color a, Color b, float t) {
  const glm::vec4 mixed =
      glm::mix(glm::vec4(a.r, a.g, a.b, a.a), glm::vec4(b.r, b.g, b.b, b.a), Clamp01(t));
  return {mixed.r, mixed.g, mixed.b, mixed.a};
}

bool IsFinite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

Quat operator*(Quat a, Quat b) { return FromGlm(ToGlm(a) * ToGlm(b)); }

Vec3 operator*(Quat q, Vec3 v) { return FromGlm(ToGlm(q) * ToGlm(v)); }

Quat Inverse(Quat q) {
  if (Dot(q, q) <= 0.0f) return Quat::Identity();
  return FromGlm(glm::inverse(ToGlm(q)));
}

Quat NormalizeQuat(Quat q) {
  const float n = std::sqrt(Dot(q, q));
  if (n <= 1e-12f || !std::isfinite(n)) return Quat::Identity();
  return {q.x / n, q.y / n, q.z / n, q.w / n};
}

float Dot(Quat a, Quat b) { return glm::dot(ToGlm(a), ToGlm(b)); }

Quat AngleAxis(float degrees, Vec3 axis) {
  const Vec3 n = Normalize(axis);
  if (n == Vec3::Zero()) return Quat::Identity();
  return FromGlm(glm::angleAxis(glm::radians(degrees), ToGlm(n)));
}

Quat FromEuler(Vec3 degrees) {
  // Composed by hand: GLM's Euler constructor applies the axes in another order.
  return AngleAxis(degrees.y, Vec3::Up()) * AngleAxis(degrees.x, Vec3::Right()) *
         AngleAxis(degrees.z, Vec3::Forward());
}

Vec3 ToEuler(Quat q) {
  // R = Ry * Rx * Rz, the order FromEuler composes in (GLM's "YXZ"). GLM's own extraction spends
  // a sine and a cosine more than the three angles need, and Transform reads Euler angles often.
  const glm::mat3 r = glm::mat3_cast(ToGlm(NormalizeQuat(q)));
  // r[column][row]; column 2, row 1 is -sin(x).
  const float sinX = Clamp(-r[2][1], -1.0f, 1.0f);
  float x, y, z;
  if (std::fabs(sinX) > 0.99999f) {
    // Nose straight up or down: y and z turn about the same axis. Put it all in y, so a heading
    // reads back unchanged instead of split by rounding noise.
    x = sinX > 0 ? 90.0f : -90.0f;
    y = std::atan2(-r[0][2], r[0][0]) * kRadToDeg;
    z = 0;
  } else {
    x = std::asin(sinX) * kRadToDeg;
    y = std::atan2(r[2][0], r[2][2]) * kRadToDeg;
    z = std::atan2(r[0][1], r[1][1]) * kRadToDeg;
  }
  return {WrapDegrees(x), WrapDegrees(y), WrapDegrees(z)};
}

Quat FromToRotation(Vec3 from, Vec3 to) {
  const Vec3 a = Normalize(from), b = Normalize(to);
  if (a == Vec3::Zero() || b == Vec3::Zero()) return Quat::Identity();
  return NormalizeQuat(FromGlm(glm::rotation(ToGlm(a), ToGlm(b))));
}

Quat LookRotation(Vec3 forward, Vec3 up) {
  const Vec3 z = Normalize(forward);
  if (z == Vec3::Zero()) return Quat::Identity();
  if (Normalize(Cross(up, z)) == Vec3::Zero()) {
    // Looking along `up`: no roll is defined (GLM would return a degenerate basis), take the
    // shortest turn from straight ahead.
    return FromToRotation(Vec3::Forward(), z);
  }
  return NormalizeQuat(FromGlm(glm::quatLookAtLH(ToGlm(z), ToGlm(Normalize(up)))));
}

Quat Nlerp(Quat a, Quat b, float t) {
  t = Clamp01(t);
  glm::quat ga = ToGlm(a), gb = ToGlm(b);
  if (glm::dot(ga, gb) < 0) gb = -gb;
  return NormalizeQuat(FromGlm(ga * (1.0f - t) + gb * t));
}

float AngleBetween(Quat a, Quat b) {
  const float d = std::min(std::fabs(Dot(NormalizeQuat(a), NormalizeQuat(b))), 1.0f);
  return 2.0f * std::acos(d) * kRadToDeg;
}

Mat4 operator*(const Mat4& a, const Mat4& b) { return FromGlm(ToGlm(a) * ToGlm(b)); }

Mat4 TRS(Vec3 t, Quat r, Vec3 s) {
  glm::mat4 m = glm::mat4_cast(ToGlm(NormalizeQuat(r)));
  m[0] *= s.x;
  m[1] *= s.y;
  m[2] *= s.z;
  m[3] = glm::vec4(t.x, t.y, t.z, 1.0f);
  return FromGlm(m);
}

Mat4 Inverse(const Mat4& mat) {
  // In double: a placement far from the origin keeps its digits through the inverse.
  const glm::dmat4 m(ToGlm(mat));
  const double det = glm::determinant(m);
  // Singular means relative to the matrix's own scale: a scale of 0.001 on every axis is still
  // invertible. The translation column plays no part in the determinant, so it must not set the
  // scale either: a placement 1000 units from the origin is as invertible as one at it.
  double scale = 0;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row)
      if (c < 3 || row == 3) scale = std::max(scale, std::fabs(m[c][row]));
  if (!std::isfinite(det) || scale == 0 ||
      std::fabs(det) <= 1e-12 * scale * scale * scale * scale) {
    return Mat4::Identity();
  }
  return FromGlm(glm::mat4(glm::inverse(m)));
}

Mat4 Perspective(float fovYDegrees, float aspect, float nearZ, float farZ) {
  return FromGlm(glm::perspectiveLH_NO(glm::radians(fovYDegrees), aspect, nearZ, farZ));
}

Mat4 LookAtLH(Vec3 eye, Vec3 target, Vec3 up) {
  const Vec3 f = Normalize(target - eye);
  if (f == Vec3::Zero()) {
    // No view direction: look straight ahead from `eye` rather than hand NaNs to the renderer.
    Mat4 m;
    m.m[3][0] = -eye.x;
    m.m[3][1] = -eye.y;
    m.m[3][2] = -eye.z;
    return m;
  }
  if (Normalize(Cross(up, f)) == Vec3::Zero()) {
    // Looking along `up`: any up across the view direction gives a usable view.
    up = Cross(f, AnyPerpendicular(f));
  }
  return FromGlm(glm::lookAtLH(ToGlm(eye), ToGlm(target), ToGlm(up)));
}

Vec3 TransformPoint(const Mat4& m, Vec3 p) {
  const glm::vec4 r = ToGlm(m) * glm::vec4(p.x, p.y, p.z, 1.0f);
  // Projective matrices divide by w; affine ones have w == 1.
  if (r.w != 1.0f && r.w != 0.0f) return {r.x / r.w, r.y / r.w, r.z / r.w};
  return {r.x, r.y, r.z};
}

Vec3 TransformDirection(const Mat4& m, Vec3 d) {
  return FromGlm(glm::vec3(ToGlm(m) * glm::vec4(d.x, d.y, d.z, 0.0f)));
}

float Repeat(float t, float length) {
  if (!(length > 0)) return 0;
  const float r = t - std::floor(t / length) * length;
  return Clamp(r, 0.0f, length);
}

float DeltaAngle(float current, float target) {
  float delta = Repeat(target - current, 360.0f);
  if (delta > 180.0f) delta -= 360.0f;
  return delta;
}

}  // namespace tinwing
