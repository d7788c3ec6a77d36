#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QString>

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
// is open. Tests answer in place of the user through its seam.
class MessageBoxes
{
public:
    static QMessageBox::StandardButton show(const MessageBoxRequest &request);
};

} // namespace platform
