// Sound output through SDL2_mixer: opens the device, and from the mixer's post-mix hook renders
// the engine's published voices (see engine/audio/voice_bank.h) into every device block.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/audio_output.h"

namespace tinwing {

// Opens the default device at 48 kHz stereo (the device may choose another rate). Nullptr with
// `error` when there is no usable device (set SDL_AUDIODRIVER=dummy where there is no sound card).
std::unique_ptr<AudioOutput> OpenSdlAudioOutput(std::string& error);

}  // namespace tinwing
