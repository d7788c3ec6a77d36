#pragma once

#include <functional>

class QWidget;

namespace platform {

// Facts about the screen a window is on. Tests set the width they want to see.
class ScreenMetrics
{
public:
    using WidthSource = std::function<int(const QWidget *)>;

    // The horizontal resolution, in the pixels window sizes are given in, of the window's screen.
    static int horizontalResolution(const QWidget *window);
    static void setWidthSource(WidthSource source);

private:
    static inline WidthSource s_widthSource;
};

} // namespace platform
