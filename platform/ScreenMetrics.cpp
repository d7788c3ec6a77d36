#include "platform/ScreenMetrics.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <utility>

namespace platform {

namespace {
ScreenMetrics::WidthSource &widthSource()
{
    static ScreenMetrics::WidthSource instance;
    return instance;
}
} // namespace

int ScreenMetrics::horizontalResolution(const QWidget *window)
{
    if (widthSource())
        return widthSource()(window);
    QScreen *screen = window ? window->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 0;
}

void ScreenMetrics::setWidthSource(WidthSource source)
{
    widthSource() = std::move(source);
}

} // namespace platform
