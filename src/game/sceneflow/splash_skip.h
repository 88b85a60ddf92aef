// What counts as skipping a splash: the primary pointer going down in this frame (a click, or a
// touch on a phone), or Enter, which a game controller's A button also sends.
#pragma once

#include "platform/input.h"

namespace tinwing::game {

inline bool SplashSkipPressed(const Input& input) {
  return input.GetPointerButtonDown() || input.GetKeyDown(Key::Enter);
}

}  // namespace tinwing::game
