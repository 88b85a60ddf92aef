#include "engine/video/video_system.h"

#include <vector>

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

}  // namespace tinwing
