// Vectors, rotations and matrices of the world frame.
// World frame: x right, y up, z forward (direction of flight); left-handed; angles in degrees.
// A rotation from angles (x, y, z) applies z first, then x, then y. Positive x lowers the nose,
// positive z lifts the right wing.
#pragma once

#include <cmath>
#include <cstdint>

namespace tinwing {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDegToRad = kPi / 180.0f;
constexpr float kRadToDeg = 180.0f / kPi;

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  constexpr bool operator==(const Vec2&) const = default;
  float Length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vec3& operator+=(Vec3 o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  Vec3& operator-=(Vec3 o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  Vec3& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  constexpr bool operator==(const Vec3&) const = default;
  float Length() const { return std::sqrt(x * x + y * y + z * z); }
  constexpr float LengthSquared() const { return x * x + y * y + z * z; }
  static constexpr Vec3 Zero() { return {0, 0, 0}; }
  static constexpr Vec3 One() { return {1, 1, 1}; }
  static constexpr Vec3 Right() { return {1, 0, 0}; }
  static constexpr Vec3 Up() { return {0, 1, 0}; }
  static constexpr Vec3 Forward() { return {0, 0, 1}; }
};
inline constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }

struct Vec4 {
  float x = 0, y = 0, z = 0, w = 0;
  constexpr Vec4() = default;
  constexpr Vec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  constexpr bool operator==(const Vec4&) const = default;
};

// Linear colour with alpha, components 0..1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr bool operator==(const Color&) const = default;
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

// Unit quaternion (x, y, z, w).
struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quat() = default;
  constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  static constexpr Quat Identity() { return {0, 0, 0, 1}; }
  constexpr bool operator==(const Quat&) const = default;
};

// Column-major 4x4 matrix: m[column][row].
struct Mat4 {
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  static Mat4 Identity() { return {}; }
};

float Dot(Vec3 a, Vec3 b);
Vec3 Cross(Vec3 a, Vec3 b);
Vec3 Normalize(Vec3 v);  // zero stays zero
float Distance(Vec3 a, Vec3 b);
Vec3 Lerp(Vec3 a, Vec3 b, float t);  // t clamped to 0..1
Vec3 MoveTowards(Vec3 from, Vec3 to, float maxStep);
float Lerp(float a, float b, float t);  // a + (b - a) * t, t clamped to 0..1
float Clamp(float v, float lo, float hi);
float Clamp01(float v);
Color Lerp(Color a, Color b, float t);
bool IsFinite(Vec3 v);

Quat operator*(Quat a, Quat b);  // a then... standard product: (a*b) rotates by b first, then a
Vec3 operator*(Quat q, Vec3 v);  // rotate v by q
Quat Inverse(Quat q);
Quat NormalizeQuat(Quat q);
float Dot(Quat a, Quat b);
Quat FromEuler(Vec3 degrees);  // z, then x, then y
Vec3 ToEuler(Quat q);          // degrees, each in [0, 360)
Quat AngleAxis(float degrees, Vec3 axis);
Quat FromToRotation(Vec3 from, Vec3 to);  // shortest rotation taking `from` to `to`
Quat LookRotation(Vec3 forward, Vec3 up = Vec3::Up());
Quat Nlerp(Quat a, Quat b, float t);  // normalised lerp along the shorter arc, t clamped to 0..1
float AngleBetween(Quat a, Quat b);   // degrees

Mat4 operator*(const Mat4& a, const Mat4& b);
Mat4 TRS(Vec3 t, Quat r, Vec3 s);
Mat4 Inverse(const Mat4& m);  // general inverse; identity when singular
Mat4 Perspective(float fovYDegrees, float aspect, float nearZ,
                 float farZ);  // left-handed, depth -1..1
Mat4 LookAtLH(Vec3 eye, Vec3 target, Vec3 up);
Vec3 TransformPoint(const Mat4& m, Vec3 p);
Vec3 TransformDirection(const Mat4& m, Vec3 d);  // no translation

// Angle helpers (degrees).
float DeltaAngle(float current, float target);  // shortest signed difference, -180..180
float Repeat(float t, float length);

}  // namespace tinwing
