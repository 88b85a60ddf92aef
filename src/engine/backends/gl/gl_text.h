// Text for the UI pass: glyphs rasterised by SDL2_ttf into one RGBA atlas texture (white with
// coverage in alpha) and laid out into quads. Fonts are opened once per file and pixel size, glyphs
// once per font, size and code point; a full atlas starts over.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/ui/ui_draw_list.h"

typedef struct _TTF_Font TTF_Font;

namespace tinwing::gl {

// One glyph quad in window pixels with its atlas coordinates.
struct GlyphQuad {
  float x0, y0, x1, y1;
  float u0, v0, u1, v1;
};

class TextAtlas {
 public:
  TextAtlas();
  ~TextAtlas();
  TextAtlas(const TextAtlas&) = delete;
  TextAtlas& operator=(const TextAtlas&) = delete;

  // False when SDL_ttf could not start (text is then skipped, logged once).
  bool ok() const { return ok_; }
  GLuint texture() const { return texture_; }

  // Bumped whenever the full atlas starts over: quads laid out before then are stale.
  uint64_t generation() const { return generation_; }
  // Lays out `cmd` (wrapping at the rect width on spaces, '\n' breaks) and appends its glyph quads.
  void Layout(const UiTextCommand& cmd, std::vector<GlyphQuad>& out);
  // Width and height in pixels of one line of `text` at `pixelSize` with the default font.
  float MeasureLine(std::string_view text, int pixelSize);

  static const char* DefaultFontPath();

 private:
  struct Glyph {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    int width = 0, height = 0;  // bitmap size
    int offsetX = 0;            // bitmap left relative to the pen
    int advance = 0;
  };
  struct FontEntry {
    TTF_Font* font = nullptr;
    int ascent = 0, lineSkip = 0, height = 0;
  };
  FontEntry* FontFor(const std::string& path, int pixelSize);
  const Glyph* GlyphFor(FontEntry& f, const std::string& path, int pixelSize, uint32_t codepoint);
  void ResetAtlas();

  bool ok_ = false;
  GLuint texture_ = 0;
  int atlasSize_ = 1024;
  uint64_t generation_ = 0;
  int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
  std::map<std::pair<std::string, int>, FontEntry> fonts_;
  std::map<std::tuple<std::string, int, uint32_t>, Glyph> glyphs_;
};

// Decodes UTF-8 into code points; bad bytes become U+FFFD.
std::vector<uint32_t> DecodeUtf8(std::string_view text);

}  // namespace tinwing::gl
