#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QString>

#include <functional>

namespace platform {

struct MessageBoxRequest
{
    QPointer<QWidget> owner;
    QString text;
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    // Modal over the whole application and kept above every other window.
    bool systemModal = false;
};

// Modal message boxes. The box runs its own event loop, so timers and browser events go on while it
// is open. Tests install a responder that records the request and answers in place of the user.
class MessageBoxes
{
public:
    using Responder = std::function<QMessageBox::StandardButton(const MessageBoxRequest &)>;

    static QMessageBox::StandardButton show(const MessageBoxRequest &request);
    static void setResponder(Responder responder);

private:
    static inline Responder s_responder;
};

} // namespace platform
