#pragma once

#include <QPointer>
#include <QString>
#include <QVariant>

#include <QCoroTask>

#include <chrono>
#include <coroutine>
#include <memory>

class QObject;
class QWebEnginePage;

namespace browser {

// How long runScript waits for a page's answer unless told otherwise.
inline constexpr std::chrono::milliseconds ScriptTimeout = std::chrono::seconds(10);
// Why runScript got no answer from the page.
enum class Unanswered { NoPage, NotRunning, PageGone, PageStopped, PageLeft, TimedOut };
// The reason runScript's error gives for it, in the user's language; a timeout is given in seconds.
QString unansweredReason(Unanswered why, std::chrono::milliseconds timeout = ScriptTimeout);

// Runs a script in the page's isolated world and awaits its result without blocking the event loop: the
// awaiting coroutine goes on from an event of its own once the page has answered or can no longer
// answer. Throws DomError, naming what was being reached, when the page is gone, stopped, went to
// another address or gave no answer in time.
QCoro::Task<QVariant> runScript(QWebEnginePage *page, QString script, QString what,
                                std::chrono::milliseconds timeout = ScriptTimeout);

// The awaitable under runScript: one script, one outcome. Name it, then await wait().
class ScriptAnswer
{
public:
    enum class Outcome { Pending, Answered, PageGone, PageStopped, PageLeft, TimedOut };

    ScriptAnswer(QWebEnginePage *page, QString script, std::chrono::milliseconds timeout);
    ~ScriptAnswer();
    ScriptAnswer(const ScriptAnswer &) = delete;
    ScriptAnswer &operator=(const ScriptAnswer &) = delete;

    // Runs the script; the awaiting coroutine goes on once the outcome is known.
    struct Wait
    {
        ScriptAnswer *answer;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting) { answer->start(waiting); }
        void await_resume() const noexcept {}
    };
    Wait wait() { return Wait{this}; }

    Outcome outcome() const;
    QVariant value() const;

private:
    struct State;
    void start(std::coroutine_handle<> waiting);
    static void finish(const std::shared_ptr<State> &state, Outcome outcome, const QVariant &value = {});

    std::shared_ptr<State> m_state;
    QPointer<QWebEnginePage> m_page;
    QString m_script;
    std::chrono::milliseconds m_timeout;
    // Owns the connections and the timer of the wait; they end with the awaitable.
    std::unique_ptr<QObject> m_watch;
};

} // namespace browser
