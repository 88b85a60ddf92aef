/*
 * Turns mesh, image and font files into Mesh, Texture and Font objects, and writes RGBA pixels out
 * as PNG. The mesh and image loaders read the whole file first, then hand it to a parser that also
 * works on memory and takes the path as the name shown in messages. A font is only recognised by
 * its first four bytes. Failure is a null pointer or false with a message in `error`; success
 * leaves `error` as it was. No state is kept between calls.
 */
#include "engine/render/asset_loaders.h"

#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "engine/backends/stb/stb_image_codec.h"

namespace tinwing {

namespace {

bool ReadWholeFile(const std::string& path, std::string& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open \"" + path + "\" (missing or unreadable)";
    return false;
  }
  std::ostringstream ss;
  // An empty file inserts nothing, which sets the fail bit on `ss` and not on `in`. It therefore
  // counts as a success with empty text, and the parsers have to refuse it.
  ss << in.rdbuf();
  if (in.bad()) {
    error = "cannot read \"" + path + "\"";
    return false;
  }
  out = std::move(ss).str();
  return true;
}

// --- OBJ ---

struct ObjCursor {
  // What is left of the current line: a view into the caller's text, so the text must outlive the
  // cursor.
  std::string_view rest;
  void SkipSpace() {
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  }
  // An empty result means the line is used up; the face loop relies on that to stop.
  std::string_view Word() {
    SkipSpace();
    std::size_t n = 0;
    while (n < rest.size() && rest[n] != ' ' && rest[n] != '\t') ++n;
    std::string_view w = rest.substr(0, n);
    rest.remove_prefix(n);
    return w;
  }
  // The whole word must be a finite number: "1.5x", "nan" and "+1" are refused. A refused word is
  // still consumed, and `out` may already have been changed.
  bool Float(float& out) {
    std::string_view w = Word();
    if (w.empty()) return false;
    const char* end = w.data() + w.size();
    auto r = std::from_chars(w.data(), end, out);
    return r.ec == std::errc() && r.ptr == end && std::isfinite(out);
  }
};

// Resolves an OBJ index (1-based, negative counts back from the end) into 0-based; -1 when bad.
long ResolveIndex(std::string_view text, std::size_t count) {
  long v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || v == 0) return -1;
  const long n = static_cast<long>(count);
  // With a count of 8, "3" gives 2 and "-1" gives 7, while "9" gives 8 and "-9" gives -1, both out
  // of range.
  const long i = v > 0 ? v - 1 : n + v;
  return (i >= 0 && i < n) ? i : -1;
}

// One face corner as 0-based indices, -1 where the file gives none. Corners share a mesh vertex
// only if all three match, so a position used with two normals becomes two vertices.
struct Corner {
  long v = -1, t = -1, n = -1;
  bool operator==(const Corner& o) const { return v == o.v && t == o.t && n == o.n; }
};
// The multipliers keep triples with swapped indices from hashing alike as a rule; equality settles
// the remaining collisions.
struct CornerHash {
  std::size_t operator()(const Corner& c) const {
    return std::hash<long>()(c.v) * 73856093u ^ std::hash<long>()(c.t) * 19349663u ^
           std::hash<long>()(c.n);
  }
};

}  // namespace

