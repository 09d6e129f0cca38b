/*
 * Converts the textual values of an IppJobValue list into IPP job attributes, checks them against
 * a printer's *-supported attributes, and reads back what an answer lists as unsupported. Each
 * value's text is parsed by its syntax: integers and enums with strtol, booleans from "true" or
 * "1", and ranges as "lower-upper".
 */
#include "core/submit/IppJobValues.h"

#include <cstdlib>

namespace quillon {

namespace {

int IntegerOf(const std::string& text) {
    // Text that does not start with a number gives 0, and text after the digits is ignored, so
    // "12abc" gives 12.
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

bool BooleanOf(const std::string& text) {
    // Any other text, "false" or "yes" alike, is false.
    return text == "true" || text == "1";
}

// "1-5" or "3".
std::pair<int, int> RangeOf(const std::string& text) {
    // The search starts at index 1 so that a leading minus is a sign: "-3" gives {-3, -3}, and
    // "1-5" gives {1, 5}.
    const auto dash = text.find('-', 1);
    if (dash == std::string::npos) return {IntegerOf(text), IntegerOf(text)};
    return {IntegerOf(text.substr(0, dash)), IntegerOf(text.substr(dash + 1))};
}

std::string TextOf(ipp_attribute_t* a) {
    char buffer[2048];
    // Values are written comma-separated, and text beyond the 2048-byte buffer is cut.
    ippAttributeString(a, buffer, sizeof buffer);
    return buffer;
}

// An enum with its keyword: "20 (staple-top-left)".
std::string Shown(const IppJobValue& v) {
    if (v.syntax != IppSyntax::Enum) return v.text;
    return v.text + " (" + ippEnumString(v.name.c_str(), IntegerOf(v.text)) + ")";
}

bool AnyTrue(ipp_attribute_t* a) {
    for (int i = 0; i < ippGetCount(a); ++i)
        if (ippGetBoolean(a, i)) return true;
    return false;
}

bool Supports(ipp_attribute_t* supported, const IppJobValue& v) {
    const ipp_tag_t tag = ippGetValueTag(supported);
    // A boolean *-supported says whether the attribute is taken at all (page-ranges).
    if (tag == IPP_TAG_BOOLEAN) {
        // A non-boolean value is accepted when the attribute is taken at all; a boolean value must
        // match one of the listed booleans.
        if (v.syntax != IppSyntax::Boolean) return AnyTrue(supported);
        for (int i = 0; i < ippGetCount(supported); ++i)
            if (ippGetBoolean(supported, i) == BooleanOf(v.text)) return true;
        return false;
    }
    switch (v.syntax) {
        case IppSyntax::Integer:
        case IppSyntax::Enum:
            // ippContainsInteger also matches a value that lies inside a listed rangeOfInteger.
            return ippContainsInteger(supported, IntegerOf(v.text)) != 0;
        case IppSyntax::RangeOfInteger: {
            const auto [lower, upper] = RangeOf(v.text);
            // Only the two ends are checked: "1-5" needs 1 and 5 each listed or inside a listed
            // range.
            return ippContainsInteger(supported, lower) && ippContainsInteger(supported, upper);
        }
        case IppSyntax::Boolean:
            // A boolean value checked against a non-boolean *-supported is never supported.
            return false;
        default:
            // Keyword, name and text values are matched as strings.
            return ippContainsString(supported, v.text.c_str()) != 0;
    }
}

}  // namespace

void AddJobValues(ipp_t* request, const std::vector<IppJobValue>& values) {
    for (const IppJobValue& v : values) {
        const char* name = v.name.c_str();
        switch (v.syntax) {
            case IppSyntax::Integer:
                ippAddInteger(request, IPP_TAG_JOB, IPP_TAG_INTEGER, name, IntegerOf(v.text));
                break;
            case IppSyntax::Enum:
                ippAddInteger(request, IPP_TAG_JOB, IPP_TAG_ENUM, name, IntegerOf(v.text));
                break;
            case IppSyntax::Boolean:
                ippAddBoolean(request, IPP_TAG_JOB, name, BooleanOf(v.text) ? 1 : 0);
                break;
            case IppSyntax::RangeOfInteger: {
                const auto [lower, upper] = RangeOf(v.text);
                ippAddRange(request, IPP_TAG_JOB, name, lower, upper);
                break;
            }
            case IppSyntax::Keyword:
                ippAddString(request, IPP_TAG_JOB, IPP_TAG_KEYWORD, name, nullptr, v.text.c_str());
                break;
            case IppSyntax::Name:
                ippAddString(request, IPP_TAG_JOB, IPP_TAG_NAME, name, nullptr, v.text.c_str());
                break;
            case IppSyntax::Text:
                ippAddString(request, IPP_TAG_JOB, IPP_TAG_TEXT, name, nullptr, v.text.c_str());
                break;
        }
    }
}

std::string UnsupportedValue(ipp_t* printer, const std::vector<IppJobValue>& values) {
    for (const IppJobValue& v : values) {
        ipp_attribute_t* supported =
            ippFindAttribute(printer, (v.name + "-supported").c_str(), IPP_TAG_ZERO);
        // The checks stop at the first failing value, so the message names only that one.
        if (!supported)
            return "The printer does not support the attribute " + v.name + " (" + v.name + " = " +
                   Shown(v) + ").";
        if (!Supports(supported, v))
            return "The printer does not support " + v.name + " = " + Shown(v) + " (it supports " +
                   TextOf(supported) + ").";
    }
    return {};
}

std::string UnsupportedInAnswer(ipp_t* response) {
    std::string text;
    for (ipp_attribute_t* a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
        // Only named attributes of the unsupported-attributes group are listed, in the answer's
        // order.
        if (ippGetGroupTag(a) != IPP_TAG_UNSUPPORTED_GROUP || !ippGetName(a)) continue;
        if (!text.empty()) text += ", ";
        text += std::string(ippGetName(a)) + " = " + TextOf(a);
    }
    return text;
}

}  // namespace quillon
