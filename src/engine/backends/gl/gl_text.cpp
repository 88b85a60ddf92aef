/*
 * Turns strings into textured quads. Text is decoded from UTF-8 to code points, each glyph is
 * rasterised by SDL_ttf on first use and packed into one shared GL texture, and the layout step
 * breaks lines, aligns them and emits a quad for each visible glyph. When the texture is full it
 * is emptied and the generation number goes up, which makes texture coordinates handed out earlier
 * worthless. Cached layouts carry that number and are rebuilt when it differs. A current GL
 * context is needed from construction to destruction.
 */
#include "engine/backends/gl/gl_text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "platform/log.h"

namespace tinwing::gl {

// Allocates a new vector on each call; the layout code uses the overload below with a buffer it
// keeps.
std::vector<uint32_t> DecodeUtf8(std::string_view s) {
  std::vector<uint32_t> out;
  DecodeUtf8(s, out);
  return out;
}

// Replaces what `out` held. Malformed input never fails: a bad byte becomes U+FFFD and decoding
// goes on.
void DecodeUtf8(std::string_view s, std::vector<uint32_t>& out) {
  out.clear();
  // A code point takes at least one byte, so the byte count is an upper limit and the vector does
  // not grow while decoding.
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The top bits of the first byte give the length. A stray continuation byte, or 0xF8 and
    // above, gives 0 and is treated as bad.
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    // Keeps the payload bits of the first byte; each further byte adds six. For C3 A9 this starts
    // at 3, and 3 * 64 + 0x29 gives 0xE9.
    uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    // A sequence cut off by the end of the string is rejected before its missing bytes are read.
    bool good = len > 0 && i + static_cast<std::size_t>(len) <= s.size();
    for (int k = 1; good && k < len; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((cc >> 6) != 0x2) good = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!good || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(0xFFFD);
      // Steps over one byte only, so a valid character right after a broken sequence is still
      // found.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<std::size_t>(len);
  }
}

const char* TextAtlas::DefaultFontPath() {
  return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

TextAtlas::TextAtlas() {
  if (TTF_Init() != 0) {
    LogError(std::string("text disabled: SDL_ttf failed to start: ") + TTF_GetError());
    return;
  }
  // Set only once SDL_ttf runs; the public layout methods and the destructor do nothing without
  // it.
  ok_ = true;
  glGenTextures(1, &texture_);
  ResetAtlas();
}

TextAtlas::~TextAtlas() {
  if (!ok_) return;
  // Fonts have to be closed before TTF_Quit. An entry whose font failed to open holds a null
  // pointer and is skipped.
  for (auto& [key, f] : fonts_)
    if (f.font) TTF_CloseFont(f.font);
  if (texture_) glDeleteTextures(1, &texture_);
  TTF_Quit();
}

// Empties the atlas and starts a new generation. Pointers to glyphs obtained before are invalid
// afterwards, as the glyph map is cleared.
void TextAtlas::ResetAtlas() {
  ++generation_;
  glyphs_.clear();
  shelfX_ = shelfY_ = shelfH_ = 0;
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, atlasSize_, atlasSize_, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               nullptr);
  // Cleared on the GPU through a framebuffer: uploading 4 MB of zeros cost several milliseconds
  // of the start-up, before the first frame.
  GLint previous = 0;
  // This can run in the middle of a frame, so the bound framebuffer and the clear colour are saved
  // and put back.
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
  GLfloat clearColor[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previous));
  glDeleteFramebuffers(1, &fbo);
  // The texture has a single level; the default minifying filter expects mipmaps and would leave
  // it incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // The white block first; glyphs go on the same shelf after it.
  const std::vector<uint8_t> white(kWhiteSize * kWhiteSize * 4, 255);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWhiteSize, kWhiteSize, GL_RGBA, GL_UNSIGNED_BYTE,
                  white.data());
  shelfX_ = kWhiteSize + 1;
  shelfH_ = kWhiteSize;
}

TextAtlas::FontEntry* TextAtlas::FontFor(const std::string& path, int pixelSize) {
  // A linear search over a few slots compares the path in place, where the map lookup below must
  // first build a key with its own copy of the string.
  for (const FontSlot& slot : fontSlots_)
    if (slot.pixelSize == pixelSize && slot.path == path) return slot.entry;
  auto key = std::make_pair(path, pixelSize);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second.font ? &it->second : nullptr;  // not reached
  FontEntry e;
  // SDL_ttf's point size at its default 72 dpi is a size in pixels.
  e.font = TTF_OpenFont(path.c_str(), pixelSize);
  if (e.font == nullptr) {
    LogWarningOnce("font:" + path, "cannot open font \"" + path + "\": " + TTF_GetError() +
                                       "; its text is not drawn");
  } else {
    TTF_SetFontHinting(e.font, TTF_HINTING_LIGHT);
    e.ascent = TTF_FontAscent(e.font);
    e.lineSkip = TTF_FontLineSkip(e.font);
    e.height = TTF_FontHeight(e.font);
  }
  // fontSlots_ and the glyph keys hold this entry's address, so entries must not move or be erased
  // while those are in use.
  auto [pos, added] = fonts_.emplace(key, e);
  FontEntry* entry = pos->second.font ? &pos->second : nullptr;
  // A null entry is stored as well, so a font that cannot be opened is tried only once.
  fontSlots_.push_back({path, pixelSize, entry});
  return entry;
}

