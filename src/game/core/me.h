// A component base whose accessors find the sibling components of the same object once and
// cache them. A destroyed component is replaced by a fresh lookup; a missing one is looked up
// again at every access and comes back empty.
#pragma once

#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/component.h"
#include "platform/object.h"
#include "platform/physics.h"

namespace tinwing::game {

class Me : public Component {
 protected:
  // The object's own placement (always present).
  Transform& myTransform();
  // The first component of that kind on this object, or nullptr.
  Animation* myAnimation() { return Cached(_myAnimation); }
  AnimationStateMachine* myAnimator() { return Cached(_myAnimator); }
  AudioSource* myAudioSource() { return Cached(_myAudioSource); }
  RigidBody* myRigidbody() { return Cached(_myRigidbody); }
  NavigationAgent* myNavMeshAgent() { return Cached(_myNavMeshAgent); }
  Collider* myCollider() { return Cached(_myCollider); }

 private:
  template <class T>
  T* Cached(Ref<T>& cache) {
    if (T* alive = cache.get()) return alive;
    cache = object().Get<T>();
    return cache.get();
  }

  Ref<Transform> _myTransform;
  Ref<Animation> _myAnimation;
  Ref<AnimationStateMachine> _myAnimator;
  Ref<AudioSource> _myAudioSource;
  Ref<RigidBody> _myRigidbody;
  Ref<NavigationAgent> _myNavMeshAgent;
  Ref<Collider> _myCollider;
};

}  // namespace tinwing::game
