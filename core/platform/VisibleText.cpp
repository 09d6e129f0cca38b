/*
 * Escapes the control bytes of a name so it shows on one line, copying every other byte, UTF-8
 * sequences included, unchanged.
 */
#include "core/platform/VisibleText.h"

#include <cstdio>

namespace quillon {

std::string VisibleName(const std::string& name, bool keepLineBreaks) {
    std::string shown;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes 0x80 and up pass here, so UTF-8 stays whole; keepLineBreaks keeps only '\n', so
        // '\r' and '\t' are still escaped.
        if ((u >= 0x20 && u != 0x7F) || (keepLineBreaks && c == '\n')) {
            shown += c;
        } else if (c == '\n') {
            shown += "\\n";
        } else if (c == '\r') {
            shown += "\\r";
        } else if (c == '\t') {
            shown += "\\t";
        } else {
            // Eight bytes hold the four-character form, e.g. \x1B for byte 0x1B, plus its
            // terminator.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", u);
            shown += hex;
        }
    }
    return shown;
}

}  // namespace quillon
