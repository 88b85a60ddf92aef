// SDL2_mixer is opened at run time, not linked: its codec and synthesiser libraries (FluidSynth,
// GLib, JACK, ...) would otherwise be mapped before main(), and the sound output is opened only
// once the first frame is shown. The table holds the few functions the output calls, with the
// types of the header compiled against; the library is accepted with that header's major version
// and a minor version at least its own.
#pragma once

#include <SDL_mixer.h>

#include <string>

namespace tinwing {

#define TINWING_MIXER_FUNCTIONS(X) \
  X(Mix_Linked_Version)            \
  X(Mix_OpenAudioDevice)           \
  X(Mix_QuerySpec)                 \
  X(Mix_AllocateChannels)          \
  X(Mix_HookMusic)                 \
  X(Mix_CloseAudio)

struct MixerFunctions {
#define TINWING_MIXER_POINTER(name) decltype(&::name) name = nullptr;
  TINWING_MIXER_FUNCTIONS(TINWING_MIXER_POINTER)
#undef TINWING_MIXER_POINTER
};

// The file name of the SDL2_mixer library (one soname for every 2.x release).
inline constexpr const char* kMixerSoname = "libSDL2_mixer-2.0.so.0";

// Opens `soname` and fills `out`. False with `error` naming the library when it is missing, too
// old or lacks a function; the library stays loaded on success.
bool OpenMixerLibrary(const std::string& soname, MixerFunctions& out, std::string& error);

// The table of kMixerSoname, opened on the first call (any thread); nullptr with `error` when it
// cannot be used.
const MixerFunctions* LoadMixer(std::string& error);

}  // namespace tinwing