// Returns the cached glyph or rasterises it now. The result is nullptr when the font lacks both
// the glyph and U+FFFD, or when the atlas had to start over; in the latter case a second call can
// succeed.
const TextAtlas::Glyph* TextAtlas::GlyphFor(FontEntry& f, uint32_t cp) {
  const auto key = std::make_pair(static_cast<const FontEntry*>(&f), cp);
  auto it = glyphs_.find(key);
  if (it != glyphs_.end()) return &it->second;
  Glyph g;
  int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
  if (TTF_GlyphMetrics32(f.font, cp, &minx, &maxx, &miny, &maxy, &advance) != 0) {
    // Stops the recursion when the replacement character itself is missing.
    if (cp == 0xFFFD) return nullptr;
    return GlyphFor(f, 0xFFFD);
  }
  g.advance = advance;
  g.offsetX = std::min(0, minx);
  // Blanks need no pixels, only their advance.
  if (cp != ' ' && cp != '\t') {
    SDL_Surface* s = TTF_RenderGlyph32_Blended(f.font, cp, SDL_Color{255, 255, 255, 255});
    if (s != nullptr) {
      SDL_Surface* rgba =
          SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);  // bytes R,G,B,A
      SDL_FreeSurface(s);
      if (rgba != nullptr && rgba->w > 0 && rgba->h > 0 && rgba->w + 1 < atlasSize_ &&
          rgba->h + 1 < atlasSize_) {
        // Glyphs fill shelves from left to right. In an atlas 1024 wide, with shelfX_ at 1010, a
        // glyph of 20 needs 1031 and opens a new shelf below the tallest glyph of this one.
        if (shelfX_ + rgba->w + 1 > atlasSize_) {
          shelfX_ = 0;
          shelfY_ += shelfH_ + 1;
          shelfH_ = 0;
        }
        if (shelfY_ + rgba->h + 1 > atlasSize_) {
          // Full: start over. Quads laid out before this point refer to the old atlas; callers
          // compare generation() to notice.
          SDL_FreeSurface(rgba);
          ResetAtlas();
          return nullptr;
        }
        glBindTexture(GL_TEXTURE_2D, texture_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // SDL may pad its rows, so GL is told the real row length in pixels, at four bytes each.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
        glTexSubImage2D(GL_TEXTURE_2D, 0, shelfX_, shelfY_, rgba->w, rgba->h, GL_RGBA,
                        GL_UNSIGNED_BYTE, rgba->pixels);
        // Back to the default, or later uploads would read their rows with this glyph's stride.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        const float inv = 1.0f / static_cast<float>(atlasSize_);
        g.width = rgba->w;
        g.height = rgba->h;
        g.u0 = shelfX_ * inv;
        g.v0 = shelfY_ * inv;
        g.u1 = (shelfX_ + rgba->w) * inv;
        g.v1 = (shelfY_ + rgba->h) * inv;
        // The empty texel between glyphs keeps linear filtering from picking up a neighbour's
        // edge.
        shelfX_ += rgba->w + 1;
        shelfH_ = std::max(shelfH_, rgba->h);
      }
      if (rgba) SDL_FreeSurface(rgba);
    }
  }
  // Stored even when there was nothing to draw or the glyph was too large, so the advance still
  // counts and the work is not repeated.
  auto [pos, added] = glyphs_.emplace(key, g);
  return &pos->second;
}

// Adds up the advances in the default font, with no wrapping; a glyph that cannot be had adds
// nothing.
float TextAtlas::MeasureLine(std::string_view text, int pixelSize) {
  if (!ok_) return 0;
  static const std::string kDefault = DefaultFontPath();
  FontEntry* f = FontFor(kDefault, pixelSize);
  if (!f) return 0;
  float w = 0;
  DecodeUtf8(text, codepoints_);
  for (uint32_t cp : codepoints_)
    if (const Glyph* g = GlyphFor(*f, cp)) w += static_cast<float>(g->advance);
  return w;
}

