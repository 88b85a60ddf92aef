// Text for the UI pass: glyphs rasterised by SDL2_ttf into one RGBA atlas texture (white with
// coverage in alpha, and a small opaque white block for plain quads) and laid out into quads. Fonts
// are opened once per file and pixel size, glyphs once per font, size and code point; a full atlas
// starts over.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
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
  // Atlas coordinates where the texture is opaque white whatever the filtering, so that plain
  // quads can share the text's texture (and draw call) and still come out in their own colour.
  float whiteU() const { return kWhiteCentre / static_cast<float>(atlasSize_); }
  float whiteV() const { return whiteU(); }

  // Bumped whenever the full atlas starts over: quads laid out before then are stale.
  uint64_t generation() const { return generation_; }
  // Lays out `cmd` (wrapping at the rect width on spaces, '\n' breaks) and appends its glyph quads.
  void Layout(const UiTextCommand& cmd, std::vector<GlyphQuad>& out);
  // As Layout, but keeps the quads of the command drawn in `slot` (its place in the frame's list)
  // and lays it out again only when its text, font, size, rect or alignment changed, or the atlas
  // started over.
  void LayoutCached(std::size_t slot, const UiTextCommand& cmd, std::vector<GlyphQuad>& out);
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
  struct CachedLayout {
    UiTextCommand cmd;  // what was laid out (colour aside)
    uint64_t generation = 0;
    std::vector<GlyphQuad> quads;
  };
  struct FontSlot {
    std::string path;
    int pixelSize = 0;
    FontEntry* entry = nullptr;  // null when the font cannot be opened
  };
  FontEntry* FontFor(const std::string& path, int pixelSize);
  const Glyph* GlyphFor(FontEntry& f, uint32_t codepoint);
  void ResetAtlas();

  bool ok_ = false;
  GLuint texture_ = 0;
  int atlasSize_ = 1024;
  uint64_t generation_ = 0;
  int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
  std::map<std::pair<std::string, int>, FontEntry> fonts_;
  std::vector<FontSlot> fontSlots_;  // looked up without building a key string
  std::map<std::pair<const FontEntry*, uint32_t>, Glyph> glyphs_;
  // Scratch of Layout, kept between calls.
  std::vector<uint32_t> codepoints_;
  struct Line {
    std::size_t begin, end;
    float width;
  };
  std::vector<Line> lines_;
  std::vector<CachedLayout> cache_;
  static constexpr std::size_t kCachedGlyphs = 32;
  // The white block in the atlas's top-left corner: its centre is two texels from every edge, so
  // all four texels a linear filter reads there are white.
  static constexpr int kWhiteSize = 4;
  static constexpr float kWhiteCentre = kWhiteSize * 0.5f;
};

// Decodes UTF-8 into code points; bad bytes become U+FFFD.
std::vector<uint32_t> DecodeUtf8(std::string_view text);
void DecodeUtf8(std::string_view text, std::vector<uint32_t>& out);  // replaces out's contents

}  // namespace tinwing::gl
