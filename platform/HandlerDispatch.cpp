#include "platform/HandlerDispatch.h"

#include "platform/Application.h"
#include "platform/MessageBoxes.h"

#include <QApplication>

namespace platform {

void reportHandlerError(const QString &message)
{
    try {
        MessageBoxRequest request;
        request.owner = QApplication::activeWindow();
        request.text = message;
        request.caption = Application::title();
        request.icon = QMessageBox::Critical;
        request.buttons = QMessageBox::Ok;
        MessageBoxes::show(request);
    } catch (...) {
        // Nothing more can be done for the user; the event loop must go on.
    }
}

} // namespace platform
