// VideoPlayer: playback time, frame index and end are computed from the clip's rate and length;
// pictures come from a decoder that runs ahead on its own thread.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <utility>

#include "engine/backends/ffmpeg/ffmpeg_load.h"
#include "engine/video/video_playback_state.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/video.h"

namespace tinwing {

namespace {

enum class Opening { Waiting, Ready, Failed };

// A deferred decoder opens on a thread once the FFmpeg load has begun (so that it never holds up
// the first frame) and is taken, started, when it is ready.
Opening AdvanceOpening(VideoPlaybackState& state, const std::string& path, std::string& error) {
  // The future is valid from the launch until get(), so repeated calls start one thread only. The
  // path is captured by value because the thread may outlast the caller's string.
  if (!state.opening.valid()) {
    if (!FfmpegLoadBegun()) return Opening::Waiting;
    state.opening = std::async(std::launch::async, [path] {
      VideoPlaybackState::Opened opened;
      opened.decoder = VideoDecoder::Open(path, opened.error);
      return opened;
    });
  }
  // A wait of zero only polls, so the calling thread does not stall while the file opens.
  if (state.opening.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
    return Opening::Waiting;
  VideoPlaybackState::Opened opened = state.opening.get();
  // Cleared on failure too, so Advance does not come back here and launch another opening.
  state.deferred = false;
  if (!opened.decoder) {
    error = opened.error;
    return Opening::Failed;
  }
  state.decoder = std::move(opened.decoder);
  // Called before Advance reads the clip's length and rate, so a handler that corrects them takes
  // effect in the same step.
  if (state.onOpened) state.onOpened(state.decoder->info());
  state.decoder->Start();
  return Opening::Ready;
}

}  // namespace

// Defined here, where VideoPlaybackState is a complete type, as the unique_ptr holding it needs
// for deletion.
VideoPlayer::VideoPlayer() = default;
VideoPlayer::~VideoPlayer() = default;

bool VideoPlayer::playing() const { return playing_; }
bool VideoPlayer::paused() const { return paused_; }
bool VideoPlayer::prepared() const { return clip && clip->frameCount > 0; }
double VideoPlayer::time() const { return time_; }
int64_t VideoPlayer::frame() const { return frame_; }
int64_t VideoPlayer::frameCount() const { return clip ? clip->frameCount : 0; }
double VideoPlayer::length() const { return clip ? clip->length : 0; }
bool VideoPlayer::endReached() const { return ended_; }
bool VideoPlayer::failed() const { return failed_; }
// Play makes the texture object early, but it is handed out only once a picture has been decoded
// into it.
std::shared_ptr<Texture> VideoPlayer::texture() const { return hasFrame_ ? texture_ : nullptr; }

// Serves a first start, a resume and a restart. After Pause, state_ and time_ are still there, so
// playback goes on from the same place.
void VideoPlayer::Play() {
  if (!activeAndEnabled()) {
    LogWarningOnce(
        "video-play-disabled:" + object().name(),
        "video player on \"" + object().name() + "\" is disabled or inactive; Play ignored");
    return;
  }
  if (!prepared()) {
    LogWarningOnce("video-no-clip:" + object().name(),
                   "video player on \"" + object().name() + "\" has " +
                       (clip ? "a clip with no frames" : "no clip"));
    return;
  }
  if (playing_) return;
  if (ended_ || failed_) {
    // Playing again after the end starts over.
    time_ = 0;
    ended_ = false;
    failed_ = false;
    if (state_ && state_->decoder) state_->decoder->Rewind();
  }
  if (!state_) {
    std::string error;
    // Taken out of the clip, so only one player gets it; later players of the clip open the file
    // themselves.
    std::shared_ptr<VideoPlaybackState> opened = std::exchange(clip->opened, nullptr);
    if (opened && opened->openedFile == VideoPlaybackState::StampOf(clip->absolutePath)) {
      state_ = std::make_unique<VideoPlaybackState>(std::move(*opened));
    } else {
      state_ = std::make_unique<VideoPlaybackState>();
      state_->decoder = VideoDecoder::Open(clip->absolutePath, error);
    }
    // Having no decoder is an error only when the opening was not deferred; a deferred one is
    // opened by Advance. onEndReached is not called for a failure here.
    if (!state_->decoder && !state_->deferred) {
      LogError("video " + clip->path() + ": " + error);
      state_.reset();
      failed_ = true;
      ended_ = true;
      return;
    }
    if (state_->decoder) state_->decoder->Start();
  }
  if (!texture_) {
    texture_ = std::make_shared<Texture>();
    texture_->mipmapped = false;
  }
  playing_ = true;
  paused_ = false;
  // Makes the first Advance add no time, so playback begins at time_ itself and not one step
  // later.
  fresh_ = true;
  // The small addition absorbs rounding: 0.29 s at 100 frames per second computes as
  // 28.999999999999996, which would give frame 28 instead of 29. The clamp covers the very end: 2
  // s at 25 per second gives 50, but the last index is 49.
  frame_ = std::clamp<int64_t>(static_cast<int64_t>(std::floor(time_ * clip->frameRate + 1e-6)), 0,
                               clip->frameCount - 1);
}

void VideoPlayer::Pause() {
  if (!playing_) return;
  playing_ = false;
  paused_ = true;
}

// Unlike Finish, this does not call onEndReached. The texture object is kept for the next Play,
// though texture() returns null until a new picture arrives.
void VideoPlayer::Stop() {
  playing_ = paused_ = ended_ = failed_ = fresh_ = false;
  time_ = 0;
  frame_ = -1;
  hasFrame_ = false;
  state_.reset();  // joins the decoder's worker and frees its frames
}

void VideoPlayer::Finish(bool failedNow) {
  playing_ = false;
  paused_ = false;
  ended_ = true;
  failed_ = failed_ || failedNow;
  // Called last, so the callback sees the final state and can call Play to start over.
  if (onEndReached) onEndReached(*this);
}

void VideoPlayer::Advance(double seconds) {
  if (!playing_ || !clip) return;
  if (fresh_) {
    fresh_ = false;
  } else if (seconds > 0) {
    // A negative speed counts as 0, so time never runs backwards. Time also passes while a
    // deferred decoder is still opening.
    time_ += seconds * std::max(0.0f, playbackSpeed);
  }
  if (state_ && state_->deferred) {
    std::string error;
    if (AdvanceOpening(*state_, clip->absolutePath, error) == Opening::Failed) {
      LogError("video " + clip->path() + ": " + error + "; playback ends");
      Finish(true);
      return;
    }
  }
  VideoDecoder* decoder = state_ ? state_->decoder.get() : nullptr;
  bool atEnd = time_ >= clip->length;
  if (atEnd && looping) {
    // Keeps the overshoot so that loops do not drift: at a length of 10, a time of 10.02 becomes
    // 0.02. A length of 0 would make fmod return NaN.
    time_ = clip->length > 0 ? std::fmod(time_, clip->length) : 0;
    if (decoder) decoder->Rewind();
    if (onEndReached) onEndReached(*this);
    atEnd = false;
  }
  if (atEnd) time_ = clip->length;
  frame_ = std::clamp<int64_t>(static_cast<int64_t>(std::floor(time_ * clip->frameRate + 1e-6)), 0,
                               clip->frameCount - 1);

  if (decoder) {
    int64_t index = 0;
    // When no picture is taken, the texture keeps the last one. The version goes up only with new
    // pixels, so a holder can tell when they changed.
    if (decoder->TakeFrame(time_, texture_->pixels, index)) {
      texture_->width = decoder->info().width;
      texture_->height = decoder->info().height;
      texture_->version++;
      hasFrame_ = true;
    }
    if (decoder->failed()) {
      LogError("video " + clip->path() + ": " + decoder->error() + "; playback ends");
      Finish(true);
      return;
    }
  }
  // Comes after the frame is taken, so the final picture is in the texture when onEndReached runs.
  if (atEnd) Finish(false);
}

void VideoPlayer::OnStart() {
  if (playOnStart) Play();
}

void VideoPlayer::OnEnable() {
  // Before the start, OnStart does this. Later, enabling again plays from the beginning, because
  // OnDisable stopped the player.
  if (started() && playOnStart) Play();
}

void VideoPlayer::OnDisable() { Stop(); }

void VideoPlayer::OnDestroy() { Stop(); }

std::string VideoPlayer::CheckFields() const {
  // Written as a negated range test so that NaN is reported as well.
  if (!(targetCameraAlpha >= 0 && targetCameraAlpha <= 1))
    return "targetCameraAlpha: expected 0..1";
  if (!std::isfinite(playbackSpeed) || playbackSpeed < 0)
    return "playbackSpeed: expected 0 or more";
  return {};
}

void VideoPlayer::Describe(TypeBuilder<VideoPlayer>& b) {
  b.Field<&VideoPlayer::clip>("clip")
      .Field<&VideoPlayer::playOnStart>("playOnStart")
      .Field<&VideoPlayer::looping>("looping")
      .Field<&VideoPlayer::targetCameraAlpha>("targetCameraAlpha")
      .Field<&VideoPlayer::playbackSpeed>("playbackSpeed");
}

}  // namespace tinwing
