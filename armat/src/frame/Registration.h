// The entries that make Armature creatable by class identifier, in the per-user
// registration file (see armat/RegistryFile.h).
#pragma once

#include <string>

#include "armat/Com.h"

namespace armat::frame {

// Writes the entries, replacing earlier ones of this class; other entries stay as they are.
HRESULT RegisterArmature(const std::string& libraryPath);

// Removes exactly the entries RegisterArmature writes.
HRESULT UnregisterArmature();

}  // namespace armat::frame
