// The reduced-motion form of a crash effect: fewer, smaller, fainter and slower particles that
// fade over a longer time, so a crash no longer flashes across the screen.
#pragma once

#include "platform/component.h"
#include "platform/math.h"
#include "platform/render.h"

namespace tinwing::game {

// Sits on an effect template beside its ParticleEmitter (which bursts as a copy is made, so the
// change has to be on the template). LookSwitches applies it once when a scene starts; it has no
// per-frame hook. Templates outlive scenes, so Apply(false) puts back the content's figures.
class SoftCrash : public Component {
 public:
  static constexpr const char* kTypeName = "SoftCrash";

  float BurstScale = 0.4f;     // particles in the burst
  float SizeScale = 0.6f;      // start and end size
  float AlphaScale = 0.45f;    // start and end alpha
  float SpeedScale = 0.5f;     // how fast the particles fly apart
  float LifetimeScale = 1.5f;  // how long they take to fade

  void Apply(bool on);
  bool on() const { return on_; }
  std::string CheckFields() const override;

  static void Describe(TypeBuilder<SoftCrash>& b) {
    b.Field<&SoftCrash::BurstScale>("BurstScale")
        .Field<&SoftCrash::SizeScale>("SizeScale")
        .Field<&SoftCrash::AlphaScale>("AlphaScale")
        .Field<&SoftCrash::SpeedScale>("SpeedScale")
        .Field<&SoftCrash::LifetimeScale>("LifetimeScale");
  }

 private:
  struct Figures {
    int burstCount = 0;
    float startSize = 0, endSize = 0, speed = 0, lifetime = 1;
    Color startColor, endColor;
  };
  Figures authored_;
  bool kept_ = false;  // authored_ holds the content's figures
  bool on_ = false;
};

}  // namespace tinwing::game
