// The ticket editor's form: control kinds, bindings, placement, images and the rules between
// controls.
#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "core/lint/LintContext.h"
#include "core/lint/ResourceModule.h"

namespace quillon::lint {

namespace {

// The only control kinds AddControl accepts; any other xsi:type is reported and the control is
// dropped before it is bound, placed or registered.
constexpr std::array kKinds = {"UIGrid",        "UILabel", "UIFrame",        "UIPushButton",
                               "UIImageSet",    "UISpin",  "UIEdit",         "UICheckBox",
                               "UIRadioButton", "UIList",  "UIDropDownList", "UIHyperlink"};

bool IsKnownKind(std::string_view kind) {
    for (const char* k : kKinds)
        if (kind == k) return true;
    return false;
}

// For these kinds Item children are collected as items, their Value is checked against the bound
// field, and "==" conditions are tested against the item names.
bool HasItems(std::string_view kind) {
    return kind == "UIRadioButton" || kind == "UIList" || kind == "UIDropDownList";
}

// Dialog units of a closed drop-down list's box.
constexpr std::int64_t kClosedDropDownHeight = 12;

struct Rect {
    std::int64_t x = 0, y = 0, w = 0, h = 0;
    // The intervals are half-open, so edges that only touch do not overlap. With x=0, w=10 and
    // o.x=10, o.w=5: x < o.x + o.w holds, but o.x < x + w is 10 < 10, which is false, so there is
    // no overlap.
    bool Overlaps(const Rect& o) const {
        return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
    }
};

// An absent or non-integer attribute reads as 0, so a control without W or H gets zero size and
// Outside then warns about it.
Rect RectOf(pugi::xml_node n) {
    auto num = [&](const char* a) { return WholeInteger(n.attribute(a).value()).value_or(0); };
    return {num("X"), num("Y"), num("W"), num("H")};
}

// A control as registered under its name. items holds the names of Item or Image children; columns
// holds a grid's Column names, which Addressable reads.
struct Control {
    pugi::xml_node node;
    std::string kind;
    std::set<std::string> items;    // item names
    std::set<std::string> columns;  // a grid's column names
};

// A control or radio item already placed on the current page, kept so that each later control is
// tested for overlap with it.
struct Placed {
    pugi::xml_node node;
    std::string name;
    Rect rect;
};

// Walks one form: first pages and their controls, then the constraint rules, which need every
// control, group and column of every page to be registered already.
class FormWalk {
public:
    explicit FormWalk(VersionContext& ctx) : ctx_(ctx) {}

    // LoadResources runs first so that every CheckImage call sees the module's names. controls_
    // and groups_ grow across pages, while placed_ is cleared for each page, so overlaps are only
    // looked for within one page.
    void Run(pugi::xml_node ui, pugi::xml_node userInterface) {
        LoadResources(userInterface);
        // Keyed by the stringRef text, so two pages that both lack stringRef (both empty) also
        // count as repeated.
        std::map<std::string, pugi::xml_node> captions;
        for (pugi::xml_node tab : ui.children()) {
            if (!IsElement(tab, "Tab")) continue;
            const std::string caption = tab.attribute("stringRef").value();
            if (!captions.emplace(caption, tab).second)
                ctx_.log.Warning(tab, "page-repeated", "two pages are named \"" + caption + "\"");
            CheckImage(tab, "Image", "icons/", "icon");
            placed_.clear();
            Fill(tab, 0);
        }
        // Constraints are read only after every tab is filled, since a rule may name a control on
        // any page.
        for (pugi::xml_node c : ui.children())
            if (IsElement(c, "Constraints")) Conditions(c, 0);
    }

private:
    // On any refusal or read failure resources_ stays empty, and every image check is then skipped
    // instead of reporting each image as missing.
    void LoadResources(pugi::xml_node ui) {
        const std::string module = ui.attribute("ResourceDLL").value();
        if (module.empty()) return;
        if (module.find('/') != std::string::npos || module.find('\\') != std::string::npos) {
            ctx_.log.Warning(ui, "resource-missing",
                             "ResourceDLL \"" + module +
                                 "\" has a folder part and is refused; "
                                 "name a file beside the description");
            return;
        }
        // Only a bare file name gets here; it is looked up in the model's folder.
        resources_ = ResourceModuleNames(ctx_.modelFolder / module);
        if (!resources_)
            ctx_.log.Warning(ui, "resource-missing",
                             "resource module \"" + module +
                                 "\" cannot be found or read beside "
                                 "the description");
    }

