/*
 * Compares two dotted versions one component at a time until either text has no further dot.
 */
#include "engine/VersionRange.h"

#include "armat/VariantConvert.h"

namespace armat {

int CompareVersion(std::string_view v, std::string_view b) {
    for (;;) {
        const std::size_t dv = v.find('.');
        const std::size_t db = b.find('.');
        const bool last = dv == std::string_view::npos || db == std::string_view::npos;
        // The last comparison reads the whole remainder of each text; "1.2" against "1.10"
        // compares 2 with 10 and gives -1, a numeric order rather than a textual one.
        const std::int64_t cv = ReadDecimal(last ? v : v.substr(0, dv));
        const std::int64_t cb = ReadDecimal(last ? b : b.substr(0, db));
        if (cv != cb) return cv < cb ? -1 : 1;
        if (last) return 0;
        v.remove_prefix(dv + 1);
        b.remove_prefix(db + 1);
    }
}

}  // namespace armat
