// The controls registered on one page under their names, in declaration order. A later
// control registered under a name already taken replaces the earlier entry.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "gui/editor/constraints/UIElement.h"

namespace quillon::editor {

class CUIPageMap {
public:
    using Entry = std::pair<std::string, CUIElement*>;

    void Register(const std::string& name, CUIElement* element);
    CUIElement* Find(const std::string& name) const;
    const std::vector<Entry>& Entries() const { return entries_; }
    void Clear();

private:
    std::vector<Entry> entries_;
    std::unordered_map<std::string, std::size_t> index_;  // name -> position in entries_
};

// What the constraint engine needs from its editor.
class IConstraintHost {
public:
    virtual int PageCount() const = 0;
    virtual const CUIPageMap& PageMap(int page) const = 0;
    virtual int ActivePageIndex() const = 0;
    virtual bool IsLoading() const = 0;

protected:
    ~IConstraintHost() = default;
};

}  // namespace quillon::editor
