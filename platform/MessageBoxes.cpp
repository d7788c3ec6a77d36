#include "platform/MessageBoxes.h"

#include "platform/Seams.h"

namespace platform {

QMessageBox::StandardButton MessageBoxes::show(const MessageBoxRequest &request)
{
    if (const auto &answer = Seams::current().messageBox)
        return static_cast<QMessageBox::StandardButton>(answer(request));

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

} // namespace platform
