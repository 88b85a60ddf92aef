// What the UI toolkit hands to the renderer each frame: quads and text runs in window pixels
// (origin top-left, y down), in draw order (first drawn first). Built by the UI subsystem after
// OnGui, drawn by the GL backend over the 3D image.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/font.h"
#include "platform/math.h"
#include "platform/texture.h"
#include "platform/ui_types.h"

namespace tinwing {

// UiRect and TextAlign live in platform/ui_types.h (game code uses them too).

struct UiQuadCommand {
  UiRect rect;
  Color color = Color::White();      // multiplies the texture
  const Texture* texture = nullptr;  // nullptr: plain colour
  UiRect uv{0, 0, 1, 1};             // texture coordinates; may exceed 1 (repeat wrap)
  float fillAmount = 1;              // horizontal fill from the left, 0..1
  float rotationDegrees =
      0;  // about the rect centre (spinners); positive turns counter-clockwise on screen
};

struct UiTextCommand {
  UiRect rect;
  std::string text;     // UTF-8
  float fontSize = 24;  // pixels
  Color color = Color::Black();
  TextAlign align = TextAlign::UpperLeft;
  const Font* font = nullptr;  // nullptr: the default font (DejaVu Sans)
};

struct UiDrawCommand {
  enum class Kind { Quad, Text } kind = Kind::Quad;
  UiQuadCommand quad;
  UiTextCommand text;
};

// Built again every frame: Clear keeps the text buffers of the cleared commands and AddText hands
// them out again, so a list of the same shape as the frame before allocates nothing.
struct UiDrawList {
  std::vector<UiDrawCommand> commands;

  void Clear() {
    for (UiDrawCommand& c : commands)
      if (c.text.text.capacity() > std::string().capacity())
        spareText_.push_back(std::move(c.text.text));
    commands.clear();
  }
  UiDrawCommand& AddQuad() {
    UiDrawCommand& c = commands.emplace_back();
    c.kind = UiDrawCommand::Kind::Quad;
    return c;
  }
  // A text command holding a copy of `text`, in a recycled buffer when one is spare.
  UiDrawCommand& AddText(std::string_view text) {
    UiDrawCommand& c = commands.emplace_back();
    c.kind = UiDrawCommand::Kind::Text;
    if (!spareText_.empty()) {
      c.text.text = std::move(spareText_.back());
      spareText_.pop_back();
    }
    c.text.text.assign(text);
    return c;
  }

 private:
  std::vector<std::string> spareText_;
};

}  // namespace tinwing
