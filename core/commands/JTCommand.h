// One printer command: its conditions and the format it renders when none of them picks
// another.
#pragma once

#include <memory>
#include <vector>

#include "core/commands/JTCondition.h"
#include "core/commands/JTFormat.h"

namespace quillon {

class CJTCommand {
public:
    std::vector<std::unique_ptr<CJTCondition>> conditions;
    std::unique_ptr<CJTFormat> defaultFormat;
    const CJTFormat* selectedFormat = nullptr;

    // Evaluates the conditions against the current record and returns the format to render,
    // or null. Each call starts again from the default format, so the choice depends only on
    // the record as it is now.
    const CJTFormat* SelectFormat(armat::IArmature* component, armat::HRESULT* hr);
};

}  // namespace quillon
