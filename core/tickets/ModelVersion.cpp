/*
 * Decides whether a dotted version text lies in a MinVersion..MaxVersion range by walking both
 * texts one component at a time. It also picks the first Version element whose range holds a
 * version.
 */
#include "core/tickets/ModelVersion.h"

#include "core/platform/LeadingInt.h"

namespace quillon {

namespace {

// One step of the comparison: the next components of v and bound. Shortens both texts when
// both still hold a dot; otherwise the whole texts are this last component.
struct Step {
    int v;
    int bound;
    bool last;
};

// For 3.10 against 3.9, 3 equals 3 and both texts lose "3.". Then "10" and "9" hold no dot, so 10
// against 9 is a last step.
Step NextComponent(std::string_view& v, std::string_view& bound) {
    const auto p = v.find('.');
    const auto q = bound.find('.');
    if (p != std::string_view::npos && q != std::string_view::npos) {
        Step s{LeadingInt(v.substr(0, p)), LeadingInt(bound.substr(0, q)), false};
        v.remove_prefix(p + 1);
        bound.remove_prefix(q + 1);
        return s;
    }
    return {LeadingInt(v), LeadingInt(bound), true};
}

}  // namespace

bool IsVersionInRange(std::string_view version, std::string_view minimum,
                      std::string_view maximum) {
    std::string_view v = version;
    std::string_view low = minimum;
    for (;;) {
        const Step s = NextComponent(v, low);
        if (s.v < s.bound) return false;
        // Being above the bound, or equal on the last component, meets the minimum.
        if (s.v > s.bound || s.last) break;
    }
    v = version;
    std::string_view high = maximum;
    for (;;) {
        const Step s = NextComponent(v, high);
        if (s.v > s.bound) return false;
        if (s.v < s.bound || s.last) return true;
    }
}

pugi::xml_node SelectVersionElement(const pugi::xml_node& root, std::string_view version) {
    for (pugi::xml_node n = root.first_child(); n; n = n.next_sibling()) {
        // Comments, text and other elements are skipped. With overlapping ranges the earliest
        // element wins.
        if (n.type() != pugi::node_element || std::string_view(n.name()) != "Version") continue;
        if (IsVersionInRange(version, n.attribute("MinVersion").value(),
                             n.attribute("MaxVersion").value()))
            return n;
    }
    return {};
}

}  // namespace quillon