    // Looks up folder plus value, so Image="3" under "icons/" is sought as "icons/3". Nothing is
    // reported when there is no module or when the attribute is absent or empty.
    void CheckImage(pugi::xml_node n, const char* attribute, const std::string& folder,
                    const char* what) {
        const pugi::xml_attribute a = n.attribute(attribute);
        if (!resources_ || !a || !*a.value()) return;
        if (!resources_->count(folder + a.value()))
            ctx_.log.Warning(
                n, "image-missing",
                std::string(what) + " " + a.value() + " is not in the resource module");
    }

    // Nesting deeper than kMaxNesting is not read. ControlGroup is entered recursively, and any
    // other element is ignored.
    void Fill(pugi::xml_node parent, int depth) {
        if (depth > kMaxNesting) return;
        for (pugi::xml_node n : parent.children()) {
            if (IsElement(n, "Control")) {
                AddControl(n);
            } else if (IsElement(n, "ControlGroup")) {
                const std::string name = n.attribute("name").value();
                // Group names are recorded so that rules may address a group; an unnamed group
                // cannot be addressed.
                if (!name.empty()) groups_.insert(name);
                Fill(n, depth + 1);
            }
        }
    }

    // Returning early on an unknown kind means the control is never placed or registered, so a
    // rule that names it reports an unknown control.
    void AddControl(pugi::xml_node n) {
        const std::string kind = n.attribute("xsi:type").value();
        if (!IsKnownKind(kind)) {
            ctx_.log.Error(n, "control-unknown-kind",
                           "control kind \"" + kind +
                               "\" is not one the editor knows; the "
                               "control is skipped");
            return;
        }
        Control c{n, kind, {}, {}};
        const std::string name = n.attribute("name").value();
        const pugi::xml_node link = n.child("Link");
        const std::string key = link.attribute("Key").value();
        const FieldInfo* field = nullptr;
        // A grid binds a structure rather than a field, and every field whose name starts with the
        // key and a dot is marked used. Any other control binds one field, which is kept for the
        // item Value check below.
        if (link && kind == "UIGrid") {
            if (ctx_.IsStructure(key)) {
                for (const auto& [f, info] : ctx_.fields)
                    if (f.starts_with(key + ".")) ctx_.used.insert(f);
            } else {
                ctx_.log.Error(link, "link-unknown-field",
                               "grid Link Key \"" + key + "\" names no structure");
            }
        } else if (link) {
            field = ctx_.Field(key);
            if (field)
                ctx_.used.insert(key);
            else
                ctx_.log.Error(link, "link-unknown-field",
                               "Link Key \"" + key + "\" names no field");
        }
        for (pugi::xml_node child : n.children()) {
            // Items count only for the kinds in HasItems; an Item under any other kind is ignored.
            if (IsElement(child, "Item") && HasItems(kind)) {
                c.items.insert(child.attribute("name").value());
                const std::string value = child.attribute("Value").value();
                if (field && !CanHold(*field, value))
                    ctx_.log.Error(child, "item-value",
                                   "item Value \"" + value + "\" is not a value field \"" + key +
                                       "\" can hold");
                // A radio button's items are placed one by one, each with its own rectangle and
                // the control's name, so they never warn against each other.
                if (kind == "UIRadioButton") Place(child, name, RectOf(child));
            } else if (IsElement(child, "Image") && kind == "UIImageSet") {
                c.items.insert(child.attribute("name").value());
                // Image children go into items, which decides below whether the set's own Image
                // attribute is checked.
                CheckImage(child, "id", "bitmaps/", "bitmap");
            } else if (IsElement(child, "Column") && kind == "UIGrid") {
                c.columns.insert(child.attribute("Name").value());
            }
        }
        // Only an image set with no Image children has its own Image attribute checked.
        if (kind == "UIImageSet" && c.items.empty()) CheckImage(n, "Image", "bitmaps/", "bitmap");
        Rect r = RectOf(n);
        // A drop-down list's height includes its open list, which covers what lies below.
        if (kind == "UIDropDownList") r.h = std::min<std::int64_t>(r.h, kClosedDropDownHeight);
        // Radio buttons are placed through their items, and frames are only checked for lying off
        // the page. Every other kind is placed and compared for overlap.
        if (kind != "UIRadioButton" && kind != "UIFrame")
            Place(n, name, r);
        else if (kind == "UIFrame")
            Outside(n, RectOf(n));
        // Unnamed controls are not registered, so no rule can address them. Several controls with
        // one name share a vector.
        if (!name.empty()) controls_[name].push_back(std::move(c));
    }

