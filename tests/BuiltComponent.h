// Tests create the component the way the program does, by class id, from the library that
// this build produced: a registration file of the test process's own names it.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "armat/Armature.h"
#include "armat/RegistryFile.h"

namespace quillon::test {

inline void RegisterBuiltComponent() {
    static const bool done = [] {
        const auto path = std::filesystem::temp_directory_path() /
                          ("quillon-test-registry-" + std::to_string(::getpid()));
        std::ofstream out(path);
        out << "[CLSID\\" << armat::GuidToString(armat::CLSID_Armature)
            << "\\InprocServer32]\n@=" << QUILLON_BIN_DIR << "/" << armat::kArmatLibraryFile
            << "\n";
        out.close();
        ::setenv("ARMAT_REGISTRY", path.c_str(), 1);
        return true;
    }();
    (void)done;
}

}  // namespace quillon::test
