#pragma once

#include <QObject>

#include <bitset>
#include <initializer_list>

namespace platform {

// The codes an event is known by to the application-wide filter: the window-system message each
// stands for. Events that stand for none of these are NoMessage.
enum WindowMessage : unsigned {
    NoMessage = 0x0000,
    KeyDownMessage = 0x0100,           // WM_KEYDOWN
    KeyUpMessage = 0x0101,             // WM_KEYUP
    MouseMoveMessage = 0x0200,         // WM_MOUSEMOVE
    LeftButtonDownMessage = 0x0201,    // WM_LBUTTONDOWN
    LeftButtonUpMessage = 0x0202,      // WM_LBUTTONUP
    LeftButtonDoubleClickMessage = 0x0203,
    RightButtonDownMessage = 0x0204,   // WM_RBUTTONDOWN
    RightButtonUpMessage = 0x0205,     // WM_RBUTTONUP
    RightButtonDoubleClickMessage = 0x0206, // WM_RBUTTONDBLCLK
    MouseWheelMessage = 0x020A,        // WM_MOUSEWHEEL
    ContextMenuMessage = 0x007B,       // WM_CONTEXTMENU: a menu asked for with the mouse
    MaxWatchedMessage = MouseWheelMessage,
};

// One event on its way to its receiver, as the filter sees it.
struct Message
{
    QObject *receiver = nullptr;
    WindowMessage message = NoMessage;
};

// Sees every event the application dispatches, before its receiver does. A handler of message()
// that sets handled drops the event.
class ApplicationEvents : public QObject
{
    Q_OBJECT

public:
    explicit ApplicationEvents(QObject *parent = nullptr);
    ~ApplicationEvents() override;

    static WindowMessage messageFor(const QEvent *event);
    // The messages the handler of message() looks at; every other event passes at once.
    void watch(std::initializer_list<WindowMessage> messages);

signals:
    void message(platform::Message &msg, bool &handled);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::bitset<MaxWatchedMessage + 1> m_watched;
};

} // namespace platform
