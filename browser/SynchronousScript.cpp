/*
 * Runs a script in a page and handles events in a nested loop until the page answers, is
 * destroyed, loses its renderer or runs out of time. The callback records its answer in a
 * PendingResult it shares with the waiting function, which then turns what happened into the value
 * or a DomError.
 */
#include "browser/SynchronousScript.h"

#include "browser/DomError.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <memory>

namespace browser {

namespace {
struct PendingResult
{
    bool answered = false;
    QVariant value;
    // Points at a local of the waiting function, and is null once the wait is over.
    QEventLoop *loop = nullptr;
};
} // namespace

QVariant runScriptAndWait(QWebEnginePage *page, const QString &script, const QString &what, int timeoutMilliseconds)
{
    if (!page)
        throw DomError(QStringLiteral("Cannot reach %1: the browser has no page.").arg(what));
    if (page->renderProcessPid() == 0 && !page->url().isEmpty())
        throw DomError(QStringLiteral("Cannot reach %1: the page is not running.").arg(what));

    // Shared with the callback, which may run after this function has given up waiting.
    auto pending = std::make_shared<PendingResult>();
    QEventLoop loop;
    pending->loop = &loop;
    QPointer<QWebEnginePage> guardedPage(page);

    page->runJavaScript(script, QWebEngineScript::ApplicationWorld, [pending](const QVariant &value) {
        if (!pending->loop && !pending->answered)
            qWarning("A page answered a script after the wait for it had ended.");
        pending->answered = true;
        pending->value = value;
        if (pending->loop)
            pending->loop->quit();
    });

    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(page, &QObject::destroyed, &loop, &QEventLoop::quit);
    bool rendererStopped = false;
    // The lambda refers to locals; with loop as the context object, the connection ends when they
    // do.
    QObject::connect(page, &QWebEnginePage::renderProcessTerminated, &loop, [&] {
        rendererStopped = true;
        loop.quit();
    });
    timeout.start(timeoutMilliseconds);
    // If the answer is already here, its quit() came before the loop ran and had no effect; exec()
    // would then wait for another event, at worst the timeout.
    if (!pending->answered)
        loop.exec();
    // Cleared before any return or throw, or a late callback would call quit() on a destroyed
    // loop.
    pending->loop = nullptr;

    // A destroyed page is an error even if its answer arrived, whereas an answer that came before
    // the renderer stopped is still returned.
    if (!guardedPage)
        throw DomError(QStringLiteral("Cannot reach %1: the page went away before it answered.").arg(what));
    if (rendererStopped && !pending->answered)
        throw DomError(QStringLiteral("Cannot reach %1: the page stopped before it answered.").arg(what));
    if (!pending->answered)
        throw DomError(QStringLiteral("Cannot reach %1: the page did not answer within %2 seconds.")
                           .arg(what)
                           .arg(timeoutMilliseconds / 1000));
    return pending->value;
}

} // namespace browser
