// The printer commands: templates, conditions, sorting, grouping and item sets.
#include "core/lint/LintContext.h"

namespace quillon::lint {

namespace {

// Follows the renderer's reading of a template: a percent sign with nothing (or a backslash)
// before it is literal; any other one opens a token that runs to the next percent sign.
void LintTemplate(pugi::xml_node format, VersionContext& ctx) {
    // The template text is read left to right; pos always points just past the last literal
    // percent sign or closing percent sign handled.
    const std::string_view t = format.attribute("Description").value();
    // Used only to judge whether a literal percent sign was meant to open a reference.
    auto looksLikeToken = [&](std::string_view token) {
        return token.starts_with("endloop") || token.starts_with("loop ") ||
               ctx.Field(token) != nullptr;
    };
    std::size_t pos = 0;
    while (pos < t.size()) {
        const std::size_t p = t.find('%', pos);
        if (p == std::string_view::npos) break;
        const std::size_t close = t.find('%', p + 1);
        const bool escaped = p > pos && t[p - 1] == '\\';
        // A percent sign at pos is literal, whether pos is the start of the text or comes right
        // after a closing percent. Example: in "%x%%endloop%" the token x closes at index 2, pos
        // becomes 3, and the percent at 3 is literal. Since "endloop" follows it,
        // template-before-endloop is reported.
        if (p == pos || escaped) {
            // A literal percent sign; when what follows reads as a token, the author meant one.
            const std::string_view next = close == std::string_view::npos
                                              ? std::string_view()
                                              : t.substr(p + 1, close - p - 1);
            if (!escaped && close != std::string_view::npos && looksLikeToken(next)) {
                if (next.starts_with("endloop") && p > 0)
                    ctx.log.Warning(format, "template-before-endloop",
                                    "a reference just before %endloop% turns it into text; put a "
                                    "character between them");
                else
                    ctx.log.Warning(format, "template-bare-reference",
                                    "%" + std::string(next) +
                                        "% has nothing before it, so it is printed as text; put a "
                                        "character before it");
                // Jumps past the would-be token so that its closing percent sign is not read as a
                // new opener.
                pos = close + 1;
                continue;
            }
            pos = p + 1;
            continue;
        }
        // Without a closing percent sign the rest cannot be split into tokens, so one error ends
        // the check.
        if (close == std::string_view::npos) {
            ctx.log.Error(format, "template-unclosed",
                          "a percent sign opens a reference that never closes; write \\% for a "
                          "literal one");
            return;
        }
        const std::string_view token = t.substr(p + 1, close - p - 1);
        pos = close + 1;
        if (token.starts_with("endloop")) continue;
        if (token.starts_with("loop")) {
            // "loop S" names structure S; a bare "loop" with no space is checked as a structure
            // named "loop".
            const std::size_t space = token.find(' ');
            const std::string s(space == std::string_view::npos ? token : token.substr(space + 1));
            if (!ctx.IsStructure(s)) {
                ctx.log.Error(format, "template-unknown-structure",
                              "%" + std::string(token) + "% names no structure");
            } else if (!ctx.Field(s + ".linemark")) {
                ctx.log.Warning(format, "loop-without-linemark",
                                "structure \"" + s + "\" has no linemark field, so %" +
                                    std::string(token) + "% renders no row");
            } else {
                ctx.used.insert(s + ".linemark");
            }
            continue;
        }
        // Fields a template names go into used, which LintUnusedFields reads later.
        if (ctx.Field(token))
            ctx.used.insert(std::string(token));
        else
            ctx.log.Error(format, "template-unknown-field",
                          "%" + std::string(token) + "% names no field");
    }
}

void LintFieldAttribute(pugi::xml_node node, const char* attribute, VersionContext& ctx) {
    const pugi::xml_attribute a = node.attribute(attribute);
    if (!a) return;
    const std::string name = a.value();
    if (ctx.Field(name)) {
        ctx.used.insert(name);
    } else {
        ctx.log.Error(node, "command-unknown-field",
                      std::string(attribute) + " \"" + name + "\" names no field");
    }
}

void LintItemSet(pugi::xml_node set, VersionContext& ctx) {
    const std::string key = set.attribute("Key").value();
    // The lookup runs before the dot check, but its result is used only after it.
    const FieldInfo* field = ctx.FieldByShortName(key);
    if (key.find('.') != std::string::npos) {
        ctx.log.Warning(set, "itemset-structure-key",
                        "ItemSet Key \"" + key +
                            "\" has a structure prefix; the key is the field name without it");
        return;
    }
    if (!field) {
        ctx.log.Error(set, "itemset-unknown-field", "ItemSet Key \"" + key + "\" names no field");
        return;
    }
    for (pugi::xml_node item : set.children()) {
        if (!IsElement(item, "Item")) continue;
        const std::string value = item.attribute("Value").value();
        // Every value must be a whole number whatever the field's kind. The range is checked only
        // for integer and boolean fields: 300 is refused for a ByteField (-128..127).
        const auto n = WholeInteger(value);
        const bool integer = field->kind == FieldKind::Integer || field->kind == FieldKind::Boolean;
        if (!n || (integer && (*n < field->min || *n > field->max)))
            ctx.log.Error(item, "itemset-value",
                          "item Value \"" + value + "\" is not a value field \"" + key +
                              "\" can hold (item values are numbers)");
    }
}

void LintFormat(pugi::xml_node format, VersionContext& ctx) {
    LintTemplate(format, ctx);
    LintFieldAttribute(format, "SortBy", ctx);
    LintFieldAttribute(format, "GroupBy", ctx);
    const std::string sortBy = format.attribute("SortBy").value();
    // A plain name can draw both this warning and LintFieldAttribute's unknown-field error.
    if (!sortBy.empty() && sortBy.find('.') == std::string::npos)
        ctx.log.Warning(format, "sort-plain-field",
                        "SortBy \"" + sortBy + "\" is not a structure field: nothing is sorted");
    for (pugi::xml_node set : format.children())
        if (IsElement(set, "ItemSet")) LintItemSet(set, ctx);
}

void LintCommandChildren(pugi::xml_node parent, VersionContext& ctx, int depth) {
    // Deeper levels are skipped without a finding.
    if (depth > kMaxNesting) return;
    for (pugi::xml_node child : parent.children()) {
        if (IsElement(child, "Format")) {
            LintFormat(child, ctx);
        } else if (IsElement(child, "Condition")) {
            LintFieldAttribute(child, "Key", ctx);
            // With no Key, LintFieldAttribute returned at once, so the missing key is reported
            // here instead.
            if (!child.attribute("Key"))
                ctx.log.Error(child, "command-unknown-field", "a Condition without a Key");
            // Only Conditions are descended into, so a Format inside a Condition is linted one
            // level deeper.
            LintCommandChildren(child, ctx, depth + 1);
        }
    }
}

}  // namespace

void LintCommands(pugi::xml_node version, VersionContext& ctx) {
    // Each element child of JTCommandSet starts at depth 0; text and comment nodes are passed
    // over.
    for (pugi::xml_node command : version.child("JobTickets").child("JTCommandSet").children())
        if (command.type() == pugi::node_element) LintCommandChildren(command, ctx, 0);
}

}  // namespace quillon::lint
