// The page font and the dialog units of the forms: every position in a form is given in dialog
// units of this font, so a form looks the same on every machine, desktop and dpi.
#pragma once

#include <QFont>
#include <QRect>

namespace quillon::editor {

// DejaVu Sans at a fixed pixel size, the size of an 8-point font at 96 dpi.
QFont PageFont();

struct DialogBaseUnits {
    int x = 0;  // (average width of A-Z a-z + 1) / 2
    int y = 0;  // font height
};

DialogBaseUnits BaseUnitsOf(const QFont& font);
// The page font's base units, measured once.
const DialogBaseUnits& PageBaseUnits();

// Dialog units to pixels: x * base x / 4 and y * base y / 8, rounded.
int UnitsToPixelsX(int units, const DialogBaseUnits& base);
int UnitsToPixelsY(int units, const DialogBaseUnits& base);
// The rectangle (x, y) .. (x + w, y + h) in dialog units, in pixels.
QRect DialogRectToPixels(int x, int y, int w, int h, const DialogBaseUnits& base);

}  // namespace quillon::editor
