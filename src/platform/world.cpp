#include "platform/world.h"

#include <cassert>

namespace tinwing {
namespace detail {
// Set by the engine's world while it exists (engine/core/world_impl.cpp).
World* currentWorld = nullptr;
}  // namespace detail

World& World::Current() {
  assert(detail::currentWorld != nullptr && "no world is running");
  return *detail::currentWorld;
}

bool World::HasCurrent() { return detail::currentWorld != nullptr; }

}  // namespace tinwing
