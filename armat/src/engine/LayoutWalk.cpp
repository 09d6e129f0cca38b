#include "engine/LayoutWalk.h"

#include <string>

#include "armat/VariantConvert.h"
#include "engine/VersionRange.h"

namespace armat {

namespace {
// Far above any real description; bounds the work of descriptions whose structures refer to
// one another many times over.
constexpr std::uint64_t kMaxVisitedNodes = std::uint64_t{1} << 24;

std::int64_t CountOf(pugi::xml_node node) {
    const std::int64_t n = AttributeNumber(node, "count");
    return n > 0 ? n : 1;
}
}  // namespace

std::int64_t AttributeNumber(pugi::xml_node node, const char* name) {
    return ReadDecimal(std::string_view(node.attribute(name).value()));
}

pugi::xml_node SelectVersion(pugi::xml_node root, std::string_view version) {
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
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
    while (levels_.size() <= depth) {
        Level next;
        if (levels_.empty()) {
            for (pugi::xml_node data : version_.children("Data")) {
                for (pugi::xml_node jt : data.children("JTData")) {
                    for (pugi::xml_node item : jt.children("DataItem")) {
                        if (item.type() == pugi::node_element) next.nodes.push_back(item);
                    }
                }
            }
        } else {
            for (pugi::xml_node parent : levels_.back().nodes) {
                for (pugi::xml_node s : parent.children("Structure")) {
                    if (s.type() == pugi::node_element) next.nodes.push_back(s);
                }
            }
        }
        const bool empty = next.nodes.empty();
        levels_.push_back(std::move(next));
        if (empty) return {};
    }
    Level& level = levels_[depth];
    if (level.nodes.empty()) return {};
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
    struct Frame {
        pugi::xml_node next;
        std::string prefix;
        bool inside;
        std::int64_t rows;
        std::size_t depth;
    };
    const pugi::xml_node item = Find(0, dataItem);
    if (!item) return;
    std::vector<Frame> stack;
    stack.push_back(Frame{item.first_child(), std::string(), false, 1, 0});
    std::string key;
    std::uint64_t visited = 0;
    while (!stack.empty()) {
        Frame& f = stack.back();
        const pugi::xml_node node = f.next;
        if (!node) {
            stack.pop_back();
            continue;
        }
        f.next = node.next_sibling();
        if (++visited > kMaxVisitedNodes) return;
        if (node.type() != pugi::node_element) continue;
        const std::string_view kind = node.name();
        if (kind == "Field") {
            const std::string_view name = node.attribute("name").value();
            if (f.inside) {
                key.assign(f.prefix).append(name);
            } else {
                key.assign(name);
            }
            onField(FieldVisit{node, key, f.inside, CountOf(node), f.rows});
        } else if (kind == "Structure") {
            if (!f.inside) {
                f.prefix.clear();
                f.inside = true;
            }
            const std::string_view name = node.attribute("name").value();
            const pugi::xml_node target = Find(f.depth + 1, name);
            if (!target) continue;
            Frame inner{target.first_child(), f.prefix, true, CountOf(node), f.depth + 1};
            inner.prefix.append(name).append(".");
            stack.push_back(std::move(inner));  // f is not used after this
        }
    }
}

}  // namespace armat
