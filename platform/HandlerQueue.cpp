#include "platform/HandlerQueue.h"

#include "platform/HandlerDispatch.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>

#include <algorithm>
#include <deque>
#include <utility>

namespace platform {

namespace {
struct Turn
{
    // A handler with a context runs only while its context lives.
    bool hasContext = false;
    QPointer<QObject> context;
    HandlerQueue::Handler handler;
    bool ahead = false;

    bool contextGone() const { return hasContext && !context; }
};

struct QueueState
{
    std::deque<Turn> waiting;
    // Handlers started and not yet finished: they are waiting on a page.
    int suspended = 0;
    bool drainPosted = false;
};

QueueState &state()
{
    static QueueState queue;
    return queue;
}

Turn makeTurn(QObject *context, HandlerQueue::Handler handler)
{
    return Turn{context != nullptr, context, std::move(handler)};
}

void scheduleDrain();

// Runs one handler to its end; what escapes it is shown to the user, unless its window is gone.
QCoro::Task<> runGuarded(Turn turn)
{
    QString failure;
    try {
        co_await turn.handler();
    } catch (...) {
        failure = currentErrorText();
    }
    if (!failure.isNull() && !turn.contextGone())
        reportHandlerError(failure);
}

QCoro::Task<> countWhileSuspended(QCoro::Task<> running)
{
    co_await running;
    --state().suspended;
    scheduleDrain();
}

void start(Turn turn)
{
    QCoro::Task<> running = runGuarded(std::move(turn));
    if (running.isReady())
        return;
    ++state().suspended;
    countWhileSuspended(std::move(running));
}

void drain()
{
    QueueState &queue = state();
    queue.drainPosted = false;
    while (queue.suspended == 0 && !queue.waiting.empty()) {
        Turn turn = std::move(queue.waiting.front());
        queue.waiting.pop_front();
        if (turn.contextGone())
            continue;
        // A handler that opens a box runs the box's loop until it closes; the next turn is posted
        // first, so that it runs inside that loop.
        scheduleDrain();
        start(std::move(turn));
    }
}

void scheduleDrain()
{
    QueueState &queue = state();
    if (queue.drainPosted || queue.waiting.empty())
        return;
    queue.drainPosted = true;
    QMetaObject::invokeMethod(QCoreApplication::instance(), &drain, Qt::QueuedConnection);
}
} // namespace

void HandlerQueue::runInTurn(QObject *context, Handler handler)
{
    QueueState &queue = state();
    if (queue.suspended > 0 || !queue.waiting.empty()) {
        post(context, std::move(handler));
        return;
    }
    start(makeTurn(context, std::move(handler)));
}

void HandlerQueue::post(QObject *context, Handler handler)
{
    state().waiting.push_back(makeTurn(context, std::move(handler)));
    scheduleDrain();
}

void HandlerQueue::postAhead(QObject *context, Handler handler)
{
    std::deque<Turn> &waiting = state().waiting;
    Turn turn = makeTurn(context, std::move(handler));
    turn.ahead = true;
    const auto behindTheOthersAhead = std::find_if(waiting.begin(), waiting.end(), [](const Turn &t) { return !t.ahead; });
    waiting.insert(behindTheOthersAhead, std::move(turn));
    scheduleDrain();
}

bool HandlerQueue::isIdle()
{
    const QueueState &queue = state();
    return queue.suspended == 0 && queue.waiting.empty();
}

namespace {
QCoro::Task<> runPlain(std::function<void()> function)
{
    function();
    co_return;
}
} // namespace

HandlerQueue::Handler HandlerQueue::plain(std::function<void()> function)
{
    return [function = std::move(function)] { return runPlain(function); };
}

} // namespace platform
