// A fingerprint of the content a run reads: every file under the content roots, by relative path
// and bytes. A replay carries it, so that one recorded against other content is refused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tinwing {

// 64-bit FNV-1a over each root in order, its files sorted by relative path: the path, the size
// and the bytes of each. A root that does not exist (no generated content) adds only its place.
// False with a message naming the file when one cannot be read.
bool HashContentRoots(const std::vector<std::string>& roots, uint64_t& hash, std::string& error);

}  // namespace tinwing