// Reads in one pass, so a face can only use vertices listed above it, and negative indices count
// back from that line. Lines with other keywords are skipped.
std::shared_ptr<Mesh> ParseObj(std::string_view text, const std::string& name, std::string& error) {
  std::vector<Vec3> positions, normals;
  std::vector<Vec2> uvs;
  auto mesh = std::make_shared<Mesh>();
  std::unordered_map<Corner, uint32_t, CornerHash> corners;
  std::vector<bool> needsNormal;
  int lineNo = 0;
  // Returns nullptr so that a caller can report and leave in one statement; the message starts
  // with name and line number.
  const auto fail = [&](const std::string& what) {
    error = name + ":" + std::to_string(lineNo) + ": " + what;
    return nullptr;
  };

  std::size_t pos = 0;
  // At `pos == size` the last line is empty; `pos` then becomes size + 1, which ends the loop.
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    // Word splits on spaces and tabs only, so a carriage return left here would stick to the last
    // number and make it unreadable.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos)
      line = line.substr(0, hash);
    ObjCursor cur{line};
    const std::string_view kw = cur.Word();
    if (kw.empty()) continue;
    if (kw == "v") {
      Vec3 p;
      if (!cur.Float(p.x) || !cur.Float(p.y) || !cur.Float(p.z))
        return fail("expected three numbers after \"v\"");
      positions.push_back({p.x, p.y, -p.z});  // right-handed export into the left-handed world
    } else if (kw == "vt") {
      Vec2 t;
      if (!cur.Float(t.x)) return fail("expected a number after \"vt\"");
      // The second coordinate is optional. The reset matters because Float can store a value
      // before refusing the word.
      if (!cur.Float(t.y)) t.y = 0;
      uvs.push_back({t.x, 1.0f - t.y});  // OBJ counts v from the bottom, textures from the top
    } else if (kw == "vn") {
      Vec3 n;
      if (!cur.Float(n.x) || !cur.Float(n.y) || !cur.Float(n.z))
        return fail("expected three numbers after \"vn\"");
      normals.push_back(Normalize({n.x, n.y, -n.z}));
    } else if (kw == "f") {
      std::vector<uint32_t> face;
      for (std::string_view w = cur.Word(); !w.empty(); w = cur.Word()) {
        Corner c;
        const std::size_t s1 = w.find('/');
        c.v = ResolveIndex(w.substr(0, s1), positions.size());
        if (c.v < 0)
          return fail("face refers to a vertex that does not exist: \"" + std::string(w) + "\"");
        if (s1 != std::string_view::npos) {
          std::string_view rest = w.substr(s1 + 1);
          const std::size_t s2 = rest.find('/');
          const std::string_view t = rest.substr(0, s2);
          if (!t.empty()) {
            c.t = ResolveIndex(t, uvs.size());
            if (c.t < 0)
              return fail("face refers to a texture coordinate that does not exist: \"" +
                          std::string(w) + "\"");
          }
          if (s2 != std::string_view::npos) {
            // A second slash requires a normal: "1//3" is accepted without a texture coordinate,
            // but "1//" fails on the empty index.
            c.n = ResolveIndex(rest.substr(s2 + 1), normals.size());
            if (c.n < 0)
              return fail("face refers to a normal that does not exist: \"" + std::string(w) +
                          "\"");
          }
        }
        // The current size is the index a new vertex is about to get; a known corner keeps its old
        // one. The mesh arrays and `needsNormal` must grow together, since one index addresses
        // them all.
        auto [it, added] = corners.try_emplace(c, static_cast<uint32_t>(mesh->positions.size()));
        if (added) {
          mesh->positions.push_back(positions[static_cast<std::size_t>(c.v)]);
          mesh->uvs.push_back(c.t >= 0 ? uvs[static_cast<std::size_t>(c.t)] : Vec2{0, 0});
          mesh->normals.push_back(c.n >= 0 ? normals[static_cast<std::size_t>(c.n)] : Vec3::Zero());
          needsNormal.push_back(c.n < 0);
        }
        face.push_back(it->second);
      }
      // Corners 0, 1, 2, 3 become triangles 0, 2, 1 and 0, 3, 2. The fan assumes a convex polygon.
      if (face.size() < 3) return fail("a face needs at least three corners");
      // Mirroring z turned the winding around: fan in the other order to restore it.
      for (std::size_t i = 1; i + 1 < face.size(); ++i)
        mesh->indices.insert(mesh->indices.end(), {face[0], face[i + 1], face[i]});
    }
  }
  if (mesh->indices.empty()) {
    lineNo = 0;
    error = name + ": no faces (expected \"f\" lines)";
    return nullptr;
  }
  // Corners without a normal get the average of the faces around them.
  bool anyMissing = false;
  for (bool b : needsNormal) anyMissing = anyMissing || b;
  if (anyMissing) {
    std::vector<Vec3> acc(mesh->positions.size());
    for (std::size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
      const uint32_t a = mesh->indices[i], b = mesh->indices[i + 1], c = mesh->indices[i + 2];
      // Left unnormalised, the cross product is twice the triangle's area long, so larger faces
      // weigh more. With z mirrored and the winding reversed, it points to the same side as the
      // mirrored file normals.
      const Vec3 f =
          Cross(mesh->positions[b] - mesh->positions[a], mesh->positions[c] - mesh->positions[a]);
      acc[a] += f, acc[b] += f, acc[c] += f;
    }
    for (std::size_t i = 0; i < acc.size(); ++i)
      if (needsNormal[i]) mesh->normals[i] = Normalize(acc[i]);
  }
  mesh->ComputeBounds();
  return mesh;
}

