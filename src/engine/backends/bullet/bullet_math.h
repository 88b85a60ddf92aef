// Conversions between the engine's math types and Bullet's, and small pose helpers.
// Both use the same quaternion algebra, so values convert component by component.
#pragma once

#include <LinearMath/btTransform.h>

#include <cmath>
#include <cstdint>

#include "platform/math.h"
#include "platform/object.h"

namespace tinwing::physics_detail {

inline btVector3 ToBt(Vec3 v) { return btVector3(v.x, v.y, v.z); }
inline btQuaternion ToBt(Quat q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline btTransform ToBt(Vec3 p, Quat r) { return btTransform(ToBt(r), ToBt(p)); }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quat FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

inline bool IsFiniteQuat(Quat q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// A fingerprint of a placement and all its parents: changes whenever any of them is moved or
// re-parented (each placement's change counter only grows).
inline uint32_t ChangeSum(const Transform& t) {
  uint32_t s = 0;
  for (const Transform* p = &t; p; p = p->parent())
    s = s * 1000003u + p->changeCount() +
        static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p) >> 4);
  return s;
}

}  // namespace tinwing::physics_detail
