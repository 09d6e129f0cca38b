// Creating component objects by class identifier: the per-user registration file names the
// library; when the class is not registered there, the library beside the executable is used.
#pragma once

#include "armat/Com.h"

namespace quillon {

// Creates an object of the class and asks it for iid. The library stays loaded while
// objects live; it is unloaded when DllCanUnloadNow allows it.
armat::HRESULT CreateInstance(const armat::CLSID& clsid, const armat::IID& iid, void** out);

}  // namespace quillon
