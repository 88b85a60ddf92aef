#include "game/flight/trail.h"

#include <cmath>

#include "platform/log.h"
#include "platform/world.h"

namespace tinwing::game {

namespace {

constexpr const char* kTint = "_TintColor";
constexpr int kGrey = 128;
// A phone held with this acceleration y (tilted back to the steering pose) shows no trail.
constexpr float kTiltRestY = 0.4f;

// Nearest whole number, an exact half going to the even neighbour; -1 outside 0..255.
int Channel(float value) {
  const float rounded = std::nearbyint(value);  // the default rounding: half to even
  if (!(rounded >= 0 && rounded <= 255)) return -1;
  return static_cast<int>(rounded);
}

}  // namespace

int Trail::TiltAlpha(float accelerationY) {
  const float a = accelerationY + kTiltRestY;
  if (!(a > 0)) return -1;
  return Channel(a * 255);
}

int Trail::AxisAlpha(float vertical) {
  if (vertical < 0) return Channel(vertical * -255);
  if (vertical > 0) return Channel(vertical * 255);
  return -1;  // no input, or not a number
}

LineRenderer* Trail::myLineRenderer() {
  if (LineRenderer* alive = _myLineRenderer.get()) return alive;
  _myLineRenderer = object().Get<LineRenderer>();
  if (!_myLineRenderer)
    LogWarningOnce("Trail.line." + object().name(),
                   "Trail on \"" + object().name() + "\" has no LineRenderer to tint");
  return _myLineRenderer.get();
}

void Trail::SetAlpha(int alpha) {
  if (alpha < 0) return;
  // The renderer's own material: other lines that share the content's material keep theirs.
  if (LineRenderer* line = myLineRenderer())
    line->material().SetColor32(kTint, kGrey, kGrey, kGrey, alpha);
}

void Trail::OnCreate() { SetAlpha(0); }

void Trail::FncLimitedMov() {
  const Input& input = world().input();
  if (input.hasAccelerometer())
    SetAlpha(TiltAlpha(input.acceleration().y));
  else
    SetAlpha(AxisAlpha(input.GetAxis("Vertical")));
}

}  // namespace tinwing::game
