// Placements and scene objects (declared in platform/object.h). Every change that the find
// indexes or the enable hooks depend on goes straight to the scene graph that owns the object.
// World poses are computed from the parent chain on each call; hierarchies in this game are
// shallow, and nothing has to be kept in step when a parent moves.
#include "platform/object.h"

#include <cmath>

#include "engine/core/scene_graph.h"
#include "platform/log.h"

namespace tinwing {
namespace {

Vec3 Mul(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
// A divisor near zero returns the numerator unchanged, so a parent flattened to scale 0 does not
// produce infinities.
float SafeDiv(float a, float b) { return std::fabs(b) < 1e-12f ? a : a / b; }
Vec3 Div(Vec3 a, Vec3 b) { return {SafeDiv(a.x, b.x), SafeDiv(a.y, b.y), SafeDiv(a.z, b.z)}; }

}  // namespace

// --- Transform ---

void Transform::Touched() {
  // Only this transform's count rises; children keep theirs even though their world poses move
  // too.
  ++changeCount_;
  object_->graph_->NotePlacementChange();
}

void Transform::SetLocalPosition(Vec3 p) {
  localPosition_ = p;
  Touched();
}

void Transform::SetLocalRotation(Quat r) {
  // Normalizing here stops repeated Rotate calls from drifting away from unit length.
  localRotation_ = NormalizeQuat(r);
  Touched();
}

void Transform::SetLocalScale(Vec3 s) {
  localScale_ = s;
  Touched();
}

Vec3 Transform::position() const {
  return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

Quat Transform::rotation() const {
  return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

Vec3 Transform::lossyScale() const {
  // The product is per axis and ignores rotation, so it is inexact below a rotated child of an
  // unevenly scaled parent.
  return parent_ ? Mul(parent_->lossyScale(), localScale_) : localScale_;
}

void Transform::SetPosition(Vec3 p) {
  // Under an unrotated parent at x = 10 with scale 2, a world x of 14 is stored as local 2.
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(Quat r) {
  // Solves parent rotation * local = r for the local rotation.
  SetLocalRotation(parent_ ? Inverse(parent_->rotation()) * r : r);
}

void Transform::SetPositionAndRotation(Vec3 p, Quat r) {
  SetPosition(p);
  SetRotation(r);
}

Mat4 Transform::localToWorld() const {
  Mat4 local = TRS(localPosition_, localRotation_, localScale_);
  return parent_ ? parent_->localToWorld() * local : local;
}

Vec3 Transform::TransformPoint(Vec3 local) const {
  return tinwing::TransformPoint(localToWorld(), local);
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  return tinwing::TransformPoint(worldToLocal(), world);
}

void Transform::Translate(Vec3 delta, bool ownAxes) {
  // The delta is in world units either way; ownAxes turns it by the rotation but does not scale
  // it.
  SetPosition(position() + (ownAxes ? rotation() * delta : delta));
}

void Transform::Rotate(Vec3 degrees) { SetLocalRotation(localRotation_ * FromEuler(degrees)); }

void Transform::SetParent(Transform* newParent, bool keepWorldPose) {
  if (newParent == parent_) return;
  // The walk starts at newParent itself, so it also catches self-parenting. A cycle would make
  // every walk up the parent chain endless.
  for (Transform* p = newParent; p != nullptr; p = p->parent_) {
    if (p == this) {
      LogWarning("SetParent: '" + object_->name() +
                 "' cannot be placed under itself or its own child");
      return;
    }
  }
  if (newParent != nullptr && newParent->object_->templateObject() != object_->templateObject()) {
    LogWarning("SetParent: '" + object_->name() + "' cannot mix template and scene objects");
    return;
  }
  // The world pose must be read before parent_ changes, because these getters go through it.
  Vec3 worldPos = position();
  Quat worldRot = rotation();
  Vec3 worldScale = lossyScale();
  if (parent_ != nullptr) {
    auto& kids = parent_->children_;
    for (auto it = kids.begin(); it != kids.end(); ++it)
      if (*it == this) {
        kids.erase(it);
        break;
      }
  }
  parent_ = newParent;
  if (parent_ != nullptr) parent_->children_.push_back(this);
  if (keepWorldPose) {
    // The fields are set directly so that Touched runs once for the whole move. A world scale of 6
    // under a parent of scale 3 becomes local 2.
    localPosition_ = parent_ ? parent_->InverseTransformPoint(worldPos) : worldPos;
    localRotation_ = NormalizeQuat(parent_ ? Inverse(parent_->rotation()) * worldRot : worldRot);
    localScale_ = parent_ ? Div(worldScale, parent_->lossyScale()) : worldScale;
  }
  Touched();
  // Whether the object is active in the hierarchy can change with its new ancestors.
  object_->graph_->OnActiveChanged(*object_);
}

// Follows names separated by slashes, one level per part, so "arm/hand" finds hand under arm. The
// first child with a matching name is taken without backtracking to a later namesake. An empty
// path gives null.
Transform* Transform::FindChild(std::string_view path) const {
  const Transform* at = this;
  while (!path.empty()) {
    std::size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* child : at->children_)
      if (child->object_->name() == part) {
        next = child;
        break;
      }
    if (next == nullptr) return nullptr;
    at = next;
    // Adding 1 to npos wraps to 0, which would leave the path unshortened and search for the same
    // name a level deeper.
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return at == this ? nullptr : const_cast<Transform*>(at);
}

// An object without a parent is its own root.
Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_ != nullptr) t = t->parent_;
  return t;
}

// --- SceneObject ---

SceneObject::SceneObject() { transform_.object_ = this; }

SceneObject::~SceneObject() = default;

void SceneObject::SetName(std::string n) { graph_->Rename(*this, std::move(n)); }

void SceneObject::SetTag(std::string t) { graph_->Retag(*this, std::move(t)); }

void SceneObject::SetActive(bool active) {
  // Setting the same value again does not reach the graph.
  if (active == activeSelf_) return;
  activeSelf_ = active;
  graph_->OnActiveChanged(*this);
}

Component* SceneObject::AddComponent(const ComponentType& type) {
  return graph_->NewComponent(*this, type);
}

}  // namespace tinwing
