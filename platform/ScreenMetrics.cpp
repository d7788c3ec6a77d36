#include "platform/ScreenMetrics.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <utility>

namespace platform {

int ScreenMetrics::horizontalResolution(const QWidget *window)
{
    if (s_widthSource)
        return s_widthSource(window);
    QScreen *screen = window ? window->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 0;
}

void ScreenMetrics::setWidthSource(WidthSource source)
{
    s_widthSource = std::move(source);
}

} // namespace platform
