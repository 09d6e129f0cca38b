// The C-style decimal conversion that settings, versions and model attributes use.
#pragma once

#include <string_view>

namespace quillon {

// White space, an optional sign, then digits up to the first other character; no digits gives
// 0; values beyond the int range saturate.
int LeadingInt(std::string_view text);

}  // namespace quillon
