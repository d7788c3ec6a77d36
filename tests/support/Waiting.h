#pragma once

#include <QDeadlineTimer>
#include <QTest>

// Lets events run until the condition holds or the time is up; returns whether it holds.
template<typename Condition>
bool waitUntil(Condition condition, int timeoutMilliseconds = 15000)
{
    return QTest::qWaitFor(condition, timeoutMilliseconds);
}
