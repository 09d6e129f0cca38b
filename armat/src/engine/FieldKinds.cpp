#include "engine/FieldKinds.h"

namespace armat {

std::uint16_t KindOfType(std::string_view t) {
    struct Entry {
        std::string_view name;
        std::uint16_t kind;
    };
    static constexpr Entry kTypes[] = {
        {"CharType", VT_I1},
        {"ByteField", VT_I1},
        {"WCharType", VT_I2},
        {"ShortField", VT_I2},
        {"WordField", VT_UI2},
        {"DWordField", VT_UI4},
        {"UnsignedLongField", VT_UI4},
        {"LongField", VT_I4},
        {"IntegerField", VT_INT},
        {"UnsignedIntegerField", VT_UINT},
        {"BooleanField", VT_BOOL},
        {"StringField", VT_BSTR},
        {"UnicodeStringField", kUnicodeStringKind},
    };
    // Most names differ in length or first letter, so those are checked before the bytes.
    for (const Entry& e : kTypes) {
        if (e.name.size() == t.size() && e.name[0] == t[0] && e.name == t) return e.kind;
    }
    return VT_BSTR;
}

}  // namespace armat
