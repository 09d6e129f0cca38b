// Where the main window opens: its saved place and size, kept on the screen's free area.
#pragma once

namespace quillon {

struct WindowBox {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// Makes wanted fit inside area: no larger than the area (but never below the minimum size) and
// moved so that as much of it as possible is inside, its top left corner always.
WindowBox FitOnScreen(WindowBox wanted, const WindowBox& area, int minWidth, int minHeight);

}  // namespace quillon
