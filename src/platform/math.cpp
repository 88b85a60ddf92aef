#include "platform/math.h"

#include <algorithm>

namespace tinwing {

namespace {

constexpr float kEpsilon = 1e-6f;

// Wraps degrees into [0, 360). Rounding can turn a tiny negative angle into exactly 360.
float WrapDegrees(float degrees) {
  float wrapped = std::fmod(degrees, 360.0f);
  if (wrapped < 0) wrapped += 360.0f;
  if (wrapped >= 360.0f) wrapped = 0.0f;
  return wrapped;
}

// Quaternion from an orthonormal basis given as the images of the x, y and z axes.
Quat FromBasis(Vec3 xAxis, Vec3 yAxis, Vec3 zAxis) {
  // Rotation matrix r[row][col] with columns xAxis, yAxis, zAxis.
  const float m00 = xAxis.x, m01 = yAxis.x, m02 = zAxis.x;
  const float m10 = xAxis.y, m11 = yAxis.y, m12 = zAxis.y;
  const float m20 = xAxis.z, m21 = yAxis.z, m22 = zAxis.z;
  const float trace = m00 + m11 + m22;
  Quat q;
  if (trace > 0) {
    const float s = std::sqrt(trace + 1.0f) * 2.0f;
    q.w = 0.25f * s;
    q.x = (m21 - m12) / s;
    q.y = (m02 - m20) / s;
    q.z = (m10 - m01) / s;
  } else if (m00 > m11 && m00 > m22) {
    const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q.w = (m21 - m12) / s;
    q.x = 0.25f * s;
    q.y = (m01 + m10) / s;
    q.z = (m02 + m20) / s;
  } else if (m11 > m22) {
    const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q.w = (m02 - m20) / s;
    q.x = (m01 + m10) / s;
    q.y = 0.25f * s;
    q.z = (m12 + m21) / s;
  } else {
    const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q.w = (m10 - m01) / s;
    q.x = (m02 + m20) / s;
    q.y = (m12 + m21) / s;
    q.z = 0.25f * s;
  }
  return NormalizeQuat(q);
}

// Any unit vector perpendicular to `v` (v need not be unit).
Vec3 AnyPerpendicular(Vec3 v) {
  Vec3 other = std::fabs(v.x) < 0.9f ? Vec3::Right() : Vec3::Up();
  return Normalize(Cross(v, other));
}

}  // namespace

float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vec3 Cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Vec3 Normalize(Vec3 v) {
  const float length = v.Length();
  if (length <= 1e-12f || !std::isfinite(length)) return Vec3::Zero();
  return v / length;
}

float Distance(Vec3 a, Vec3 b) { return (a - b).Length(); }

Vec3 Lerp(Vec3 a, Vec3 b, float t) {
  t = Clamp01(t);
  return a + (b - a) * t;
}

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
  t = Clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

bool IsFinite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

Quat operator*(Quat a, Quat b) {
  return {
      a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
      a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Vec3 operator*(Quat q, Vec3 v) {
  // v' = v + 2w(u x v) + 2u x (u x v), u the vector part.
  const Vec3 u{q.x, q.y, q.z};
  const Vec3 t = Cross(u, v) * 2.0f;
  return v + t * q.w + Cross(u, t);
}

Quat Inverse(Quat q) {
  const float n = Dot(q, q);
  if (n <= 0.0f) return Quat::Identity();
  return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

Quat NormalizeQuat(Quat q) {
  const float n = std::sqrt(Dot(q, q));
  if (n <= 1e-12f || !std::isfinite(n)) return Quat::Identity();
  return {q.x / n, q.y / n, q.z / n, q.w / n};
}

float Dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

Quat AngleAxis(float degrees, Vec3 axis) {
  const Vec3 n = Normalize(axis);
  if (n == Vec3::Zero()) return Quat::Identity();
  const float half = degrees * kDegToRad * 0.5f;
  const float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quat FromEuler(Vec3 degrees) {
  return AngleAxis(degrees.y, Vec3::Up()) * AngleAxis(degrees.x, Vec3::Right()) *
         AngleAxis(degrees.z, Vec3::Forward());
}

Vec3 ToEuler(Quat q) {
  q = NormalizeQuat(q);
  // Entries of the rotation matrix R = Ry * Rx * Rz that the decomposition needs.
  const float r02 = 2 * (q.x * q.z + q.w * q.y);
  const float r22 = 1 - 2 * (q.x * q.x + q.y * q.y);
  const float r12 = 2 * (q.y * q.z - q.w * q.x);
  const float r10 = 2 * (q.x * q.y + q.w * q.z);
  const float r11 = 1 - 2 * (q.x * q.x + q.z * q.z);
  const float r20 = 2 * (q.x * q.z - q.w * q.y);
  const float r00 = 1 - 2 * (q.y * q.y + q.z * q.z);
  const float sinX = Clamp(-r12, -1.0f, 1.0f);
  float x, y, z;
  if (std::fabs(sinX) > 0.99999f) {
    // Nose straight up or down: y and z turn about the same axis; put it all in y.
    x = sinX > 0 ? 90.0f : -90.0f;
    y = std::atan2(-r20, r00) * kRadToDeg;
    z = 0;
  } else {
    x = std::asin(sinX) * kRadToDeg;
    y = std::atan2(r02, r22) * kRadToDeg;
    z = std::atan2(r10, r11) * kRadToDeg;
  }
  return {WrapDegrees(x), WrapDegrees(y), WrapDegrees(z)};
}

Quat FromToRotation(Vec3 from, Vec3 to) {
  const Vec3 a = Normalize(from), b = Normalize(to);
  if (a == Vec3::Zero() || b == Vec3::Zero()) return Quat::Identity();
  const float d = Dot(a, b);
  if (d >= 1.0f - kEpsilon) return Quat::Identity();
  if (d <= -1.0f + kEpsilon) {
    // Opposite directions: half a turn about any perpendicular axis.
    const Vec3 axis = AnyPerpendicular(a);
    return {axis.x, axis.y, axis.z, 0.0f};
  }
  const Vec3 c = Cross(a, b);
  return NormalizeQuat({c.x, c.y, c.z, 1.0f + d});
}

Quat LookRotation(Vec3 forward, Vec3 up) {
  const Vec3 z = Normalize(forward);
  if (z == Vec3::Zero()) return Quat::Identity();
  Vec3 x = Normalize(Cross(up, z));
  if (x == Vec3::Zero()) {
    // Looking along `up`: no roll is defined, take the shortest turn from straight ahead.
    return FromToRotation(Vec3::Forward(), z);
  }
  const Vec3 y = Cross(z, x);
  return FromBasis(x, y, z);
}

Quat Nlerp(Quat a, Quat b, float t) {
  t = Clamp01(t);
  if (Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
  return NormalizeQuat(
      {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t});
}

float AngleBetween(Quat a, Quat b) {
  const float d = std::min(std::fabs(Dot(NormalizeQuat(a), NormalizeQuat(b))), 1.0f);
  return 2.0f * std::acos(d) * kRadToDeg;
}

Mat4 operator*(const Mat4& a, const Mat4& b) {
  Mat4 r;
  for (int c = 0; c < 4; ++c) {
    for (int row = 0; row < 4; ++row) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a.m[k][row] * b.m[c][k];
      r.m[c][row] = sum;
    }
  }
  return r;
}

Mat4 TRS(Vec3 t, Quat r, Vec3 s) {
  r = NormalizeQuat(r);
  const Vec3 xAxis = r * Vec3::Right() * s.x;
  const Vec3 yAxis = r * Vec3::Up() * s.y;
  const Vec3 zAxis = r * Vec3::Forward() * s.z;
  Mat4 m;
  m.m[0][0] = xAxis.x;
  m.m[0][1] = xAxis.y;
  m.m[0][2] = xAxis.z;
  m.m[0][3] = 0;
  m.m[1][0] = yAxis.x;
  m.m[1][1] = yAxis.y;
  m.m[1][2] = yAxis.z;
  m.m[1][3] = 0;
  m.m[2][0] = zAxis.x;
  m.m[2][1] = zAxis.y;
  m.m[2][2] = zAxis.z;
  m.m[2][3] = 0;
  m.m[3][0] = t.x;
  m.m[3][1] = t.y;
  m.m[3][2] = t.z;
  m.m[3][3] = 1;
  return m;
}

Mat4 Inverse(const Mat4& mat) {
  // Cofactor expansion on the flat column-major array, in double for accuracy.
  double m[16], inv[16];
  for (int i = 0; i < 16; ++i) m[i] = mat.m[i / 4][i % 4];
  inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
           m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
  inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] -
           m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
  inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
           m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
  inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] -
            m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
  inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] -
           m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
  inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
           m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
  inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
           m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
  inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
            m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
  inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
           m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
  inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
           m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
  inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
            m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
  inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
            m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
  inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
           m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
  inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
           m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
  inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
            m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
  inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
            m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
  const double det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
  // Relative test: a scale of 0.001 on every axis is still invertible. The translation column
  // (m[12..14]) plays no part in the determinant, so it must not set the scale either: a placement
  // 1000 units from the origin is as invertible as one at it.
  double scale = 0;
  for (int i = 0; i < 16; ++i)
    if (i < 12 || i > 14) scale = std::max(scale, std::fabs(m[i]));
  if (!std::isfinite(det) || scale == 0 ||
      std::fabs(det) <= 1e-12 * scale * scale * scale * scale) {
    return Mat4::Identity();
  }
  Mat4 r;
  for (int i = 0; i < 16; ++i) r.m[i / 4][i % 4] = static_cast<float>(inv[i] / det);
  return r;
}

Mat4 Perspective(float fovYDegrees, float aspect, float nearZ, float farZ) {
  const float f = 1.0f / std::tan(fovYDegrees * kDegToRad * 0.5f);
  Mat4 m;
  for (auto& column : m.m) std::fill(column, column + 4, 0.0f);
  m.m[0][0] = f / aspect;
  m.m[1][1] = f;
  m.m[2][2] = (farZ + nearZ) / (farZ - nearZ);
  m.m[2][3] = 1.0f;
  m.m[3][2] = -(2.0f * farZ * nearZ) / (farZ - nearZ);
  return m;
}

Mat4 LookAtLH(Vec3 eye, Vec3 target, Vec3 up) {
  const Vec3 f = Normalize(target - eye);
  Vec3 s = Normalize(Cross(up, f));
  if (s == Vec3::Zero()) s = AnyPerpendicular(f);
  const Vec3 u = Cross(f, s);
  Mat4 m;
  m.m[0][0] = s.x;
  m.m[1][0] = s.y;
  m.m[2][0] = s.z;
  m.m[0][1] = u.x;
  m.m[1][1] = u.y;
  m.m[2][1] = u.z;
  m.m[0][2] = f.x;
  m.m[1][2] = f.y;
  m.m[2][2] = f.z;
  m.m[3][0] = -Dot(s, eye);
  m.m[3][1] = -Dot(u, eye);
  m.m[3][2] = -Dot(f, eye);
  return m;
}

Vec3 TransformPoint(const Mat4& m, Vec3 p) {
  const float x = m.m[0][0] * p.x + m.m[1][0] * p.y + m.m[2][0] * p.z + m.m[3][0];
  const float y = m.m[0][1] * p.x + m.m[1][1] * p.y + m.m[2][1] * p.z + m.m[3][1];
  const float z = m.m[0][2] * p.x + m.m[1][2] * p.y + m.m[2][2] * p.z + m.m[3][2];
  const float w = m.m[0][3] * p.x + m.m[1][3] * p.y + m.m[2][3] * p.z + m.m[3][3];
  // Projective matrices divide by w; affine ones have w == 1.
  if (w != 1.0f && w != 0.0f) return {x / w, y / w, z / w};
  return {x, y, z};
}

Vec3 TransformDirection(const Mat4& m, Vec3 d) {
  return {m.m[0][0] * d.x + m.m[1][0] * d.y + m.m[2][0] * d.z,
          m.m[0][1] * d.x + m.m[1][1] * d.y + m.m[2][1] * d.z,
          m.m[0][2] * d.x + m.m[1][2] * d.y + m.m[2][2] * d.z};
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
