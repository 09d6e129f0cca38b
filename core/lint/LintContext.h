// What the linter's rules share while they look at one Version of a description: its fields,
// its structures and which fields something shows or uses.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "core/lint/LintFinding.h"

namespace quillon::lint {

enum class FieldKind { Integer, Boolean, Text, ReadOnlyText };

struct FieldInfo {
    pugi::xml_node node;
    FieldKind kind = FieldKind::Text;
    std::int64_t min = 0, max = 0;  // the integer kinds' range
    std::int64_t length = 0;        // bytes per element
};

struct VersionContext {
    LintLog& log;
    std::filesystem::path modelFolder;  // where resource modules are looked for
    std::filesystem::path sniffersFolder;
    std::map<std::string, FieldInfo> fields;  // full names (S.Field) of the first DataItem
    std::map<std::string, pugi::xml_node> structures;
    std::set<std::string> used;  // fields a control shows or a command uses

    const FieldInfo* Field(std::string_view name) const;
    bool IsStructure(std::string_view name) const;
    // The field whose name, or name after its structure, is key (item set keys).
    const FieldInfo* FieldByShortName(std::string_view key) const;
};

// Whether the field can hold the text as a value (an integer in range, True/False for a
// boolean, a text no longer than the field).
bool CanHold(const FieldInfo& field, std::string_view text);

// An optional sign and digits only.
std::optional<std::int64_t> WholeInteger(std::string_view text);

bool IsElement(pugi::xml_node node, const char* name);

// Nested conditions and groups deeper than this are not looked into, so that a hostile file
// cannot exhaust the stack.
inline constexpr int kMaxNesting = 256;

// The rules, by the part of a Version they look at.
void LintData(pugi::xml_node version, VersionContext& ctx);
void LintCommands(pugi::xml_node version, VersionContext& ctx);
void LintForm(pugi::xml_node version, VersionContext& ctx);
void LintSniffers(pugi::xml_node version, VersionContext& ctx);
void LintIppAttributes(pugi::xml_node version, VersionContext& ctx);
// Needs what LintCommands and LintForm recorded as used.
void LintUnusedFields(VersionContext& ctx);

}  // namespace quillon::lint
