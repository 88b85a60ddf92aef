#include "engine/backends/sqlite/wal_check.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tinwing {

namespace {

constexpr std::size_t kHeaderBytes = 32;
constexpr std::size_t kFrameHeaderBytes = 24;
constexpr uint32_t kMagicLittleEndian = 0x377f0682;  // checksums over little-endian words
constexpr uint32_t kMagicBigEndian = 0x377f0683;

uint32_t BigEndian32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

uint32_t Word(const unsigned char* p, bool bigEndian) {
  return bigEndian ? BigEndian32(p)
                   : (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
}

// The log's running checksum (Fletcher-like, over pairs of 32-bit words), continued over `bytes`.
void Checksum(const unsigned char* data, std::size_t bytes, bool bigEndian, uint32_t& s0,
              uint32_t& s1) {
  for (std::size_t i = 0; i + 8 <= bytes; i += 8) {
    s0 += Word(data + i, bigEndian) + s1;
    s1 += Word(data + i + 4, bigEndian) + s0;
  }
}

// Whether a frame after frame `i` carries the current log's salts.
bool CurrentFrameFollows(const std::vector<unsigned char>& wal, std::size_t i, std::size_t frames,
                         std::size_t frameBytes, uint32_t salt1, uint32_t salt2) {
  for (std::size_t j = i + 1; j < frames; ++j) {
    const unsigned char* g = wal.data() + kHeaderBytes + j * frameBytes;
    if (BigEndian32(g + 8) == salt1 && BigEndian32(g + 12) == salt2) return true;
  }
  return false;
}

}  // namespace

std::string FindWalDamage(const std::string& walPath) {
  std::ifstream in(walPath, std::ios::binary);
  if (!in) return {};
  const std::vector<unsigned char> wal((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
  if (wal.empty()) return {};
  if (wal.size() < kHeaderBytes) return "it is shorter than its header";
  const unsigned char* h = wal.data();
  const uint32_t magic = BigEndian32(h);
  if (magic != kMagicLittleEndian && magic != kMagicBigEndian) return "its header is damaged";
  const bool bigEndian = magic == kMagicBigEndian;
  const uint32_t pageSize = BigEndian32(h + 8);
  uint32_t s0 = 0, s1 = 0;
  Checksum(h, 24, bigEndian, s0, s1);
  if (s0 != BigEndian32(h + 24) || s1 != BigEndian32(h + 28)) return "its header is damaged";
  if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
    return "its header is damaged";
  const uint32_t salt1 = BigEndian32(h + 16), salt2 = BigEndian32(h + 20);

  const std::size_t frameBytes = kFrameHeaderBytes + pageSize;
  const std::size_t frames = (wal.size() - kHeaderBytes) / frameBytes;
  auto where = [frames](std::size_t i) {
    return "frame " + std::to_string(i + 1) + " of " + std::to_string(frames);
  };
  for (std::size_t i = 0; i < frames; ++i) {
    const unsigned char* f = wal.data() + kHeaderBytes + i * frameBytes;
    auto later = [&] { return CurrentFrameFollows(wal, i, frames, frameBytes, salt1, salt2); };
    if (BigEndian32(f + 8) != salt1 || BigEndian32(f + 12) != salt2) {
      // Frames of an older log end the current one, unless a frame of the current log follows:
      // then this frame's salts were damaged.
      if (later()) return where(i) + " is damaged";
      break;
    }
    Checksum(f, 8, bigEndian, s0, s1);
    Checksum(f + kFrameHeaderBytes, pageSize, bigEndian, s0, s1);
    if (s0 != BigEndian32(f + 16) || s1 != BigEndian32(f + 20)) {
      // A writer killed while overwriting an older log leaves one torn frame of the current log
      // followed by frames of the older one: normal. Anything else is damage.
      if (i + 1 < frames && !later()) break;
      return where(i) + " fails its checksum";
    }
  }
  return {};
}

}  // namespace tinwing
