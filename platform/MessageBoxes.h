#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QString>

#include <memory>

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
    // For a question a page can raise and time: no single key answers it, so that a key pressed for the
    // page (Enter, Space, a letter) cannot. It has no default button and no mnemonics, and the focus is
    // on none of its buttons; a button is reached with Tab, or clicked. Esc still closes it unanswered.
    bool deliberateAnswer = false;
};

// Modal message boxes. The box runs its own event loop, so timers and browser events go on while it
// is open. Tests answer in place of the user through its seam.
class MessageBoxes
{
public:
    static QMessageBox::StandardButton show(const MessageBoxRequest &request);

    // The box show() opens, not yet shown.
    static std::unique_ptr<QMessageBox> build(const MessageBoxRequest &request);
};

} // namespace platform
