/*
 * Drives video playback from the frame loop: enabled players are gathered first and advanced
 * second, and the store of clip figures is built on its first request.
 */
#include "engine/video/video_system.h"

#include <vector>

#include "engine/backends/ffmpeg/ffmpeg_load.h"
#include "engine/engine.h"
#include "platform/video.h"

namespace tinwing {

void VideoSystem::LateFrame() {
  World& world = engine_.world();
  const auto& players = world.FindComponentsOf(ComponentTypeOf<VideoPlayer>());
  if (players.empty()) return;
  // Copied: an end-reached callback may create or remove players.
  std::vector<VideoPlayer*> list;
  for (Component* c : players)
    if (c->activeAndEnabled()) list.push_back(static_cast<VideoPlayer*>(c));
  double dt = world.time().unscaledDeltaTime();
  for (VideoPlayer* p : list) p->Advance(dt);
}

void VideoSystem::FirstFrameShown() { BeginFfmpegLoad(); }

std::shared_ptr<VideoInfoCache> VideoSystem::infoCache() {
  // Threads asking at the same time wait here until the one cache exists, so they all share it.
  std::call_once(cacheOnce_, [this] {
    const EngineConfig& config = engine_.config();
    // An empty path is passed for headless runs and when no data directory is set.
    const bool keep = !config.headless && !config.dataDir.empty();
    cache_ = std::make_shared<VideoInfoCache>(keep ? config.dataDir + "/" + kVideoInfoFile
                                                   : std::string());
  });
  return cache_;
}

}  // namespace tinwing
