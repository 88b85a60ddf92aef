// Installs sound and video: component types, the loaders of clips, mixers and video clips, the
// audio and video subsystems, and (when asked) the SDL2_mixer output.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_output.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/mixer_file.h"
#include "engine/backends/ffmpeg/audio_file_decoder.h"
#include "engine/backends/ffmpeg/ffmpeg_load.h"
#include "engine/backends/ffmpeg/video_decoder.h"
#include "engine/engine.h"
#include "engine/install.h"
#include "engine/video/video_playback_state.h"
#include "engine/video/video_system.h"
#include "platform/audio.h"
#include "platform/log.h"
#include "platform/video.h"

namespace tinwing {

namespace {

// Sound files larger than this are refused before reading (a 10-minute stereo WAV is ~100 MB).
constexpr long kMaxSoundFileBytes = 128L * 1024 * 1024;
constexpr long kMaxMixerFileBytes = 1024 * 1024;
// Sounds longer than this (music) are streamed from their file while they play rather than
// decoded whole at load: a minute of stereo is 23 MB decoded, and decoding it delays the scene.
constexpr double kStreamLongerThanSeconds = 8;

bool ReadWholeFile(const std::string& path, long limit, std::vector<uint8_t>& out,
                   std::string& error) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    error = "cannot open the file";
    return false;
  }
  std::fseek(f, 0, SEEK_END);
  long size = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  if (size < 0 || size > limit) {
    std::fclose(f);
    error =
        size < 0 ? "cannot read the file" : "file too large (" + std::to_string(size) + " bytes)";
    return false;
  }
  out.resize(static_cast<std::size_t>(size));
  bool ok = size == 0 || std::fread(out.data(), 1, out.size(), f) == out.size();
  std::fclose(f);
  if (!ok) error = "cannot read the file";
  return ok;
}

// Every sound file, WAV or compressed, goes through FFmpeg, which also resamples it to the rate
// the device plays at. Short sounds are decoded whole; long ones are streamed.
std::shared_ptr<Asset> LoadAudioClip(const std::string& path, std::string& error) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) {
    error = "cannot open the file";
    return nullptr;
  }
  if (size > static_cast<std::uintmax_t>(kMaxSoundFileBytes)) {
    error = "file too large (" + std::to_string(size) + " bytes)";
    return nullptr;
  }
  auto clip = std::make_shared<AudioClip>();
  // Without the decoders the sound stays silent: an empty clip plays nothing, and the scene
  // that uses it still loads (the missing libraries were reported once).
  if (!FfmpegAvailable()) return clip;
  if (!LoadAudioFile(path, kStreamLongerThanSeconds, *clip, error)) return nullptr;
  return clip;
}

void SetFigures(VideoClip& clip, const VideoInfo& info) {
  clip.width = info.width;
  clip.height = info.height;
  clip.frameRate = info.frameRate;
  clip.frameCount = info.frameCount;
  clip.length = info.length;
}

// The figures come from the store of earlier runs when the file is unchanged (then the first
// player opens the file later); else the file is opened now, checked, and its figures stored.
std::shared_ptr<Asset> LoadVideoClip(const std::shared_ptr<VideoInfoCache>& cache,
                                     const std::string& path, std::string& error) {
  const VideoPlaybackState::FileStamp stamp = VideoPlaybackState::StampOf(path);
  auto clip = std::make_shared<VideoClip>();
  clip->absolutePath = path;
  VideoInfo known;
  if (cache->Find(path, stamp, known)) {
    SetFigures(*clip, known);
    clip->opened = std::make_shared<VideoPlaybackState>();
    clip->opened->openedFile = stamp;
    clip->opened->deferred = true;
    std::weak_ptr<VideoClip> weak = clip;
    clip->opened->onOpened = [weak, cache, path, stamp, known](const VideoInfo& info) {
      if (info == known) return;
      // The file changed in a way its size and date do not show: its own figures count.
      LogWarning("video " + path + ": stored figures were out of date");
      cache->Remember(path, stamp, info);
      if (std::shared_ptr<VideoClip> c = weak.lock()) SetFigures(*c, info);
    };
    return clip;
  }
  // Without the decoders the clip has no frames: its players play nothing, as with a clip
  // that failed, and the scene that shows it still loads (the missing libraries were reported
  // once).
  if (!FfmpegAvailable()) {
    if (stamp == VideoPlaybackState::FileStamp{}) {
      error = "cannot open the file";
      return nullptr;
    }
    return clip;
  }
  std::string problem;
  auto decoder = VideoDecoder::Open(path, problem);
  if (!decoder) {
    error = problem;
    return nullptr;
  }
  SetFigures(*clip, decoder->info());
  cache->Remember(path, stamp, decoder->info());
  clip->opened = std::make_shared<VideoPlaybackState>();
  clip->opened->decoder = std::move(decoder);
  clip->opened->openedFile = stamp;
  return clip;
}

}  // namespace

void InstallAudio(Engine& engine, bool withDevice, bool deviceAfterFirstFrame) {
  TypeRegistry& registry = engine.registry();
  registry.RegisterComponent<AudioSource>();
  registry.RegisterComponent<AudioListener>();
  registry.RegisterComponent<VideoPlayer>();

  AudioSystem& audio = engine.AddSubsystem(std::make_unique<AudioSystem>(engine, registry));
  VideoSystem& video = engine.AddSubsystem(std::make_unique<VideoSystem>(engine));

  registry.RegisterAssetLoader(AudioClip::kAssetType, LoadAudioClip);
  VideoSystem* videoSystem = &video;
  registry.RegisterAssetLoader(
      VideoClip::kAssetType,
      [videoSystem](const std::string& path, std::string& error) -> std::shared_ptr<Asset> {
        return LoadVideoClip(videoSystem->infoCache(), path, error);
      });
  AudioSystem* system = &audio;
  registry.RegisterAssetLoader(
      AudioMixer::kAssetType,
      [system](const std::string& path, std::string& error) -> std::shared_ptr<Asset> {
        std::vector<uint8_t> bytes;
        std::string problem;
        if (!ReadWholeFile(path, kMaxMixerFileBytes, bytes, problem)) {
          error = problem;
          return nullptr;
        }
        auto mixer = std::make_shared<AudioMixer>();
        std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        if (!ReadMixerFile(text, *mixer, problem)) {
          error = problem;
          return nullptr;
        }
        system->AddMixer(mixer);
        return mixer;
      });

  if (!withDevice) return;
  // Voices started before the device opens play from where they are when it does.
  const auto openDevice = [system] {
    std::string error;
    auto output = OpenSdlAudioOutput(error);
    if (output) {
      LogInfo("sound output open at " + std::to_string(output->sampleRate()) + " Hz");
      system->SetOutput(std::move(output));
    } else {
      LogError("sound: " + error + "; the game runs without sound output");
    }
  };
  if (deviceAfterFirstFrame)
    audio.AfterFirstFrame(openDevice);
  else
    openDevice();
}

}  // namespace tinwing
