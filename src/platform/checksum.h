// The 32-bit FNV-1a checksum that the game's own file formats end their parts with (the replay
// file, the best run's path). Header only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tinwing {

constexpr uint32_t Fnv1a32(const uint8_t* data, std::size_t size) {
  uint32_t h = 2166136261u;
  for (std::size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 16777619u;
  return h;
}

inline uint32_t Fnv1a32(std::string_view bytes) {
  return Fnv1a32(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace tinwing
