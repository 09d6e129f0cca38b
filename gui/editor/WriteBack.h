// Storing a user change of a control in the ticket record, what follows it, and the comparison
// of a new value with the stored one.
#pragma once

#include "armat/Variant.h"

namespace quillon::editor {

class CUIControl;

// How a kind stores a change, and what follows a person's change (FollowUpOf).
enum class WriteBackRule {
    Validating,  // check boxes, lists, drop-downs: write when changed, then Validate
    Edit,        // edits: text only, write when changed, never Validate
    Spin,        // spins: text only, always write, Validate when changed
    Silent,      // "check"/"uncheck" actions: write when changed, no Validate
    Radio,       // radio groups: text only, write when changed, then Validate
    Click,       // labels and buttons: nothing is written
    Cell,        // grid cells: the grid writes the cell, no comparison, no Validate
};

enum class WriteBackOutcome {
    NothingToWrite,  // no value, no binding, or an empty text where text is needed
    Equal,           // the record already holds the value
    Changed,         // the record now holds the new value
    Failed,          // a conversion or a component call failed: nothing follows
};

WriteBackOutcome StoreUserChange(CUIControl& control, WriteBackRule rule);
// The same from a value given by the program: v is stored as it is, not read from the control.
WriteBackOutcome StoreValue(CUIControl& control, armat::Variant v, WriteBackRule rule);
// A person's change of control: its value stored by rule, then handed to the control's host,
// which ends every kind's change the same way (IControlHost::UserChanged). Not for Cell.
void UserChange(CUIControl& control, WriteBackRule rule);

// What follows a person's change once its write is done.
struct FollowUp {
    bool markModified = false;
    bool runConstraints = false;
};
// A refused write (Failed) is followed by nothing: the record holds what it held, so the ticket
// is not modified, and a run would judge conditions on a value the record refused. Otherwise as
// the rule says: edits mark only a changed record, spins mark and run only on a change, grid
// cells start no run, the others mark and run.
FollowUp FollowUpOf(WriteBackRule rule, WriteBackOutcome outcome);

// Whether two values differ, by the type of the new one: integers at their width, texts
// exactly; other types never differ.
bool ValuesDiffer(const armat::Variant& oldValue, const armat::Variant& newValue);

}  // namespace quillon::editor
