// Starting FFmpeg's load early, for code outside this folder (which does not see FFmpeg's
// headers). The libraries are opened at run time, not linked: see ffmpeg_library.h.
#pragma once

namespace tinwing {

// Starts loading the FFmpeg libraries on a thread (once per process), so that the first clip
// finds them ready. Without them the game goes on without decoded sound and video.
void BeginFfmpegLoad();
// Whether the load has begun: by BeginFfmpegLoad, or by a decoder that needed the libraries.
bool FfmpegLoadBegun();

// Whether the libraries loaded (waiting for a load begun, or loading them now). False after one
// logged message when they are missing or unusable, and with TINWING_NO_FFMPEG set in the
// environment: a run as on a system without them.
bool FfmpegAvailable();

}  // namespace tinwing
