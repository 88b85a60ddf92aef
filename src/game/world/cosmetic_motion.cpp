/*
 * Advances a rotation and a UV offset by speed times frame time, finding the target component on
 * first use and keeping the reference.
 */
#include "game/world/cosmetic_motion.h"

#include "platform/log.h"
#include "platform/world.h"

namespace tinwing::game {

void AutoRotate::Rotate() {
  if (!myTransform) myTransform = &transform();
  myTransform->Rotate(RotateSpeed * world().time().deltaTime());
}

void UVRectMove::OnFrame() {
  if (!MoveUV) return;
  const float dt = world().time().deltaTime();
  // At MoveXSpeed 0.5, a 0.02 s frame adds 0.01.
  pos.x += MoveXSpeed * dt;
  pos.y += MoveYSpeed * dt;
  // Retried each frame until a RawImage is found.
  if (!myImage) myImage = object().Get<RawImage>();
  if (!myImage) {
    LogWarningOnce("UVRectMove.image." + object().name(),
                   "UVRectMove on \"" + object().name() + "\" has no RawImage to scroll");
    return;
  }
  myImage->uvRect = UiRect{pos.x, pos.y, 1, 1};
}

}  // namespace tinwing::game
