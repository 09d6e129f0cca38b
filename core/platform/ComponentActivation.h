// Creating component objects by class identifier: the per-user registration file names the
// library; when the class is not registered there, or the library it names is missing, the
// library beside the executable is used.
#pragma once

#include <string>

#include "armat/Com.h"

namespace quillon {

// Creates an object of the class and asks it for iid. Failures: REGDB_E_CLASSNOTREG (no
// library knows the class), CO_E_DLLNOTFOUND (the registered library is missing and none
// is beside the executable), CO_E_ERRORINDLL (the library does not load or lacks its entry
// point), or what the library's class factory returns. Libraries stay loaded until
// FreeUnusedLibraries finds them idle.
armat::HRESULT CreateInstance(const armat::CLSID& clsid, const armat::IID& iid, void** out);

// As above; on failure why receives a sentence for the user.
armat::HRESULT CreateInstance(const armat::CLSID& clsid, const armat::IID& iid, void** out,
                              std::string* why);

// Unloads the libraries whose DllCanUnloadNow reports that nothing of theirs is alive.
void FreeUnusedLibraries();

}  // namespace quillon
