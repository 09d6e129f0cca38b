/*
 * Checks text typed for one ticket field against what the component reports, and converts it to a
 * variant of the field's own kind without writing anything. CheckFieldText asks for the field's
 * kind and element count, then branches on the kind. Whole-number kinds go through IsWholeNumber
 * and the variant conversion, booleans take four spellings, and text fields must be one line
 * within the element size found by walking the component's layout. Any other kind is refused with
 * a message naming it.
 */
#include "core/tickets/FieldText.h"

#include <algorithm>
#include <optional>

#include "armat/ArmatureLayout.h"
#include "armat/ComPtr.h"
#include "armat/Text.h"
#include "armat/VariantConvert.h"

namespace quillon {

namespace {

using armat::Variant;

// The kind a by-reference BSTR field reports; it serves only to choose that field's refusal
// message.
constexpr std::uint16_t kUnicodeStringKind = armat::VT_BYREF | armat::VT_BSTR;

struct Range {
    const char* low;
    const char* high;
};

// The values the variant conversion to a kind accepts, as the editor converts before writing.
std::optional<Range> RangeOf(std::uint16_t kind) {
    // Kinds not listed here, such as VT_BOOL and VT_BSTR, return no range and fall through to
    // their own branches.
    switch (kind) {
        case armat::VT_I1:
            return Range{"-128", "127"};
        case armat::VT_I2:
            return Range{"-32768", "32767"};
        case armat::VT_UI2:
            return Range{"0", "65535"};
        case armat::VT_I4:
        case armat::VT_INT:
            return Range{"-2147483648", "2147483647"};
        case armat::VT_UI4:
        case armat::VT_UINT:
            return Range{"0", "4294967295"};
        default:
            return std::nullopt;
    }
}

bool IsWholeNumber(std::string_view text) {
    // At most one leading sign: "+5" and "-7" pass, while "-", "1.5" and " 5" fail.
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // Only the first argument is lower-cased, so the second must be a lower-case
               // literal: "TRUE" matches "true".
               return (x >= 'A' && x <= 'Z' ? x + 32 : x) == y;
           });
}

// Bytes an element of a text field holds, or -1 when the component does not say.
std::int64_t ElementSize(armat::IArmature* component, const std::string& field) {
    armat::ComPtr<armat::IArmatureLayout> layout;
    // Without the layout interface the size stays unknown (-1), and the text's length is not
    // limited.
    if (armat::FAILED(component->QueryInterface(armat::IID_IArmatureLayout, layout.PutVoid())) ||
        !layout)
        return -1;
    struct Search {
        const std::string* name;
        std::int64_t size = -1;
    } search{&field};
    // The callback returns false at the first field with a matching name to stop the walk, and
    // true to go on.
    layout->EnumFields(
        [](void* context, const armat::FieldLayout& f) {
            auto* s = static_cast<Search*>(context);
            if (*s->name != f.name) return true;
            s->size = f.elementSize;
            return false;
        },
        &search);
    return search.size;
}

FieldTextCheck Refuse(const std::string& field, const std::string& accepts) {
    return {{}, "Field \"" + field + "\" " + accepts};
}

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

}  // namespace

FieldTextCheck CheckFieldText(armat::IArmature* component, const std::string& field,
                              std::uint16_t index, std::string_view text) {
    if (!component) return {{}, "No model is attached, so no field can be set."};
    const armat::Bstr name(field);
    std::uint16_t kind = 0xFFFF;  // left untouched for a name the record does not have
    component->GetFieldType(name, &kind);
    if (kind == 0xFFFF) return {{}, "The model has no field named \"" + field + "\"."};
    std::int32_t count = 0;
    // The result is not checked; if the count is left at 0, every index is refused below.
    component->GetFieldCount(name, &count);
    // With 3 elements and index 5, the message reads "has 3 elements: the index must be from 0 to
    // 2, not 5."
    if (index >= count) {
        // The component would write the last element instead.
        return Refuse(field, "has " + std::to_string(count) +
                                 (count == 1 ? " element: the index must be 0"
                                             : " elements: the index must be from 0 to " +
                                                   std::to_string(count - 1)) +
                                 ", not " + std::to_string(index) + ".");
    }

    FieldTextCheck result;
    if (const auto range = RangeOf(kind)) {
        const std::string accepts = std::string("takes a whole number from ") + range->low +
                                    " to " + range->high + ", not " + Quoted(text) + ".";
        // IsWholeNumber refuses fractions and words before conversion; the conversion then refuses
        // values outside the kind, such as 128 for VT_I1.
        if (!IsWholeNumber(text) ||
            armat::FAILED(armat::ChangeTypeFromText(result.value, text, kind)))
            return Refuse(field, accepts);
        return result;
    }
    if (kind == armat::VT_BOOL) {
        // "True" and "1" give true, "FALSE" and "0" give false, and anything else, such as "yes",
        // is refused.
        const bool isTrue = EqualsNoCase(text, "true") || text == "1";
        if (!isTrue && !EqualsNoCase(text, "false") && text != "0")
            return Refuse(field, "takes true, false, 1 or 0, not " + Quoted(text) + ".");
        result.value = Variant::Bool(isTrue);
        return result;
    }
    if (kind == armat::VT_BSTR) {
        if (text.find_first_of("\r\n") != std::string_view::npos)
            return Refuse(field, "takes one line of text, without line breaks.");
        const std::int64_t size = ElementSize(component, field);
        // The limit is in UTF-8 bytes, not characters: "é" counts as 2.
        if (size >= 0 && static_cast<std::int64_t>(text.size()) > size)
            return Refuse(field, "takes a text of at most " + std::to_string(size) +
                                     " bytes; the text given has " + std::to_string(text.size()) +
                                     ".");
        result.value = Variant::Str(armat::Utf8ToUtf16(text));
        return result;
    }
    return Refuse(
        field, kind == kUnicodeStringKind
                   ? "is a Unicode text field, which the component cannot write."
                   : "has a kind (" + std::to_string(kind) + ") that the component cannot write.");
}

}  // namespace quillon
