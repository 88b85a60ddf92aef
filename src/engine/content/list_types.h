// The readable list of every type content files can name (`tinwing --list-types`).
#pragma once

#include <string>

#include "engine/type_registry.h"

namespace tinwing {

// Component, resource, record and asset types with each field's name and form.
std::string ListContentTypes(const TypeRegistry& registry);

}  // namespace tinwing
