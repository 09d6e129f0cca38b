/*
 * Writes an editor's form as text, one line for each dump line of each control on each page. The
 * first line gives the page base units. Each following line has twelve tab-separated fields in a
 * fixed order, so a reader can split on tabs and newlines.
 */
#include "gui/editor/FormDump.h"

#include <QStringList>

#include "gui/editor/PageFont.h"
#include "gui/editor/UIEditor.h"
#include "gui/editor/UIPage.h"

namespace quillon::editor {

// Tab, newline and bar become \t, \n and \|, so a name can neither end a line nor add a field.
QString EscapeDumpText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\t'))
            out += QLatin1String("\\t");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (c == QLatin1Char('|'))
            out += QLatin1String("\\|");
        else
            out += c;
    }
    return out;
}

QString DumpForm(const CUIEditor& editor) {
    const DialogBaseUnits& base = PageBaseUnits();
    QString out = QStringLiteral("# base %1 %2\n").arg(base.x).arg(base.y);
    for (int p = 0; p < editor.PageCount(); ++p) {
        for (const auto& control : editor.Pages()[static_cast<std::size_t>(p)]->Controls()) {
            for (const DumpLine& line : control->DumpLines()) {
                const PixelRect& r = line.rect;
                // The fields are page index, name, kind, class, left, top, width, height, enabled,
                // visible, value and items; width and height come from the rect, so left 10 and
                // right 110 give a width of 100.
                const QStringList fields{QString::number(p),
                                         EscapeDumpText(line.name),
                                         QString::number(line.kind),
                                         line.className,
                                         QString::number(r.left),
                                         QString::number(r.top),
                                         QString::number(r.right - r.left),
                                         QString::number(r.bottom - r.top),
                                         line.enabled ? QStringLiteral("1") : QStringLiteral("0"),
                                         line.visible ? QStringLiteral("1") : QStringLiteral("0"),
                                         line.value,
                                         line.items};
                out += fields.join(QLatin1Char('\t')) + QLatin1Char('\n');
            }
        }
    }
    return out;
}

}  // namespace quillon::editor
