#pragma once

class QWidget;

namespace platform {

// Facts about the screen a window is on; tests set the width they want to see through its seam.
class ScreenMetrics
{
public:
    // The horizontal resolution, in the pixels window sizes are given in, of the window's screen.
    static int horizontalResolution(const QWidget *window);
};

} // namespace platform
