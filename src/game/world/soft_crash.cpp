/*
 * Softens a particle emitter in place, or restores it. The first Apply copies the emitter's
 * figures, and each call then writes every figure anew from that copy, so the look can be toggled
 * freely.
 */
#include "game/world/soft_crash.h"

#include <cmath>
#include <string>

#include "platform/log.h"
#include "platform/object.h"

namespace tinwing::game {

std::string SoftCrash::CheckFields() const {
  // NaN makes both range comparisons false, so it needs the finite test to be refused.
  for (float f : {BurstScale, SizeScale, AlphaScale, SpeedScale})
    if (!std::isfinite(f) || f < 0 || f > 1)
      return "BurstScale, SizeScale, AlphaScale and SpeedScale: must be from 0 to 1";
  if (!std::isfinite(LifetimeScale) || LifetimeScale < 1 || LifetimeScale > 4)
    return "LifetimeScale: must be from 1 to 4";
  return {};
}

void SoftCrash::Apply(bool on) {
  ParticleEmitter* emitter = object().Get<ParticleEmitter>();
  if (emitter == nullptr) {
    LogWarningOnce("SoftCrash.emitter." + object().name(),
                   "SoftCrash on \"" + object().name() + "\" has no ParticleEmitter to soften");
    return;
  }
  if (!kept_) {
    authored_ = {emitter->burstCount, emitter->startSize,  emitter->endSize, emitter->speed,
                 emitter->lifetime,   emitter->startColor, emitter->endColor};
    kept_ = true;
  }
  // Scaling the copy keeps repeated calls from compounding: a SizeScale of 0.6 applied twice stays
  // 0.6, not 0.36.
  const Figures& a = authored_;
  const float alpha = on ? AlphaScale : 1.0f;
  const float size = on ? SizeScale : 1.0f;
  // Rounded to the nearest whole particle: at 0.4, a burst of 20 becomes 8, and a burst of 1
  // becomes 0.
  emitter->burstCount =
      on ? static_cast<int>(std::lround(a.burstCount * BurstScale)) : a.burstCount;
  emitter->startSize = a.startSize * size;
  emitter->endSize = a.endSize * size;
  emitter->speed = a.speed * (on ? SpeedScale : 1.0f);
  emitter->lifetime = a.lifetime * (on ? LifetimeScale : 1.0f);
  emitter->startColor = a.startColor;
  emitter->startColor.a *= alpha;
  emitter->endColor = a.endColor;
  emitter->endColor.a *= alpha;
  on_ = on;
}

}  // namespace tinwing::game
