#include "platform/HandlerDispatch.h"

#include "platform/Application.h"
#include "platform/HandlerQueue.h"
#include "platform/MessageBoxes.h"

#include <QApplication>

namespace platform {

void reportHandlerError(const QString &message)
{
    // The box runs a loop of its own, which must not start inside the event that failed (an engine
    // callback, perhaps); it opens from an event of its own, before any handler that waits its turn
    // and after the boxes of earlier errors.
    HandlerQueue::postAhead(nullptr, HandlerQueue::plain([message] {
        MessageBoxRequest request;
        request.owner = QApplication::activeWindow();
        request.text = message;
        request.caption = Application::title();
        request.icon = QMessageBox::Critical;
        request.buttons = QMessageBox::Ok;
        try {
            MessageBoxes::show(request);
        } catch (...) {
            // A box that cannot open is not reported by another box: that one would fail too, for ever.
        }
    }));
}

} // namespace platform