std::shared_ptr<Mesh> LoadObjFile(const std::string& path, std::string& error) {
  std::string text;
  if (!ReadWholeFile(path, text, error)) return nullptr;
  return ParseObj(text, path, error);
}

// --- Images ---

std::shared_ptr<Texture> DecodeImage(const unsigned char* bytes, std::size_t size,
                                     const std::string& name, std::string& error) {
  // An empty file arrives here as a successful read, so this is where it is refused.
  if (size == 0 || size > static_cast<std::size_t>(INT32_MAX)) {
    error = "\"" + name + "\" is empty or too large to be an image";
    return nullptr;
  }
  auto tex = std::make_shared<Texture>();
  std::string why;
  if (!DecodeRgba(bytes, size, tex->width, tex->height, tex->pixels, why)) {
    error = "\"" + name + "\" is not a readable PNG or JPEG image (" + why + ")";
    return nullptr;
  }
  tex->version = 1;
  return tex;
}

std::shared_ptr<Texture> LoadImageFile(const std::string& path, std::string& error) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes, error)) return nullptr;
  return DecodeImage(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), path,
                     error);
}

// --- Fonts ---

std::shared_ptr<Font> LoadFontFile(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open \"" + path + "\" (missing or unreadable)";
    return nullptr;
  }
  unsigned char head[4] = {};
  in.read(reinterpret_cast<char*>(head), 4);
  // TrueType (0x00010000 or "true"), OpenType with CFF ("OTTO"), or a collection ("ttcf").
  const bool known = (head[0] == 0 && head[1] == 1 && head[2] == 0 && head[3] == 0) ||
                     std::memcmp(head, "true", 4) == 0 || std::memcmp(head, "OTTO", 4) == 0 ||
                     std::memcmp(head, "ttcf", 4) == 0;
  // The count matters because `head` starts zeroed: a three-byte file holding 0, 1, 0 would
  // otherwise match the first signature.
  if (in.gcount() != 4 || !known) {
    error = "\"" + path + "\" is not a TrueType or OpenType font";
    return nullptr;
  }
  auto font = std::make_shared<Font>();
  // Stored as passed, not made absolute. The font's tables are not read, so damage beyond the
  // signature goes unnoticed here.
  font->absolutePath = path;
  return font;
}

bool WritePng(const std::string& path, int width, int height, const unsigned char* rgba,
              std::string& error) {
  // The buffer's length cannot be checked here: the caller must supply four bytes for each of
  // width × height pixels.
  if (width <= 0 || height <= 0 || rgba == nullptr) {
    error = "no image to write";
    return false;
  }
  if (!WritePngRgba(path, width, height, rgba)) {
    error = "cannot write \"" + path + "\"";
    return false;
  }
  return true;
}

}  // namespace tinwing
