// Decoding every sound file (WAV in any PCM or float coding, OGG Vorbis, and whatever else the
// installed FFmpeg reads) to the PCM an AudioClip holds: float samples in -1..1, mono or stereo,
// at kClipSampleRate, whole at load or streamed while playing. Runs on any thread.
#pragma once

#include <string>

#include "platform/audio.h"

namespace tinwing {

// Longest sound a clip may hold, in seconds; longer files are refused rather than filling memory.
constexpr double kMaxClipSeconds = 600;
// Rate every clip is resampled to when decoded: the rate the sound device is opened at, so
// playback at pitch 1 reads one clip frame per output frame.
constexpr int kClipSampleRate = 48000;

// Fills `clip` from the file's first audio stream. Mono and stereo stay as they are; more
// channels are mixed down to stereo. Samples beyond full scale are clamped, non-finite ones read
// 0. False with `error` (no audio stream, cannot decode, empty, cut short, ...).
bool DecodeAudioFile(const std::string& absolutePath, AudioClip& clip, std::string& error);

// Makes `clip` a streamed clip of the file: channels and length from the file, no samples; each
// voice decodes it as it plays. The file is opened and its first block decoded now, so that a
// file that cannot be played fails here. False with `error`.
bool StreamAudioFile(const std::string& absolutePath, AudioClip& clip, std::string& error);

// Opens the file once and either decodes it whole or, when its container declares it longer
// than `streamLongerThanSeconds`, makes `clip` a streamed clip of it (as the two above). A file
// that declares no length is decoded whole. False with `error`.
bool LoadAudioFile(const std::string& absolutePath, double streamLongerThanSeconds,
                   AudioClip& clip, std::string& error);

}  // namespace tinwing
