// Shows a level the audio mixer holds now ("MusicVol", "SfxVol") on a text label, in whole
// decibels ("-80 dB"). It reads the mixer itself, so the settings screen shows what is heard, not
// only where its slider stands.
#pragma once

#include <memory>
#include <string>

#include "platform/audio.h"
#include "platform/component.h"
#include "platform/reflect.h"
#include "platform/ui_widgets.h"

namespace tinwing::game {

class MixerLevelLabel : public Component {
 public:
  static constexpr const char* kTypeName = "MixerLevelLabel";

  std::shared_ptr<AudioMixer> Mixer;  // the game's mixer
  std::string Parameter;              // an exposed level of it
  Ref<Text> Label;                    // unset: the Text on this object

  void OnFrame() override;
  // "-12 dB": the level rounded to whole decibels; "-- dB" when the mixer has no such level.
  static std::string LevelText(const AudioMixer* mixer, const std::string& parameter);

  std::string CheckFields() const override;

  static void Describe(TypeBuilder<MixerLevelLabel>& b) {
    b.Field<&MixerLevelLabel::Mixer>("Mixer")
        .Field<&MixerLevelLabel::Parameter>("Parameter")
        .Field<&MixerLevelLabel::Label>("Label");
  }
};

}  // namespace tinwing::game
