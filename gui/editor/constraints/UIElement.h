// The part of every editor control that the engine sees: the attributes the loader read, the
// cached value, and the operations through which refresh, commit and constraints reach it.
// Knows no widgets; the Qt controls implement it.
#pragma once

#include <cstdint>
#include <string>

#include "armat/Variant.h"

namespace quillon::editor {

// The UIKind codes of the control kinds.
enum UIKind : std::uint16_t {
    kKindNone = 0,  // hyperlinks and control groups
    kKindGrid = 1,
    kKindLabel = 2,
    kKindFrame = 3,
    kKindButton = 4,
    kKindImageSet = 5,
    kKindSpin = 6,
    kKindEdit = 7,
    kKindCheck = 8,
    kKindRadio = 9,
    kKindList = 10,
    kKindCombo = 11,
    kKindPassword = 12,
};

struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

class CUIElement {
public:
    virtual ~CUIElement() = default;
    CUIElement(const CUIElement&) = delete;
    CUIElement& operator=(const CUIElement&) = delete;

    // The runtime class name (CUIEdit, CUILabel, ...).
    virtual const char* ClassName() const = 0;

    virtual bool EvaluateCondition(const std::string& relation, const std::string& value);
    // Non-zero when the action changed something.
    virtual int ApplyAction(const std::string& action);
    virtual armat::Variant GetValue() { return {}; }
    virtual void SetValue(const armat::Variant&) {}
    virtual armat::Variant GetCellValue(int, int) { return {}; }
    virtual void SetCellValue(int, int, const armat::Variant&) {}
    virtual int GetRowCount() { return 1; }
    virtual int GetColumnCount() { return 1; }
    virtual std::string GetColumnFieldName(int) { return {}; }
    // The text of the control's own window ("setText" reads a source control through it).
    virtual std::string WindowText() const { return {}; }

    std::string name;
    std::string text;
    std::string imageId;
    armat::Variant value;
    PixelRect rect;
    std::string linkKey;
    std::uint16_t kind = kKindNone;
    std::int32_t length = 0;

protected:
    CUIElement() = default;
};

}  // namespace quillon::editor
