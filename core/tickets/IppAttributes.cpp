/*
 * Reads the IPP attribute rules from the JobTickets element of a model description's version and
 * turns them into attribute values for one job. ParseIppAttributes checks each Attribute element
 * and keeps only the sound ones, listing problems when a list is given. ReadIppAttributes loads
 * the file and parses it without a problem list. ResolveIppAttributes reads the referenced ticket
 * fields, applies maps or picks a syntax, checks each value, and stops at the first error.
 */
#include "core/tickets/IppAttributes.h"

#include <cstring>

#include "armat/VariantConvert.h"
#include "armat/XmlDocument.h"
#include "core/tickets/ModelDescription.h"
#include "core/tickets/ModelVersion.h"

namespace quillon {

namespace {

// The order must follow IppSyntax, because ParseIppSyntax casts an index to the enum and
// IppSyntaxName indexes back.
constexpr const char* kSyntaxNames[] = {"integer", "keyword", "enum",          "name",
                                        "text",    "boolean", "rangeOfInteger"};

bool IsNamed(pugi::xml_node n, const char* name) {
    return n.type() == pugi::node_element && std::strcmp(n.name(), name) == 0;
}

std::optional<long long> WholeNumber(const std::string& text) {
    // At most 18 characters, so stoll cannot overflow. A leading "+", a lone "-" or "1.0" are
    // refused.
    if (text.empty() || text.size() > 18) return std::nullopt;
    std::size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size() || text.find_first_not_of("0123456789", i) != std::string::npos)
        return std::nullopt;
    return std::stoll(text);
}

// Whether text is a value of the syntax, in its text form.
bool Holds(IppSyntax syntax, const std::string& text) {
    switch (syntax) {
        case IppSyntax::Integer:
        case IppSyntax::Enum:
            return WholeNumber(text).has_value();
        case IppSyntax::Boolean:
            return text == "true" || text == "false" || text == "1" || text == "0";
        case IppSyntax::RangeOfInteger: {
            // The search starts at 1, so a negative low end is not taken as the separator: "-5-10"
            // splits into "-5" and "10", and "5--3" into "5" and "-3".
            const auto dash = text.find('-', 1);
            if (dash == std::string::npos) return WholeNumber(text).has_value();
            return WholeNumber(text.substr(0, dash)) && WholeNumber(text.substr(dash + 1));
        }
        default:
            // Keyword, name and text take any text.
            return true;
    }
}

// "Name" or "Name[i]".
bool ReadField(armat::IArmature* component, std::string field, armat::Variant* v) {
    std::uint16_t index = 0;
    // Brackets count only when the name ends with "]": "Copies[2]" reads element 2 of Copies,
    // while "Copies[x]" or "Copies[70000]" fails the read.
    if (const auto open = field.find('['); open != std::string::npos && field.back() == ']') {
        const auto number = WholeNumber(field.substr(open + 1, field.size() - open - 2));
        if (!number || *number < 0 || *number > 65535) return false;
        index = static_cast<std::uint16_t>(*number);
        field.resize(open);
    }
    return component && armat::SUCCEEDED(component->get_FieldValue(armat::Bstr(field), index, v)) &&
           v->vt != armat::VT_EMPTY;
}

}  // namespace

std::optional<IppSyntax> ParseIppSyntax(const std::string& word) {
    for (std::size_t i = 0; i < std::size(kSyntaxNames); ++i)
        if (word == kSyntaxNames[i]) return static_cast<IppSyntax>(i);
    return std::nullopt;
}

const char* IppSyntaxName(IppSyntax syntax) {
    return kSyntaxNames[static_cast<std::size_t>(syntax)];
}

