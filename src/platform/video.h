// Video: clips (MP4 / WebM files, {"asset": "video/splash.mp4"}) and a player component that
// decodes one ahead of playback and hands the current frame to the renderer as a texture. The
// renderer draws the frame of every enabled player on an active object that has one (playing,
// paused, or stopped at its end on the last frame) over the camera image, fullscreen, with the
// player's `targetCameraAlpha`.
// Implemented in engine/audio/video_player.cpp and video_system.cpp over engine/backends/ffmpeg/.
//
// Playback runs on unscaled (real) frame time. Frame index, frame count and length depend only on
// the clip and the playback time, never on how fast decoding goes, so runs are reproducible.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/asset.h"
#include "platform/component.h"
#include "platform/reflect.h"
#include "platform/texture.h"

namespace tinwing {

class VideoPlaybackState;  // engine side: decoder, worker thread, frame queue

// A video file checked when the scene loads: it opened, has a video stream and its first frame
// decoded (or, unchanged since an earlier run, its figures were stored then). The player decodes
// the file itself; the clip holds what is known from the start.
class VideoClip : public Asset {
 public:
  static constexpr const char* kAssetType = "VideoClip";
  int width = 0;  // pixels
  int height = 0;
  double frameRate = 0;      // frames per second
  int64_t frameCount = 0;    // frames in the clip
  double length = 0;         // seconds
  std::string absolutePath;  // the file the players decode
  // Engine side: the decoder the loader opened, taken over by the first player that plays.
  std::shared_ptr<VideoPlaybackState> opened;
};

// Plays a video clip. Play starts (or resumes) playback, Pause holds it, Stop rewinds.
// Without looping, playback ends at the clip's length: time stays at the length, the frame at the
// last one, isPlaying turns false and endReached true. A file that fails to decode mid-way ends
// playback the same way, with `failed` set and the reason logged.
class VideoPlayer : public Component {
 public:
  static constexpr const char* kTypeName = "VideoPlayer";

  std::shared_ptr<VideoClip> clip;
  bool playOnStart = true;      // Play when the component starts and whenever re-enabled after
  bool looping = false;         // start over at the end
  float targetCameraAlpha = 1;  // opacity of the video over the camera image, 0..1
  float playbackSpeed = 1;      // playback time per real second, >= 0

  void Play();
  void Pause();
  // Stops and rewinds to the start; the frame is released.
  void Stop();
  bool playing() const;
  bool paused() const;
  // A clip is set and was opened (frame count and length are known).
  bool prepared() const;

  // Playback time in seconds (0 before playing).
  double time() const;
  // Index of the frame shown at the playback time; -1 before the first Play or after Stop.
  int64_t frame() const;
  // Frame count and length of the clip (0 without a clip).
  int64_t frameCount() const;
  double length() const;
  // True once playback reached the end (cleared by Play after the end, and by Stop).
  bool endReached() const;
  // True when decoding failed during playback (see the log for why).
  bool failed() const;

  // The most recent frame decoded at or before the playback time (RGBA, `version` bumps per new
  // frame), or null when none is ready yet or after Stop. The same texture object serves the
  // player's whole life (its GPU copy can be kept and re-uploaded on `version`).
  std::shared_ptr<Texture> texture() const;
  // Called once each time playback reaches the end (also per loop).
  std::function<void(VideoPlayer&)> onEndReached;

  // Advances playback by `seconds` of real time and picks up decoded frames. The video subsystem
  // calls it once per frame; a frame in which Play was called does not advance.
  void Advance(double seconds);

  VideoPlayer();
  ~VideoPlayer() override;
  void OnStart() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  std::string CheckFields() const override;
  static void Describe(TypeBuilder<VideoPlayer>& b);

 private:
  void Finish(bool failed);
  std::unique_ptr<VideoPlaybackState> state_;
  std::shared_ptr<Texture> texture_;
  bool hasFrame_ = false;
  double time_ = 0;
  int64_t frame_ = -1;
  bool playing_ = false;
  bool paused_ = false;
  bool ended_ = false;
  bool failed_ = false;
  bool fresh_ = false;  // Play happened this frame
};

}  // namespace tinwing
