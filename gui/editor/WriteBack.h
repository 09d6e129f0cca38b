// Storing a user change of a control in the ticket record, and the comparison of a new value
// with the stored one.
#pragma once

#include "armat/Variant.h"

namespace quillon::editor {

class CUIControl;

enum class WriteBackRule {
    Validating,  // check boxes and the item controls: write when changed, then Validate
    Edit,        // edits: text only, write when changed, never Validate
    Spin,        // spins: text only, always write, Validate when changed
    Silent,      // "check"/"uncheck" actions: write when changed, no Validate
    Radio,       // radio groups: text only, write when changed, then Validate
};

enum class WriteBackOutcome {
    NothingToWrite,  // no value, no binding, or an empty text where text is needed
    Equal,           // the record already holds the value
    Changed,         // the record now holds the new value
    Failed,          // a conversion or a component call failed: the handler ends
};

WriteBackOutcome StoreUserChange(CUIControl& control, WriteBackRule rule);
// The same from a value given by the program: v is stored as it is, not read from the control.
WriteBackOutcome StoreValue(CUIControl& control, armat::Variant v, WriteBackRule rule);

// Whether two values differ, by the type of the new one: integers at their width, texts
// exactly; other types never differ.
bool ValuesDiffer(const armat::Variant& oldValue, const armat::Variant& newValue);

}  // namespace quillon::editor
