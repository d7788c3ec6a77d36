#pragma once

class QWidget;

namespace platform {

// Gives a fixed-size top-level window the outer width asked for, frame included. The window
// manager may only tell the frame's size once the window is on the screen; the width is then
// corrected so the outer width stays as asked.
void setOuterWidth(QWidget *window, int outerWidth);

} // namespace platform
