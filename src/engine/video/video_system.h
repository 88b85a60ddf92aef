// Advances every enabled video player once per frame by the unscaled frame time, and holds the
// figures of clips opened in earlier runs (VideoInfoCache) for the clip loader.
#pragma once

#include <memory>
#include <mutex>

#include "engine/subsystem.h"
#include "engine/video/video_info_cache.h"

namespace tinwing {

class Engine;

class VideoSystem : public EngineSubsystem {
 public:
  explicit VideoSystem(Engine& engine) : engine_(engine) {}
  void LateFrame() override;
  // Decoders wait for this in windowed runs: the FFmpeg load begins once the first frame is
  // shown, so that it does not hold up that frame.
  void FirstFrameShown() override;

  // The stored figures: in the data directory for windowed runs; headless runs (tests, tools)
  // always open their clips. Any thread, once the engine is initialised.
  std::shared_ptr<VideoInfoCache> infoCache();

 private:
  Engine& engine_;
  std::once_flag cacheOnce_;
  std::shared_ptr<VideoInfoCache> cache_;
};

}  // namespace tinwing
