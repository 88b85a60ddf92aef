/*
 * Opens an audio device through the run-time mixer table and feeds it from a VoiceBank. Publish
 * hands voices to the bank, while the mixer's music hook calls Fill on the audio thread, which
 * renders float stereo and converts it to the device's sample format. Setup goes library, SDL
 * audio, device, hook, and teardown runs backwards.
 */
#include "engine/audio/audio_output.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "engine/audio/voice_bank.h"
#include "engine/backends/mixer/mixer_library.h"

namespace tinwing {

namespace {

constexpr int kRequestedRate = 48000;
constexpr int kBlockFrames = 512;  // about 10 ms at 48 kHz
constexpr int kMaxBlockFrames = 16384;

class SdlAudioOutput : public AudioOutput {
 public:
  SdlAudioOutput(const MixerFunctions& mix, int rate, Uint16 format, int channels)
      : mixer_(mix), bank_(rate), format_(format), channels_(channels), mix_(2 * kMaxBlockFrames) {}

  ~SdlAudioOutput() override {
    // Unhooked first, so that no callback reaches the bank or buffer once they are destroyed.
    mixer_.Mix_HookMusic(nullptr, nullptr);
    mixer_.Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  // Kept out of the constructor because Fill may run as soon as this is set, and it needs a
  // complete object at a fixed address.
  void Hook() { mixer_.Mix_HookMusic(&SdlAudioOutput::Fill, this); }

  void Publish(const std::vector<PublishedVoice>& voices) override { bank_.Publish(voices); }
  int sampleRate() const override { return bank_.sampleRate(); }
  OutputStats stats() const override { return bank_.stats(); }

 private:
  static void Fill(void* self, Uint8* stream, int bytes) {
    static_cast<SdlAudioOutput*>(self)->FillBlock(stream, bytes);
  }

  void FillBlock(Uint8* stream, int bytes) {
    int sampleBytes = SDL_AUDIO_BITSIZE(format_) / 8;
    int frameBytes = sampleBytes * channels_;
    // Whole frames only: 16-bit stereo has 4-byte frames, so 2048 bytes make 512 frames.
    int frames = frameBytes > 0 ? bytes / frameBytes : 0;
    int done = 0;
    while (done < frames) {
      // A block larger than mix_ is rendered in pieces: 20000 frames go as 16384 and then 3616.
      int n = std::min(frames - done, kMaxBlockFrames);
      bank_.Render(mix_.data(), n);
      Uint8* out = stream + static_cast<std::size_t>(done) * frameBytes;
      for (int i = 0; i < n; ++i) {
        for (int c = 0; c < channels_; ++c) {
          // Stereo goes to the first two channels; any further ones stay silent.
          float v = c < 2 ? mix_[2 * i + c] : 0.0f;
          Uint8* dst = out + static_cast<std::size_t>(i) * frameBytes + c * sampleBytes;
          if (format_ == AUDIO_F32SYS) {
            SDL_memcpy(dst, &v, 4);
          } else if (format_ == AUDIO_S32SYS) {
            // The largest float below 2^31. 2147483647 would round up to 2^31 as a float, and a
            // full-scale sample of 1.0 would then overflow the cast.
            Sint32 s = static_cast<Sint32>(v * 2147483520.0f);
            SDL_memcpy(dst, &s, 4);
          } else if (format_ == AUDIO_U8) {
            *dst = static_cast<Uint8>(128 + static_cast<int>(v * 127.0f));
          } else if (format_ == AUDIO_S8) {
            *reinterpret_cast<Sint8*>(dst) = static_cast<Sint8>(v * 127.0f);
          } else {
            Sint16 s = static_cast<Sint16>(v * 32767.0f);
            SDL_memcpy(dst, &s, 2);
          }
        }
      }
      done += n;
    }
  }

  const MixerFunctions& mixer_;
  VoiceBank bank_;
  Uint16 format_;
  int channels_;
  // Interleaved stereo scratch, sized once so that the audio callback does not allocate.
  std::vector<float> mix_;
};

}  // namespace

std::unique_ptr<AudioOutput> OpenSdlAudioOutput(std::string& error) {
  std::string unavailable;
  const MixerFunctions* mixer = LoadMixer(unavailable);
  if (mixer == nullptr) {
    error = "SDL2_mixer is not available (" + unavailable + ")";
    return nullptr;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("cannot start SDL audio: ") + SDL_GetError();
    return nullptr;
  }
  // Only the rate may differ from the request; SDL converts if the hardware wants another format
  // or channel count.
  if (mixer->Mix_OpenAudioDevice(kRequestedRate, AUDIO_S16SYS, 2, kBlockFrames, nullptr,
                                 SDL_AUDIO_ALLOW_FREQUENCY_CHANGE) != 0) {
    error = std::string("cannot open the audio device: ") + Mix_GetError() +
            " (without a sound card, SDL_AUDIODRIVER=dummy runs with a silent device)";
    // The message is built before this shutdown, which could change SDL's error text. The call
    // balances the SDL_InitSubSystem above.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  int rate = 0, channels = 0;
  Uint16 format = 0;
  // The bank must render at the rate actually obtained, or pitch and speed would be off.
  if (mixer->Mix_QuerySpec(&rate, &format, &channels) == 0 || rate <= 0 || channels <= 0) {
    error = std::string("audio device reports no format: ") + Mix_GetError();
    mixer->Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  // The engine renders every voice itself; SDL_mixer's own channels stay unused.
  mixer->Mix_AllocateChannels(0);
  auto output = std::make_unique<SdlAudioOutput>(*mixer, rate, format, channels);
  output->Hook();
  return output;
}

}  // namespace tinwing
