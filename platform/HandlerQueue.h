#pragma once

#include <QCoroTask>

#include <functional>

class QObject;

namespace platform {

// The window's handlers take turns, as messages do in a single message loop: one handler at a time,
// each run to its end before the next, in the order their events came. A handler that waits on a page
// is a coroutine; while it waits, handlers that run in turn wait for it. A handler that opens a modal
// box runs the box's own loop, and the handlers behind it take their turns inside that loop, as
// messages go on being dispatched inside a box. Handlers that answer at once
// (navigation checks, new-window requests, the event filter, polls that only read state) never wait
// on a page and run whenever their event comes.
class HandlerQueue
{
public:
    using Handler = std::function<QCoro::Task<>()>;

    // Runs the handler now when nothing is running or waiting; otherwise after everything before it.
    // A handler whose context object is gone by its turn does not run.
    static void runInTurn(QObject *context, Handler handler);
    // Queues the handler behind everything before it; it runs from an event of its own.
    static void post(QObject *context, Handler handler);
    // Queues the handler before every handler that waits, behind those queued ahead before it; it runs
    // from an event of its own.
    static void postAhead(QObject *context, Handler handler);

    // Nothing running that waits on a page, nothing waiting for its turn.
    static bool isIdle();
    // Runs a plain function as a handler.
    static Handler plain(std::function<void()> function);
};

} // namespace platform
