// Names and paths as a person reads them on one line: control characters written as \t, \n,
// \r or \xNN, everything else (UTF-8 included) unchanged.
#pragma once

#include <string>

namespace quillon {

// keepLineBreaks: line feeds stay (message texts); other control characters are still escaped.
std::string VisibleName(const std::string& name, bool keepLineBreaks = false);

}  // namespace quillon
