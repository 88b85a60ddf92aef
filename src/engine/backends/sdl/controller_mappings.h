// Extra game controller mappings from a text file in SDL's gamecontrollerdb.txt format (one
// mapping a line: GUID,name,bindings...; lines starting with '#' are comments).
#pragma once

#include <string>

namespace tinwing {

// Adds the mappings of `path` to SDL's game controller layer (which must be initialised). A
// missing file adds nothing and says nothing; a line SDL refuses gives a warning naming the line
// and the rest still count; a mapping for another platform is skipped. Returns the number added.
int AddControllerMappings(const std::string& path);

}  // namespace tinwing
