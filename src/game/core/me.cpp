/*
 * Refills the cached placement from transform() whenever the reference reads as empty.
 */
#include "game/core/me.h"

namespace tinwing::game {

Transform& Me::myTransform() {
  if (Transform* alive = _myTransform.get()) return *alive;
  _myTransform = &transform();
  return *_myTransform;
}

}  // namespace tinwing::game
