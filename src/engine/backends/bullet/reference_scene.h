// A scene built on Bullet alone, with no engine around it: the yardstick the physics bench
// measures the engine's wrapper against. Boxes of 1 m and 1 kg on a static ground, laid out as
// the bench lays out its engine scene.
#pragma once

#include <memory>

namespace tinwing::physics_detail {

class ReferenceScene {
 public:
  // `boxes` boxes on a grid of 20 columns, 1.5 m apart, resting on the ground (top at y = 0).
  explicit ReferenceScene(int boxes);
  ~ReferenceScene();
  ReferenceScene(const ReferenceScene&) = delete;
  ReferenceScene& operator=(const ReferenceScene&) = delete;

  // One step of `dt` seconds, as the engine steps its world.
  void Step(float dt);
  // Wakes every box (they fall asleep once they rest).
  void WakeAll();
  int sleepingCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tinwing::physics_detail
