/*
 * Gives the width of a window's screen, or of the primary screen when there is no window, unless a
 * seam answers first; without any screen it is 0.
 */
#include "platform/ScreenMetrics.h"

#include "platform/Seams.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <utility>

namespace platform {

int ScreenMetrics::horizontalResolution(const QWidget *window)
{
    if (const auto &width = Seams::current().screenWidth)
        return width(window);
    QScreen *screen = window ? window->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 0;
}

} // namespace platform
