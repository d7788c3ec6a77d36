#pragma once

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

// The bound of a wait for something that must come, however slow the machine: reached only by a test
// that hangs, so it decides nothing the test checks.
constexpr int HungTestMilliseconds = 120000;
// How long a movie may take to show, or to make its first request. Each test's engine compiles the
// Flash emulator's module afresh; with another test beside it on a two-core machine, that alone has
// taken 25 seconds. A movie that plays shows long before; only a failing test waits this long.
constexpr int MovieStartMilliseconds = 90000;

// Runs the event loop until the condition holds or the time is up; returns whether it holds.
// A real event loop, not QTest::qWaitFor's sleep-and-poll: the engine schedules its work through
// Qt's event loop, and sleeping between rounds slows every page load down many times over.
// The condition is asked every 50 ms: many grab the whole view to look at a picture, which asked every
// 10 ms took a quarter of a movie test's CPU, with another test beside it wanting the same cores.
template<typename Condition>
bool waitUntil(Condition condition, int timeoutMilliseconds = 15000)
{
    if (condition())
        return true;
    const QDeadlineTimer deadline(timeoutMilliseconds);
    bool met = false;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        met = condition();
        if (met || deadline.hasExpired())
            loop.quit();
    });
    poll.start();
    loop.exec();
    return met;
}

// Lets events run for the given time.
inline void runEventsFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}
