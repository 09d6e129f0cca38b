/*
 * Maps the xsi:type names of the description onto field kind codes. Two lookups give the same
 * answers: one takes a measured view and one takes a zero-terminated text straight from the
 * parser. Several names share a kind; ByteField and CharType, for example, are both the one-byte
 * VT_I1. Any name not listed, an empty one included, falls back to the text kind VT_BSTR.
 */
#include "engine/FieldKinds.h"

#include "engine/TextMatch.h"

namespace armat {

std::uint16_t KindOfType(std::string_view t) {
    // By length first: at most three names share one, and this runs for every field laid out.
    auto is = [t](std::string_view name) { return t == name; };
    // Each case compares only against names of that length, so a 5-byte name such as "Field"
    // reaches the fallback without any string comparison.
    switch (t.size()) {
        case 8:
            if (is("CharType")) return VT_I1;
            break;
        case 9:
            if (is("ByteField")) return VT_I1;
            if (is("WCharType")) return VT_I2;
            if (is("WordField")) return VT_UI2;
            if (is("LongField")) return VT_I4;
            break;
        case 10:
            if (is("ShortField")) return VT_I2;
            if (is("DWordField")) return VT_UI4;
            break;
        case 11:
            if (is("StringField")) return VT_BSTR;
            break;
        case 12:
            if (is("IntegerField")) return VT_INT;
            if (is("BooleanField")) return VT_BOOL;
            break;
        case 17:
            if (is("UnsignedLongField")) return VT_UI4;
            break;
        case 18:
            // UnicodeStringField gets a kind of its own, which AccessWidth treats as not numeric
            // and the element writers do not accept as VT_BSTR.
            if (is("UnicodeStringField")) return kUnicodeStringKind;
            break;
        case 20:
            if (is("UnsignedIntegerField")) return VT_UINT;
            break;
        default:
            break;
    }
    // The fallback makes an unknown type a text field, whose element bytes are then used whole.
    return VT_BSTR;
}

// t must point at a text. An empty text has a zero first byte, falls to the default case and
// becomes VT_BSTR.
std::uint16_t KindOfType(const char* t) {
    // By first letter, then the whole name with its terminator.
    switch (t[0]) {
        case 'B':
            if (IsLiteral(t, "ByteField")) return VT_I1;
            if (IsLiteral(t, "BooleanField")) return VT_BOOL;
            break;
        case 'C':
            if (IsLiteral(t, "CharType")) return VT_I1;
            break;
        case 'D':
            if (IsLiteral(t, "DWordField")) return VT_UI4;
            break;
        case 'I':
            if (IsLiteral(t, "IntegerField")) return VT_INT;
            break;
        case 'L':
            if (IsLiteral(t, "LongField")) return VT_I4;
            break;
        case 'S':
            if (IsLiteral(t, "ShortField")) return VT_I2;
            if (IsLiteral(t, "StringField")) return VT_BSTR;
            break;
        case 'U':
            if (IsLiteral(t, "UnsignedLongField")) return VT_UI4;
            if (IsLiteral(t, "UnsignedIntegerField")) return VT_UINT;
            if (IsLiteral(t, "UnicodeStringField")) return kUnicodeStringKind;
            break;
        case 'W':
            if (IsLiteral(t, "WCharType")) return VT_I2;
            if (IsLiteral(t, "WordField")) return VT_UI2;
            break;
        default:
            break;
    }
    return VT_BSTR;
}

}  // namespace armat
