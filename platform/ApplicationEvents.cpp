/*
 * Filters the events of the whole application: eventFilter() turns an event into a window-message
 * code, and a code chosen through watch() goes out as the message() signal, whose handler may drop
 * the event. The chosen set starts empty, so nothing is emitted before watch() is called.
 */
#include "platform/ApplicationEvents.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMouseEvent>

namespace platform {

ApplicationEvents::ApplicationEvents(QObject *parent)
    : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

ApplicationEvents::~ApplicationEvents()
{
    // The application object may be gone before this filter is; instance() is null then.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

WindowMessage ApplicationEvents::messageFor(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        const auto button = static_cast<const QMouseEvent *>(event)->button();
        const bool right = button == Qt::RightButton;
        // Other buttons, the middle one for example, have no code and pass unseen.
        if (button != Qt::RightButton && button != Qt::LeftButton)
            return NoMessage;
        if (event->type() == QEvent::MouseButtonPress)
            return right ? RightButtonDownMessage : LeftButtonDownMessage;
        if (event->type() == QEvent::MouseButtonRelease)
            return right ? RightButtonUpMessage : LeftButtonUpMessage;
        return right ? RightButtonDoubleClickMessage : LeftButtonDoubleClickMessage;
    }
    case QEvent::MouseMove:
        return MouseMoveMessage;
    case QEvent::Wheel:
        return MouseWheelMessage;
    case QEvent::KeyPress:
        return KeyDownMessage;
    case QEvent::KeyRelease:
        return KeyUpMessage;
    case QEvent::ContextMenu:
        // A menu asked for from the keyboard arrives as key presses, not as this message.
        return static_cast<const QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Mouse ? ContextMenuMessage
                                                                                                    : NoMessage;
    default:
        return NoMessage;
    }
}

void ApplicationEvents::watch(std::initializer_list<WindowMessage> messages)
{
    // Each call replaces the earlier choice. A code is its own bit number, so one above
    // MaxWatchedMessage makes set() throw std::out_of_range.
    m_watched.reset();
    for (const WindowMessage message : messages)
        m_watched.set(message);
}

bool ApplicationEvents::eventFilter(QObject *watched, QEvent *event)
{
    // One click can come through here several times, as Qt offers an ignored mouse event to the
    // parent widgets in turn.
    const WindowMessage code = messageFor(event);
    if (code == NoMessage || !m_watched.test(code))
        return false;
    Message msg{watched, code};
    bool handled = false;
    // The flag is read as soon as emit returns, so a handler must be connected directly to drop
    // the event.
    emit message(msg, handled);
    return handled;
}

} // namespace platform
