#include "platform/MessageBoxes.h"

#include <utility>

namespace platform {

QMessageBox::StandardButton MessageBoxes::show(const MessageBoxRequest &request)
{
    if (s_responder)
        return s_responder(request);

    QMessageBox box(request.icon, request.caption, request.text, request.buttons, request.owner.data());
    if (request.defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(request.defaultButton);
    if (request.systemModal) {
        box.setWindowModality(Qt::ApplicationModal);
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    }
    const int answer = box.exec();
    return static_cast<QMessageBox::StandardButton>(answer);
}

void MessageBoxes::setResponder(Responder newResponder)
{
    s_responder = std::move(newResponder);
}

} // namespace platform
