/*
 * Copies screen and device state from the world into replay frames, or back, one frame per
 * PollInput.
 */
#include "engine/core/input_recorder.h"

#include "platform/world.h"

namespace tinwing {

void InputRecorder::PollInput() {
  ReplayFrame frame;
  frame.dt = world_.time().unscaledDeltaTime();
  const Screen& screen = world_.screen();
  frame.screenWidth = screen.width();
  frame.screenHeight = screen.height();
  frame.screenDpi = screen.dpi();
  frame.input = world_.input().deviceState();
  writer_.Add(frame);
}

void InputReplayer::PollInput() {
  if (next_ >= frames_.size()) return;
  // Moves on to the following frame, so nextFrameTime must be read before this call.
  const ReplayFrame& frame = frames_[next_++];
  world_.screen().SetSize(frame.screenWidth, frame.screenHeight, frame.screenDpi);
  world_.input().SetDeviceState(frame.input);
}

}  // namespace tinwing