    // Warns and returns true unless X and Y are at least 0 and W and H are both positive.
    bool Outside(pugi::xml_node n, const Rect& r) {
        if (r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0) return false;
        ctx_.log.Warning(n, "control-off-page",
                         "the control lies outside its page (X, Y below 0 or no width or "
                         "height), so it is never seen");
        return true;
    }

    // An off-page control is not added, so nothing is ever compared with it. Only the first
    // overlapping earlier control is reported, and an unnamed control is compared with every
    // placed one.
    void Place(pugi::xml_node n, const std::string& name, const Rect& r) {
        if (Outside(n, r)) return;
        for (const Placed& p : placed_) {
            // Controls of one name are alternatives the rules show in turn.
            if (p.rect.Overlaps(r) && (name.empty() || p.name != name)) {
                ctx_.log.Warning(n, "control-overlap",
                                 "the control overlaps the one on line " +
                                     std::to_string(ctx_.log.LineOf(p.node.offset_debug())));
                break;
            }
        }
        placed_.push_back({n, name, r});
    }

    // Whether a rule can address the name: a control, a group, or a grid's column.
    bool Addressable(const std::string& name) const {
        // The name is cut at its first dot: "Grid1.Copies" passes when Grid1 is registered and one
        // of its controls has a column named Copies.
        if (controls_.count(name) || groups_.count(name)) return true;
        const std::size_t dot = name.find('.');
        if (dot == std::string::npos) return false;
        const auto it = controls_.find(name.substr(0, dot));
        if (it == controls_.end()) return false;
        for (const Control& c : it->second)
            if (c.columns.count(name.substr(dot + 1))) return true;
        return false;
    }

    // The children of each Condition are walked too, so nested conditions and the actions inside
    // them are checked; depth is bounded as in Fill.
    void Conditions(pugi::xml_node parent, int depth) {
        if (depth > kMaxNesting) return;
        for (pugi::xml_node n : parent.children()) {
            if (IsElement(n, "Condition")) {
                Condition(n);
                Conditions(n, depth + 1);
            } else if (IsElement(n, "UIAction") || IsElement(n, "Action")) {
                const std::string name = n.attribute("name").value();
                if (!Addressable(name))
                    ctx_.log.Error(n, "action-unknown-control",
                                   "action on \"" + name + "\", which names no control");
            }
        }
    }

    // Warns only on "==" conditions whose every control of that name can never hold Value. Group
    // and column names pass Addressable but are not in controls_, so they stop at the find below.
    void Condition(pugi::xml_node n) {
        const std::string name = n.attribute("name").value();
        if (!Addressable(name)) {
            ctx_.log.Error(n, "constraint-unknown-control",
                           "condition on \"" + name +
                               "\", which names no control; it always "
                               "holds");
            return;
        }
        const auto it = controls_.find(name);
        if (it == controls_.end()) return;
        const std::string rel = n.attribute("rel").value();
        const std::string value = n.attribute("Value").value();
        if (rel != "==") return;
        // Any control of the name that can hold the value ends the check without a finding. A
        // checkbox with Value "2" can never hold it, while "1" returns here. Kinds other than item
        // kinds and checkboxes always return.
        for (const Control& c : it->second) {
            const bool never = HasItems(c.kind)         ? !c.items.count(value)
                               : c.kind == "UICheckBox" ? value != "0" && value != "1"
                                                        : false;
            if (!never) return;
        }
        ctx_.log.Warning(n, "constraint-never-holds",
                         "\"" + name + "\" can never be " + value +
                             ": it is none of the control's items or states");
    }

    VersionContext& ctx_;
    // Empty when no module is named or it cannot be read.
    std::optional<std::set<std::string>> resources_;
    std::map<std::string, std::vector<Control>> controls_;
    std::set<std::string> groups_;
    std::vector<Placed> placed_;  // the page being filled
};

}  // namespace

// Without a UserInterface element nothing is checked. A missing JTDialog or UI gives an empty node
// whose children loop does nothing, though LoadResources still reads the module.
void LintForm(pugi::xml_node version, VersionContext& ctx) {
    const pugi::xml_node ui = version.child("UserInterface");
    if (!ui) return;
    FormWalk(ctx).Run(ui.child("JTDialog").child("UI"), ui);
}

}  // namespace quillon::lint
