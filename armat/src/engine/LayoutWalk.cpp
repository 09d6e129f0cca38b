/*
 * Walks the layout description of one DataItem depth first and reports each Field with its full
 * dotted key, its count and its row count. DataItemWalk::Find builds, level by level and on
 * demand, the nodes that names resolve against. Level 0 holds the DataItem elements of the chosen
 * Version, and each deeper level holds the Structure elements under the previous level's nodes. A
 * Structure met in the walk is looked up by name one level down, and its target's children are
 * walked in a new stack frame.
 */
#include "engine/LayoutWalk.h"

#include <string>

#include "armat/VariantConvert.h"
#include "engine/TextMatch.h"
#include "engine/VersionRange.h"

namespace armat {

namespace {
// Nodes one walk may visit: far above any real description (a field is two nodes with its
// line break), and a bound on descriptions whose structures refer to one another many times
// over, which would otherwise take exponential time.
constexpr std::uint64_t kMaxVisitedNodes = std::uint64_t{1} << 20;

// A count that is zero, negative or not a number means one element, so "0" and "abc" both give 1.
std::int64_t CountOf(const ItemAttributes& a) {
    const std::int64_t n = ReadDecimal(a.count);
    return n > 0 ? n : 1;
}

template <std::size_t N>
bool Is(const char* text, const char (&word)[N]) {
    return IsLiteral(text, word);
}

template <std::size_t N>
std::vector<pugi::xml_node> ChildElements(pugi::xml_node parent, const char (&name)[N]) {
    std::vector<pugi::xml_node> found;
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element && Is(c.name(), name)) found.push_back(c);
    }
    return found;
}
}  // namespace

std::int64_t ReadDecimal(const char* text) {
    // The usual rule on a zero-terminated text, without measuring it first.
    const char* p = text;
    // Spaces and the characters \t to \r are skipped first, then one sign and then the digits: "
    // -12x" passes "-12" on.
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    const char* start = p;
    if (*p == '+' || *p == '-') ++p;
    const char* digits = p;
    while (*p >= '0' && *p <= '9')
        ++p;
    // No digit after the optional sign gives 0, so "+" and "x" read as zero.
    if (p == digits) return 0;
    return armat::ReadDecimal(std::string_view(start, static_cast<std::size_t>(p - start)));
}

ItemAttributes::ItemAttributes(pugi::xml_node node) {
    bool seenName = false, seenType = false, seenLength = false, seenCount = false;
    // The first of repeated attributes counts, as a lookup by name would find it.
    auto take = [](bool& seen, const char*& slot, pugi::xml_attribute a) {
        if (seen) return;
        slot = a.value();
        seen = true;
    };
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        const char* n = a.name();
        // Dispatching on the first letter means most attributes cost one character test before any
        // full comparison.
        switch (n[0]) {
            case 'n':
                if (Is(n, "name")) take(seenName, name, a);
                break;
            case 'x':
                if (Is(n, "xsi:type")) take(seenType, type, a);
                break;
            case 'l':
                if (Is(n, "length")) take(seenLength, length, a);
                break;
            case 'c':
                if (Is(n, "count")) take(seenCount, count, a);
                break;
            case 'd':
                // hasDefault serves as the seen flag, so it is true exactly when a defaultValue
                // attribute exists, even one with an empty value.
                if (Is(n, "defaultValue")) take(hasDefault, defaultValue, a);
                break;
            default:
                break;
        }
    }
}

pugi::xml_node SelectVersion(pugi::xml_node root, std::string_view version) {
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
        // Only element children named Version are candidates. The first whose MinVersion and
        // MaxVersion range admits the version wins, and a null node means none does.
        if (child.type() != pugi::node_element || std::string_view(child.name()) != "Version") {
            continue;
        }
        if (IsVersionInRange(version, child.attribute("MinVersion").value(),
                             child.attribute("MaxVersion").value())) {
            return child;
        }
    }
    return {};
}

