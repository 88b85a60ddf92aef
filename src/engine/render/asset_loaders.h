// CPU-side readers of the render assets: Wavefront OBJ models, PNG / JPEG textures and TrueType
// font files. They run off the main thread during scene loads and touch no engine state. Each
// returns nullptr and sets `error` (naming the file) when the file is missing, unreadable or bad.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/font.h"
#include "platform/render.h"
#include "platform/texture.h"

namespace tinwing {

// Parses OBJ text (v, vt, vn, f with any of the v / v/t / v//n / v/t/n forms, negative indices,
// polygons as fans; other statements are ignored). `name` is used in messages.
std::shared_ptr<Mesh> ParseObj(std::string_view text, const std::string& name, std::string& error);
std::shared_ptr<Mesh> LoadObjFile(const std::string& path, std::string& error);

// Decodes a PNG or JPEG (anything stb_image reads) into RGBA8, rows top to bottom.
std::shared_ptr<Texture> DecodeImage(const unsigned char* bytes, std::size_t size,
                                     const std::string& name, std::string& error);
std::shared_ptr<Texture> LoadImageFile(const std::string& path, std::string& error);

// Checks that the file exists and starts like a TrueType / OpenType font; the renderer opens it.
std::shared_ptr<Font> LoadFontFile(const std::string& path, std::string& error);

// Writes RGBA8 pixels (rows top to bottom) as a PNG. False with `error` on failure.
bool WritePng(const std::string& path, int width, int height, const unsigned char* rgba,
              std::string& error);

}  // namespace tinwing