void TextAtlas::Layout(const UiTextCommand& cmd, std::vector<GlyphQuad>& out) {
  if (!ok_ || cmd.text.empty()) return;
  static const std::string kDefault = DefaultFontPath();
  const std::string& path =
      cmd.font && !cmd.font->absolutePath.empty() ? cmd.font->absolutePath : kDefault;
  // Font sizes are whole pixels from 1 to 512, so 14.6 becomes 15 and shares its glyphs with other
  // text of that size.
  const int size = std::clamp(static_cast<int>(std::lround(cmd.fontSize)), 1, 512);
  FontEntry* f = FontFor(path, size);
  if (!f) return;
  DecodeUtf8(cmd.text, codepoints_);
  const std::vector<uint32_t>& cps = codepoints_;

  // Rasterise every glyph first; when the atlas filled up and started over on the way, once more
  // so that all of them sit in the new atlas.
  const uint64_t before = generation_;
  for (uint32_t cp : cps) GlyphFor(*f, cp);
  if (generation_ != before)
    for (uint32_t cp : cps) GlyphFor(*f, cp);

  // Break into lines: explicit newlines, then word wrap at the rect width.
  std::vector<Line>& lines = lines_;
  lines.clear();
  // A rect without a width means no wrapping.
  const float maxWidth = cmd.rect.width > 0 ? cmd.rect.width : 1e9f;
  std::size_t lineStart = 0, lastSpace = std::string::npos;
  float width = 0, widthAtSpace = 0;
  const auto advanceOf = [&](uint32_t cp) {
    const Glyph* g = GlyphFor(*f, cp);
    return g ? static_cast<float>(g->advance) : 0.0f;
  };
  // Runs one step past the end so that the last line is closed by the same code as a newline.
  for (std::size_t i = 0; i <= cps.size(); ++i) {
    if (i == cps.size() || cps[i] == '\n') {
      lines.push_back({lineStart, i, width});
      lineStart = i + 1;
      width = 0;
      lastSpace = std::string::npos;
      continue;
    }
    const float a = advanceOf(cps[i]);
    if (cps[i] == ' ') {
      lastSpace = i;
      widthAtSpace = width;
    }
    // Breaks at the last space seen on this line. A single word wider than the rect has none and
    // runs over the edge.
    if (width + a > maxWidth && lastSpace != std::string::npos && lastSpace > lineStart) {
      lines.push_back({lineStart, lastSpace, widthAtSpace});
      // The space at the break is dropped, and the characters after it, already passed, are
      // measured again for the new line.
      lineStart = lastSpace + 1;
      width = 0;
      for (std::size_t k = lineStart; k < i; ++k) width += advanceOf(cps[k]);
      lastSpace = std::string::npos;
    }
    width += a;
  }

  const float lineSkip = static_cast<float>(f->lineSkip);
  // The last line counts with its full height, not the skip: three lines with a skip of 20 and a
  // height of 19 make 59. There is always at least one line here, so the subtraction cannot wrap
  // round.
  const float blockH =
      lineSkip * static_cast<float>(lines.size() - 1) + static_cast<float>(f->height);
  const int alignIndex = static_cast<int>(cmd.align);
  // The alignment is read as a 3 x 3 grid, row by row: 5 gives column 2 and row 1, right-aligned
  // and vertically centred.
  const int col = alignIndex % 3, row = alignIndex / 3;
  float y = cmd.rect.y;
  if (row == 1) y += (cmd.rect.height - blockH) * 0.5f;
  if (row == 2) y += cmd.rect.height - blockH;
  // Whole pixels keep the glyph's texels lined up with the screen, so the filtering does not blur
  // them.
  y = std::round(y);
  for (const Line& line : lines) {
    float x = cmd.rect.x;
    if (col == 1) x += (cmd.rect.width - line.width) * 0.5f;
    if (col == 2) x += cmd.rect.width - line.width;
    x = std::round(x);
    for (std::size_t i = line.begin; i < line.end; ++i) {
      const Glyph* g = GlyphFor(*f, cps[i]);
      if (!g) continue;
      if (g->width > 0) {
        const float gx = x + static_cast<float>(g->offsetX);
        out.push_back({gx, y, gx + g->width, y + g->height, g->u0, g->v0, g->u1, g->v1});
      }
      x += static_cast<float>(g->advance);
    }
    y += lineSkip;
  }
}

// Appends the quads for `cmd`, laying it out again only if something differs from what this slot
// held last. Callers should give the same text the same slot each frame.
void TextAtlas::LayoutCached(std::size_t slot, const UiTextCommand& cmd,
                             std::vector<GlyphQuad>& out) {
  while (slot >= cache_.size()) {
    // Room for a line of HUD text from the start: a counter that gains a digit mid-run does not
    // send its slot to the heap then.
    cache_.emplace_back().quads.reserve(kCachedGlyphs);
  }
  CachedLayout& c = cache_[slot];
  // The generation is part of the test because the same text needs new texture coordinates once
  // the atlas has started over.
  const bool same = c.generation == generation_ && c.cmd.text == cmd.text &&
                    c.cmd.font == cmd.font && c.cmd.fontSize == cmd.fontSize &&
                    c.cmd.rect == cmd.rect && c.cmd.align == cmd.align;
  if (!same) {
    c.quads.clear();
    Layout(cmd, c.quads);
    c.cmd.text.assign(cmd.text);
    c.cmd.font = cmd.font;
    c.cmd.fontSize = cmd.fontSize;
    c.cmd.rect = cmd.rect;
    c.cmd.align = cmd.align;
    // Read after Layout, which may itself have restarted the atlas; an earlier value would force a
    // needless rebuild next time.
    c.generation = generation_;
  }
  out.insert(out.end(), c.quads.begin(), c.quads.end());
}

}  // namespace tinwing::gl
