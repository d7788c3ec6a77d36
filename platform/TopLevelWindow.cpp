#include "platform/TopLevelWindow.h"

#include <QShowEvent>

namespace platform {

TopLevelWindow::TopLevelWindow(QWidget *parent)
    : QWidget(parent)
{
}

void TopLevelWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Show events that come from the window system (a restore after minimising) are spontaneous;
    // show() from the program is not.
    if (!event->spontaneous())
        emit showing();
}

} // namespace platform
