/*
 * Controls are kept in a vector to preserve order and in a map from name to position for lookup.
 */
#include "gui/editor/constraints/UIPageMap.h"

namespace quillon::editor {

void CUIPageMap::Register(const std::string& name, CUIElement* element) {
    const auto hit = index_.find(name);
    // Re-registering a name removes its old entry and shifts later positions down, so the name
    // moves to the end: a, b, c with b registered again gives a, c, b.
    if (hit != index_.end()) {
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(hit->second));
        for (auto& [n, pos] : index_)
            if (pos > hit->second) --pos;
    }
    index_[name] = entries_.size();
    entries_.emplace_back(name, element);
}

CUIElement* CUIPageMap::Find(const std::string& name) const {
    const auto hit = index_.find(name);
    return hit == index_.end() ? nullptr : entries_[hit->second].second;
}

void CUIPageMap::Clear() {
    entries_.clear();
    index_.clear();
}

}  // namespace quillon::editor
