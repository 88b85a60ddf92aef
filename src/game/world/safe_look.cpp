#include "game/world/safe_look.h"

namespace tinwing::game {

void SafeLook::Apply(bool on) {
  if (on && authored_.empty()) {
    authored_.reserve(Colours.size());
    for (const SafeColour& part : Colours) {
      const Material m = part.Renderer ? part.Renderer->sharedMaterial() : Material{};
      authored_.push_back({m.color, m.emissionColor});
    }
  }
  if (on || !authored_.empty()) {
    for (std::size_t i = 0; i < Colours.size(); ++i) {
      if (!Colours[i].Renderer) continue;
      Material& m = Colours[i].Renderer->material();
      m.color = on ? Colours[i].Colour : authored_[i].colour;
      m.emissionColor = on ? Colours[i].Emission : authored_[i].emission;
    }
  }
  if (Shape) Shape->SetActive(on);
  if (Plain) Plain->SetActive(!on);
  on_ = on;
}

}  // namespace tinwing::game
