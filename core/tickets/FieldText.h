// A value typed as text for one field of the ticket record, checked before anything is written:
// the command line's --set and the editor both refuse what the field cannot hold, instead of
// letting the component store its low bits or cut it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "armat/Armature.h"
#include "armat/Variant.h"

namespace quillon {

struct FieldTextCheck {
    // When message is empty: the value in the field's own kind, to write unchanged with
    // put_FieldValue(field, index, value).
    armat::Variant value;
    // Otherwise one line naming the field and what it accepts.
    std::string message;
    bool Ok() const { return message.empty(); }
};

// Checks text against the field's kind (GetFieldType), the range of that kind, the field's
// element count (GetFieldCount) and, for text fields, its element size in bytes (from the
// component's layout). Whole numbers only: a fraction, a word or a number outside the kind's
// range is refused, as is true/false outside a BooleanField, which takes true, false, 1 or 0.
// Nothing is written.
FieldTextCheck CheckFieldText(armat::IArmature* component, const std::string& field,
                              std::uint16_t index, std::string_view text);

}  // namespace quillon
