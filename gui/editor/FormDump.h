// The text form of a built editor: the page font's base units, then one line per control in
// page and declaration order (page, name, kind, class, x, y, w, h, enabled, visible, value,
// items), tab-separated.
#pragma once

#include <QString>

namespace quillon::editor {

class CUIEditor;

QString DumpForm(const CUIEditor& editor);

// Tabs, line breaks and "|" written as \t, \n and \|.
QString EscapeDumpText(const QString& text);

}  // namespace quillon::editor
