/*
 * Builds the page font, measures its dialog base units once, and turns dialog-unit positions into
 * pixels by scaling with those units and rounding half away from zero. DialogRectToPixels rounds
 * both corners and takes the size as their difference, so two rectangles that touch in dialog
 * units also touch in pixels.
 */
#include "gui/editor/PageFont.h"

#include <QFontMetrics>

namespace quillon::editor {

namespace {

constexpr int kPagePixelSize = 11;

// units * base / divisor, rounded half away from zero.
int MulDivRound(int units, int base, int divisor) {
    const long long n = static_cast<long long>(units) * base;
    // Example: units 3, base 7, divisor 4 gives n 21 and (21 + 2) / 4 = 5; units -3 gives (-21 -
    // 2) / 4 = -5, because integer division truncates toward zero.
    const long long q = (n >= 0 ? n + divisor / 2 : n - divisor / 2) / divisor;
    return static_cast<int>(q);
}

}  // namespace

QFont PageFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(kPagePixelSize);
    font.setStyleHint(QFont::SansSerif);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

DialogBaseUnits BaseUnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The string has 52 letters, so width / 26 is twice the average width, and +1 then /2 rounds
    // it: 364 px gives 14, then 7.
    return {(width / 26 + 1) / 2, metrics.height()};
}

const DialogBaseUnits& PageBaseUnits() {
    // A function-local static, so it is measured on the first call and reused afterwards.
    static const DialogBaseUnits base = BaseUnitsOf(PageFont());
    return base;
}

int UnitsToPixelsX(int units, const DialogBaseUnits& base) {
    // Example: 10 units with base x 7 gives 70 / 4 = 17.5, which rounds to 18.
    return MulDivRound(units, base.x, 4);
}

int UnitsToPixelsY(int units, const DialogBaseUnits& base) {
    // Example: 8 units with base y 13 gives exactly 13 pixels.
    return MulDivRound(units, base.y, 8);
}

QRect DialogRectToPixels(int x, int y, int w, int h, const DialogBaseUnits& base) {
    const int left = UnitsToPixelsX(x, base);
    const int top = UnitsToPixelsY(y, base);
    const int right = UnitsToPixelsX(x + w, base);
    const int bottom = UnitsToPixelsY(y + h, base);
    return QRect(left, top, right - left, bottom - top);
}

}  // namespace quillon::editor
