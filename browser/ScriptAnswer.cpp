/*
 * Runs one script in a page and turns whatever comes first (its answer, the page's destruction,
 * the renderer's end, a load or the timeout) into a single outcome. start() gives the signal
 * handlers, the timer and the script's callback one shared State, and they all report through
 * finish(), which keeps the first outcome and queues the coroutine's resumption. runScript()
 * checks the page, awaits a ScriptAnswer and maps its outcome to a value or a DomError.
 */
#include "browser/ScriptAnswer.h"

#include "browser/DomError.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineScript>

namespace browser {

struct ScriptAnswer::State
{
    Outcome outcome = Outcome::Pending;
    QVariant value;
    std::coroutine_handle<> waiting;
    // A main-frame load started while the script was on its way.
    bool loadStarted = false;
};

ScriptAnswer::ScriptAnswer(QWebEnginePage *page, QString script, std::chrono::milliseconds timeout)
    : m_state(std::make_shared<State>()), m_page(page), m_script(std::move(script)), m_timeout(timeout)
{
}

ScriptAnswer::~ScriptAnswer() = default;

void ScriptAnswer::start(std::coroutine_handle<> waiting)
{
    // Stored before anything can call finish(), which copies the handle into the queued call; the
    // branch below does so at once.
    m_state->waiting = waiting;
    if (!m_page) {
        finish(m_state, Outcome::PageGone);
        return;
    }

    m_watch = std::make_unique<QObject>();
    const std::shared_ptr<State> state = m_state;
    QObject::connect(m_page, &QObject::destroyed, m_watch.get(), [state] { finish(state, Outcome::PageGone); });
    QObject::connect(m_page, &QWebEnginePage::renderProcessTerminated, m_watch.get(),
                     [state] { finish(state, Outcome::PageStopped); });
    QObject::connect(m_page, &QWebEnginePage::loadingChanged, m_watch.get(),
                     [state](const QWebEngineLoadingInfo &info) {
                         // A load's start is only noted; the next loading change after it ends the
                         // wait, whatever its status. A load already under way when the script was
                         // sent finishes with loadStarted still false, so its end does not count
                         // as leaving the page.
                         if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
                             state->loadStarted = true;
                         else if (state->loadStarted)
                             finish(state, Outcome::PageLeft);
                     });
    // The timer is a child of m_watch and is deleted with it, which also ends the timeout
    // connection, made without a context object.
    auto *timer = new QTimer(m_watch.get());
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, [state] { finish(state, Outcome::TimedOut); });
    timer->start(m_timeout);

    // The callback may come after the wait has ended, or never; it holds only the shared state.
    m_page->runJavaScript(m_script, QWebEngineScript::ApplicationWorld, [state](const QVariant &value) {
        // finish() would ignore a late answer anyway; the test is here for the warning, which is
        // given only after a timeout.
        if (state->outcome != Outcome::Pending) {
            if (state->outcome == Outcome::TimedOut)
                qWarning("A page answered a script after the wait for it had ended.");
            return;
        }
        // An empty answer to a script that always answers means its document was replaced.
        finish(state, state->loadStarted && !value.isValid() ? Outcome::PageLeft : Outcome::Answered, value);
    });
}

// The waiting coroutine goes on from an event of its own, never inside the engine's callback or signal.
void ScriptAnswer::finish(const std::shared_ptr<State> &state, Outcome outcome, const QVariant &value)
{
    // The first outcome wins. If the timeout comes at 10 seconds and the answer at 12, a second
    // pass would resume the coroutine twice, which is undefined behaviour.
    if (state->outcome != Outcome::Pending)
        return;
    // Outcome and value are set before the resumption is queued, because the coroutine reads both
    // as soon as it goes on.
    state->outcome = outcome;
    state->value = value;
    // When the page is already gone, finish() runs inside await_suspend(); queuing lets that call
    // return before the coroutine resumes.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [waiting = state->waiting] { waiting.resume(); }, Qt::QueuedConnection);
}

ScriptAnswer::Outcome ScriptAnswer::outcome() const
{
    return m_state->outcome;
}

QVariant ScriptAnswer::value() const
{
    // Invalid for every outcome but Answered, and possibly for that one too, so check outcome()
    // first.
    return m_state->value;
}

// The strings are taken by value so that the coroutine's frame has its own copies; what is read
// again after the wait, when the caller's string may be gone.
QCoro::Task<QVariant> runScript(QWebEnginePage *page, QString script, QString what,
                                std::chrono::milliseconds timeout)
{
    if (!page)
        throw DomError::cannotReach(what, unansweredReason(Unanswered::NoPage));
    // A page with an address but no renderer process is refused at once instead of waiting out the
    // timeout. One without an address passes, as its renderer may simply not have started yet.
    if (page->renderProcessPid() == 0 && !page->url().isEmpty())
        throw DomError::cannotReach(what, unansweredReason(Unanswered::NotRunning));

    // Being a local of the coroutine, it lives across the suspension, which Wait's plain pointer
    // to it depends on.
    ScriptAnswer answer(page, std::move(script), timeout);
    co_await answer.wait();

    switch (answer.outcome()) {
    case ScriptAnswer::Outcome::Answered:
        co_return answer.value();
    case ScriptAnswer::Outcome::PageGone:
        throw DomError::cannotReach(what, unansweredReason(Unanswered::PageGone));
    case ScriptAnswer::Outcome::PageStopped:
        throw DomError::cannotReach(what, unansweredReason(Unanswered::PageStopped));
    case ScriptAnswer::Outcome::PageLeft:
        throw DomError::cannotReach(what, unansweredReason(Unanswered::PageLeft));
    case ScriptAnswer::Outcome::TimedOut:
    // finish() has replaced Pending before the coroutine resumes; it is listed so that the switch
    // names every outcome.
    case ScriptAnswer::Outcome::Pending:
        break;
    }
    throw DomError::cannotReach(what, unansweredReason(Unanswered::TimedOut, timeout));
}

QString unansweredReason(Unanswered why, std::chrono::milliseconds timeout)
{
    switch (why) {
    case Unanswered::NoPage:
        return QCoreApplication::translate("browser::ScriptAnswer", "the browser has no page");
    case Unanswered::NotRunning:
        return QCoreApplication::translate("browser::ScriptAnswer", "the page is not running");
    case Unanswered::PageGone:
        return QCoreApplication::translate("browser::ScriptAnswer", "the page went away before it answered");
    case Unanswered::PageStopped:
        return QCoreApplication::translate("browser::ScriptAnswer", "the page stopped before it answered");
    case Unanswered::PageLeft:
        return QCoreApplication::translate("browser::ScriptAnswer",
                                           "the page went to another address before it answered");
    case Unanswered::TimedOut:
        break;
    }
    // The cast drops fractions: 10000 ms reads as 10 seconds, 1500 ms as 1.
    return QCoreApplication::translate("browser::ScriptAnswer", "the page did not answer within %1 seconds")
        .arg(std::chrono::duration_cast<std::chrono::seconds>(timeout).count());
}

} // namespace browser
