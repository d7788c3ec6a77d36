#include "platform/TopLevelWindow.h"

#include <QAbstractButton>
#include <QKeyEvent>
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

// A focused button ignores Enter, which then comes here.
void TopLevelWindow::keyPressEvent(QKeyEvent *event)
{
    const bool enter = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    auto *button = qobject_cast<QAbstractButton *>(focusWidget());
    if (enter && button && button->isEnabled() && button->isVisible() && !event->isAutoRepeat()) {
        button->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace platform
