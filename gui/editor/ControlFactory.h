// The control kinds by xsi:type. Each kind is a function that makes an empty control; the
// builder fills its common attributes, registers it and asks it to create its windows. More
// kinds plug in with RegisterControlKind.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "gui/editor/controls/UIControl.h"

namespace quillon::editor {

struct ControlKind {
    std::uint16_t kind = 0;
    std::function<std::unique_ptr<CUIControl>()> make;
};

// The kind registered for xsiType; null for unknown types.
const ControlKind* FindControlKind(const std::string& xsiType);
void RegisterControlKind(const std::string& xsiType, ControlKind kind);

}  // namespace quillon::editor
