/*
 * Converts field values into the text and the integer that printer commands use, choosing by the
 * value's type tag; unlisted types give empty text or 0.
 */
#include "core/commands/ValueText.h"

#include "armat/Text.h"

namespace quillon {

using namespace armat;

std::string ValueText(const Variant& v) {
    switch (v.vt) {
        case VT_I2:
        case VT_BOOL:
            return std::to_string(v.iVal);
        case VT_UI2:
            return std::to_string(v.uiVal);
        case VT_I4:
        case VT_INT:
            return std::to_string(v.lVal);
        case VT_UI4:
        case VT_UINT:
            return std::to_string(v.ulVal);
        case VT_I1:
            return std::to_string(v.cVal);
        case VT_UI1:
            return std::to_string(v.bVal);
        case VT_BSTR:
            return Utf16ToUtf8(v.bstrVal);
        default:
            return {};
    }
}

std::int32_t ValueInteger(const Variant& v) {
    switch (v.vt) {
        case VT_I2:
        case VT_UI2:
            // VT_UI2 is read through the signed member, so 65535 gives -1.
            return v.iVal;
        case VT_I4:
        case VT_UI4:
        case VT_INT:
        case VT_UINT:
            return v.lVal;
        case VT_I1:
        case VT_UI1:
            // Bytes are read unsigned, so a VT_I1 holding -1 gives 255.
            return v.bVal;
        default:
            // VT_BOOL is not listed here and so gives 0, though ValueText prints it.
            return 0;
    }
}

}  // namespace quillon