pugi::xml_node DataItemWalk::Find(std::size_t depth, std::string_view name) {
    // Each level holds the candidates of that depth across every parent, so a Structure name
    // resolves against all structures of the level below, not just its own parent's children.
    while (levels_.size() <= depth) {
        Level next;
        if (levels_.empty()) {
            for (pugi::xml_node data : ChildElements(version_, "Data")) {
                for (pugi::xml_node jt : ChildElements(data, "JTData")) {
                    for (pugi::xml_node item : ChildElements(jt, "DataItem")) {
                        next.nodes.push_back(item);
                    }
                }
            }
        } else {
            for (pugi::xml_node parent : levels_.back().nodes) {
                for (pugi::xml_node s : ChildElements(parent, "Structure"))
                    next.nodes.push_back(s);
            }
        }
        const bool empty = next.nodes.empty();
        levels_.push_back(std::move(next));
        // An empty level stops the building. Later calls for deeper levels push further empty
        // levels the same way and also return null.
        if (empty) return {};
    }
    Level& level = levels_[depth];
    if (level.nodes.empty()) return {};
    // An empty name selects the first node of the level in document order.
    if (name.empty()) return level.nodes.front();
    if (!level.indexed) {
        for (pugi::xml_node n : level.nodes)
            level.firstByName.emplace(n.attribute("name").value(), n);
        level.indexed = true;
    }
    const auto it = level.firstByName.find(name);
    return it == level.firstByName.end() ? pugi::xml_node() : it->second;
}

void DataItemWalk::Run(std::string_view dataItem,
                       const std::function<void(const FieldVisit&)>& onField) {
    // The walk is depth first, so the prefixes of all open frames are leading parts of one
    // buffer; a frame keeps the length of its own.
    struct Frame {
        pugi::xml_node next;
        std::size_t prefixLength;
        bool inside;
        std::int64_t rows;
        std::size_t depth;
    };
    // The item is found by its name attribute among the level-0 DataItem elements.
    const pugi::xml_node item = Find(0, dataItem);
    if (!item) return;
    std::vector<Frame> stack;
    // The top frame starts outside any structure, with one row.
    stack.push_back(Frame{item.first_child(), 0, false, 1, 0});
    std::string prefix;
    std::string key;
    std::uint64_t visited = 0;
    while (!stack.empty()) {
        Frame& f = stack.back();
        const pugi::xml_node node = f.next;
        if (!node) {
            stack.pop_back();
            continue;
        }
        // Advancing the frame before the node is handled lets the frame resume at the next sibling
        // once a child frame pushed below is popped.
        f.next = node.next_sibling();
        // Every node counts, text nodes included. Past 2^20 the walk stops quietly, keeping the
        // fields already reported.
        if (++visited > kMaxVisitedNodes) return;
        if (node.type() != pugi::node_element) continue;
        const char* kind = node.name();
        if (Is(kind, "Field")) {
            const ItemAttributes attributes(node);
            // A key is the frame's prefix plus the name: Field X inside a Structure named Pos
            // gives "Pos.X", and one more level gives "Outer.Pos.X". Fields outside any structure
            // keep their bare name.
            key.assign(prefix, 0, f.inside ? f.prefixLength : 0).append(attributes.name);
            onField(FieldVisit{attributes, key, f.inside, CountOf(attributes), f.rows});
        } else if (Is(kind, "Structure")) {
            // The top frame becomes inside with a prefix length of 0, which leaves its own field
            // keys bare and starts the structure's prefix at the beginning of the buffer.
            if (!f.inside) {
                f.prefixLength = 0;
                f.inside = true;
            }
            const ItemAttributes attributes(node);
            const std::string_view name = attributes.name;
            const pugi::xml_node target = Find(f.depth + 1, name);
            // A name with no Structure at the next level is skipped together with everything under
            // it.
            if (!target) continue;
            // Cutting back to this frame's length drops whatever a deeper, finished frame
            // appended.
            prefix.resize(f.prefixLength);
            prefix.append(name).append(".");
            // The inner frame's rows are the Structure's own count, not multiplied by the
            // enclosing rows: Structure Pos with count 3 gives its fields rows 3.
            const Frame inner{target.first_child(), prefix.size(), true, CountOf(attributes),
                              f.depth + 1};
            stack.push_back(inner);  // f is not used after this
        }
    }
}

}  // namespace armat
