// The IPP job attributes of a version: the element's own mistakes, fields that are not there,
// and map values a field can never hold.
#include "core/lint/LintContext.h"
#include "core/tickets/IppAttributes.h"

namespace quillon::lint {

void LintIppAttributes(pugi::xml_node version, VersionContext& ctx) {
    const pugi::xml_node element = version.child("JobTickets").child("IppAttributes");
    if (!element) return;
    std::vector<std::string> problems;
    // Each problem the parser reports becomes one error on the IppAttributes element, which is
    // where every finding here is located.
    const IppAttributeSet set = ParseIppAttributes(element, &problems);
    for (const std::string& p : problems)
        ctx.log.Error(element, "ipp-attribute", p + "; the attribute is not sent");
    for (const IppAttributeRule& rule : set.rules) {
        if (rule.field.empty()) continue;
        // An indexed field such as "Copies[0]" is looked up as "Copies"; a field without '[' is
        // used whole.
        const std::string name = rule.field.substr(0, rule.field.find('['));
        const FieldInfo* field = ctx.Field(name);
        if (!field) {
            ctx.log.Error(element, "ipp-field",
                          "IPP attribute \"" + rule.name + "\" takes the field \"" + rule.field +
                              "\", which the data does not define; no file can be sent over IPP");
            continue;
        }
        // Marking the field used keeps LintUnusedFields, which runs later, from reporting it.
        ctx.used.insert(name);
        // Each map key is checked against what the field can hold, and a key the field cannot hold
        // only warns.
        for (const auto& [value, to] : rule.maps)
            if (!CanHold(*field, value))
                ctx.log.Warning(element, "ipp-map",
                                "IPP attribute \"" + rule.name + "\" maps \"" + value +
                                    "\", which the field " + name + " can never hold");
    }
}

}  // namespace quillon::lint
