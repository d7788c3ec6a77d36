#pragma once

#include <QCoreApplication>
#include <QString>

#include <exception>
#include <utility>

namespace platform {

// Shows an error that escaped an event handler in the application's error box, from an event of its own.
void reportHandlerError(const QString &message);

// The text the error box shows for the exception being handled; call it only inside a catch block.
inline QString currentErrorText()
{
    try {
        throw;
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QCoreApplication::translate("platform::HandlerDispatch", "An unknown error occurred.");
    }
}

// Every event handler that runs at once goes through here, and every other through HandlerQueue: an
// exception that escapes the handler ends it, is shown to the user, and the program goes on.
template<typename Handler>
void dispatchHandler(Handler &&handler) noexcept
{
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        reportHandlerError(currentErrorText());
    }
}

} // namespace platform
