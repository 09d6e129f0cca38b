// What a screen reader calls a form control. The object name stays the control's internal name;
// the accessible name is what a person reads on the form.
#pragma once

#include <string>
#include <string_view>

#include <QString>

namespace quillon::editor {

struct NameSources {
    QString labelBefore;  // the text of the label declared just before the control on its page
    QString caption;      // the control's own caption (a check box's, a button's)
    std::string field;    // the field it is bound to
    std::string name;     // its internal name
};

// The label before the control, else its own caption, else its field's name in words, else its
// own name in words; empty when there is none of them. A control with a caption is given no
// label before it (CUIControl::TakeLabel): a note above a check box is not its name.
QString AccessibleNameOf(const NameSources& sources);

// A shown text as a name: without the access key mark ("&&" is one "&") and a closing colon.
QString TextAsName(const QString& text);

// An internal name as words: "JobName" gives "Job name", "JTIPAddress" "IP address",
// "MediaTray.Weight" "Media tray weight". The "JT" in front of ticket fields is left out.
QString NameInWords(std::string_view name);

}  // namespace quillon::editor
