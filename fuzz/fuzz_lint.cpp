// A model description from elsewhere, linted; the same bytes also read as a resource module.
#include <cstdint>

#include "FuzzSupport.h"
#include "core/lint/ModelLint.h"
#include "core/lint/ResourceModule.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const quillon::fuzz::MemFile file(data, size);
    quillon::LintOptions options;
    options.sniffersFolder = QUILLON_BIN_DIR "/Sniffers";
    quillon::LintModelFile(file.Path(), options);
    quillon::lint::ResourceModuleNames(file.Path());
    return 0;
}
