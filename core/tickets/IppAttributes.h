// The IPP job attributes a model's tickets give: the optional <IppAttributes> element of a
// version's <JobTickets>, and the values it takes from a ticket record.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "armat/Armature.h"

namespace quillon {

enum class IppSyntax { Integer, Keyword, Enum, Name, Text, Boolean, RangeOfInteger };

// "integer", "keyword", ...: the syntax of a syntax="..." attribute, or none.
std::optional<IppSyntax> ParseIppSyntax(const std::string& word);
const char* IppSyntaxName(IppSyntax syntax);

struct IppAttributeRule {
    std::string name;   // the IPP attribute, e.g. "sides"
    std::string field;  // the ticket field it takes its value from; empty for a constant
    std::string value;  // the constant
    std::vector<std::pair<std::string, std::string>> maps;  // field value -> IPP value
    std::optional<IppSyntax> syntax;                        // syntax="..."
};

struct IppAttributeSet {
    bool present = false;       // the version has an <IppAttributes> element
    bool wrapCommands = false;  // Commands="wrap": header + file + trailer as one document
    std::string documentFormat = "application/octet-stream";  // of a wrapped document
    std::vector<IppAttributeRule> rules;
};

// Reads the element; each mistake in it is a line in *problems (when given), and the rule or
// attribute it concerns is left out.
IppAttributeSet ParseIppAttributes(pugi::xml_node element, std::vector<std::string>* problems);

// The set of the version of the description file that holds version; none present when the
// file cannot be read.
IppAttributeSet ReadIppAttributes(const std::filesystem::path& model, const std::string& version);

// One attribute of a job, its value as text ("3", "two-sided-long-edge", "1-5", "true").
struct IppJobValue {
    std::string name;
    IppSyntax syntax = IppSyntax::Keyword;
    std::string text;
    bool operator==(const IppJobValue&) const = default;
};

struct IppJobValues {
    std::vector<IppJobValue> values;
    std::string error;  // a field that cannot be read or a value its syntax cannot hold
};

// The values for the ticket in component: a field's value, mapped when the rule maps it (an
// unmapped value, and an empty text, leave the attribute out), or the constant.
IppJobValues ResolveIppAttributes(const IppAttributeSet& set, armat::IArmature* component);

}  // namespace quillon
