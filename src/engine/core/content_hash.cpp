/*
 * Computes one 64-bit hash over directory trees by feeding roots, file names, sizes and bytes into
 * a running state. The result depends on the order of the Add calls, so files are sorted first.
 * The output hash is written only on success.
 */
#include "engine/core/content_hash.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace tinwing {

namespace fs = std::filesystem;

namespace {

class Fnv64 {
 public:
  void Add(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) h_ = (h_ ^ p[i]) * 1099511628211ull;
  }
  void Add(uint64_t v) {
    unsigned char b[8];
    // Taking the low byte first gives the same hash on any machine byte order.
    for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
    Add(b, sizeof b);
  }
  void Add(const std::string& s) {
    // The length prefix keeps "ab" then "c" distinct from "a" then "bc".
    Add(s.size());
    Add(s.data(), s.size());
  }
  uint64_t value() const { return h_; }

 private:
  uint64_t h_ = 14695981039346656037ull;
};

}  // namespace

bool HashContentRoots(const std::vector<std::string>& roots, uint64_t& hash, std::string& error) {
  Fnv64 h;
  for (std::size_t r = 0; r < roots.size(); ++r) {
    h.Add(r);
    std::error_code ec;
    if (roots[r].empty() || !fs::is_directory(roots[r], ec)) continue;
    std::vector<std::string> files;
    // The content folder beside the binary is a link: follow links.
    for (fs::recursive_directory_iterator
             it(roots[r], fs::directory_options::follow_directory_symlink, ec),
         end;
         !ec && it != end; it.increment(ec)) {
      if (it->is_regular_file(ec))
        files.push_back(fs::relative(it->path(), roots[r]).generic_string());
    }
    // A listing error ends the loop early; hashing the partial list would give a misleading
    // result.
    if (ec) {
      error = "cannot list the content in " + roots[r] + ": " + ec.message();
      return false;
    }
    // Directory iteration order is unspecified.
    std::sort(files.begin(), files.end());
    std::vector<char> buffer(1 << 16);
    for (const std::string& file : files) {
      const fs::path path = fs::path(roots[r]) / file;
      std::ifstream in(path, std::ios::binary);
      if (!in) {
        error = "cannot read " + path.string() + " to fingerprint the content";
        return false;
      }
      h.Add(file);
      h.Add(static_cast<uint64_t>(fs::file_size(path, ec)));
      while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        // The last read is usually short, so only gcount bytes count: 100000 bytes arrive as 65536
        // and 34464.
        h.Add(buffer.data(), static_cast<std::size_t>(in.gcount()));
      }
    }
  }
  hash = h.value();
  return true;
}

}  // namespace tinwing
