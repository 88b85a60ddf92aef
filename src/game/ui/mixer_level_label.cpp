/*
 * Rewrites the label from the mixer's current value every frame, so a level changed elsewhere
 * shows up without any notification.
 */
#include "game/ui/mixer_level_label.h"

#include <cmath>

#include "platform/object.h"

namespace tinwing::game {

std::string MixerLevelLabel::CheckFields() const {
  if (!Mixer) return "Mixer: must be set";
  if (Parameter.empty()) return "Parameter: must name one of the mixer's levels";
  return {};
}

std::string MixerLevelLabel::LevelText(const AudioMixer* mixer, const std::string& parameter) {
  float db = 0;
  if (mixer == nullptr || !mixer->GetFloat(parameter, db) || !std::isfinite(db)) return "-- dB";
  // Halves round away from zero: -12.5 gives "-13 dB".
  const long rounded = std::lround(db);
  return std::to_string(rounded == 0 ? 0 : rounded) + " dB";
}

void MixerLevelLabel::OnFrame() {
  // Searched again each frame until a Text is found.
  if (!Label) Label = object().Get<Text>();
  if (!Label) return;
  Label->text = LevelText(Mixer.get(), Parameter);
}

}  // namespace tinwing::game
