#include "core/platform/WindowPlacement.h"

#include <algorithm>

namespace quillon {

namespace {

// One axis: the length capped by the area's, then the start moved inside.
void FitAxis(int& start, int& length, int areaStart, int areaLength, int minLength) {
    length = std::max(std::min(length, areaLength), minLength);
    start = std::max(std::min(start, areaStart + areaLength - length), areaStart);
}

}  // namespace

WindowBox FitOnScreen(WindowBox wanted, const WindowBox& area, int minWidth, int minHeight) {
    FitAxis(wanted.left, wanted.width, area.left, area.width, minWidth);
    FitAxis(wanted.top, wanted.height, area.top, area.height, minHeight);
    return wanted;
}

}  // namespace quillon