IppAttributeSet ParseIppAttributes(pugi::xml_node element, std::vector<std::string>* problems) {
    IppAttributeSet set;
    const auto problem = [&](const std::string& text) {
        if (problems) problems->push_back(text);
    };
    // A missing element gives a set with present false and no rules.
    if (!element) return set;
    set.present = true;
    const std::string commands = element.attribute("Commands").value();
    // A missing Commands or "none" leaves wrapCommands false.
    if (commands == "wrap")
        set.wrapCommands = true;
    else if (!commands.empty() && commands != "none")
        problem("Commands=\"" + commands + "\" is neither \"wrap\" nor \"none\"");
    if (const pugi::xml_attribute f = element.attribute("DocumentFormat")) {
        set.documentFormat = f.value();
        // The format is kept even when the problem is noted.
        if (!set.wrapCommands) problem("DocumentFormat applies only with Commands=\"wrap\"");
    }
    for (pugi::xml_node a : element.children()) {
        if (a.type() != pugi::node_element) continue;
        if (!IsNamed(a, "Attribute")) {
            problem(std::string("<") + a.name() + "> is not an IPP attribute; write <Attribute>");
            continue;
        }
        IppAttributeRule rule;
        rule.name = a.attribute("name").value();
        rule.field = a.attribute("field").value();
        const pugi::xml_attribute value = a.attribute("value");
        rule.value = value.value();
        if (rule.name.empty()) {
            problem("an <Attribute> has no name");
            continue;
        }
        const std::string what = "IPP attribute \"" + rule.name + "\"";
        // Exactly one is needed: an empty field and no value attribute, or a field together with a
        // value, are both refused. value="" counts as given, field="" as absent.
        if (rule.field.empty() == !value) {
            problem(what + " needs either field=\"...\" or value=\"...\"");
            continue;
        }
        if (const pugi::xml_attribute s = a.attribute("syntax")) {
            rule.syntax = ParseIppSyntax(s.value());
            if (!rule.syntax) {
                problem(what + ": syntax \"" + s.value() +
                        "\" is not one of integer, keyword, enum, name, text, boolean, "
                        "rangeOfInteger");
                continue;
            }
        }
        bool sound = true;
        for (pugi::xml_node m : a.children()) {
            if (m.type() != pugi::node_element) continue;
            // One bad child drops the whole attribute.
            if (!IsNamed(m, "Map") || !m.attribute("value") || !m.attribute("to") ||
                rule.field.empty()) {
                problem(what +
                        ": only <Map value=\"...\" to=\"...\"/> may be inside it, and "
                        "only when it takes a field");
                sound = false;
                break;
            }
            rule.maps.emplace_back(m.attribute("value").value(), m.attribute("to").value());
        }
        if (!sound) continue;
        // A fixed value is checked here against its syntax, keyword by default; values from fields
        // are checked only when resolved.
        const IppSyntax fixed = rule.syntax.value_or(IppSyntax::Keyword);
        if (rule.field.empty() && !Holds(fixed, rule.value)) {
            problem(what + ": \"" + rule.value + "\" is not a " + IppSyntaxName(fixed));
            continue;
        }
        set.rules.push_back(std::move(rule));
    }
    return set;
}

IppAttributeSet ReadIppAttributes(const std::filesystem::path& model, const std::string& version) {
    pugi::xml_document doc;
    // A file that does not load gives an empty set with present false.
    if (!doc.load_file(model.c_str(), armat::kXmlParseOptions)) return {};
    const pugi::xml_node selected = SelectVersionElement(DescriptionRoot(doc), version);
    return ParseIppAttributes(selected.child("JobTickets").child("IppAttributes"), nullptr);
}

IppJobValues ResolveIppAttributes(const IppAttributeSet& set, armat::IArmature* component) {
    IppJobValues out;
    for (const IppAttributeRule& rule : set.rules) {
        IppJobValue value{rule.name, rule.syntax.value_or(IppSyntax::Keyword), rule.value};
        if (!rule.field.empty()) {
            armat::Variant v;
            // A missing or empty field ends the resolution, and out carries the error beside the
            // values already resolved.
            if (!ReadField(component, rule.field, &v)) {
                out.error = "The ticket has no field " + rule.field + " for the IPP attribute " +
                            rule.name + ".";
                return out;
            }
            std::string text;
            // Booleans become "true" or "false", so both maps and the Boolean syntax see that
            // spelling.
            if (v.vt == armat::VT_BOOL)
                text = v.boolVal ? "true" : "false";
            else
                armat::VariantToUtf8(v, &text);
            const bool textField = v.vt == armat::VT_BSTR;
            if (!rule.maps.empty()) {
                const auto it = std::find_if(rule.maps.begin(), rule.maps.end(),
                                             [&](const auto& m) { return m.first == text; });
                // A field value with no Map entry skips the attribute without an error.
                if (it == rule.maps.end()) continue;
                text = it->second;
            } else if (!rule.syntax) {
                // With no map and no syntax given, the syntax follows the variant's kind. A
                // non-integer number such as "2.5" then fails the Integer check below.
                value.syntax = v.vt == armat::VT_BOOL ? IppSyntax::Boolean
                               : textField            ? IppSyntax::Name
                                                      : IppSyntax::Integer;
            }
            // An empty text skips the attribute.
            if (text.empty()) continue;
            value.text = text;
        }
        // The check runs again here because mapped texts, field values and inferred syntaxes were
        // not checked at parse time.
        if (!Holds(value.syntax, value.text)) {
            out.error = "The value \"" + value.text + "\" is not a " + IppSyntaxName(value.syntax) +
                        " for the IPP attribute " + rule.name + ".";
            return out;
        }
        out.values.push_back(std::move(value));
    }
    return out;
}

}  // namespace quillon
