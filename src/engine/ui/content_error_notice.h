// What a run with a window does with a content failure found while it runs: the player sees the
// message, and the game goes on from a scene whose content loaded. (A headless run exits instead.)
#pragma once

#include <string>

namespace tinwing {

class Engine;

// How long the message stays over the game, in seconds of real time.
constexpr float kContentErrorSeconds = 10;

// Shows `message` over the game and goes back to a scene that loaded (see
// Engine::RecoverFromContentError). False when there is none: the caller ends the run.
bool ShowContentErrorAndGoBack(Engine& engine, const std::string& message);

}  // namespace tinwing
