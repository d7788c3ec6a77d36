#pragma once

#include <QJsonObject>
#include <QJsonValue>

#include <deque>
#include <functional>

namespace flash {

// One movie's line to the page that embeds it, over which each side calls the other and gets the
// answer at once, as Flash Player gave it: the page calls a function the movie offers, the movie calls
// a function of the page, and either may call back into the other before it answers, to any depth.
//
// A side that calls waits in a request of its own (a synchronous one: its thread does nothing else
// until it is answered), and that request is answered either with the answer or with a call the other
// side makes meanwhile, which it runs and answers before it waits on. A side that waits for nothing
// keeps a request open (a poll) through which calls reach it. A message for a side that has neither
// waits here for its next request.
//
// Messages a side is given: {"answered": true, "value": v} (the answer to its call; no value for
// undefined),
// {"call": c} (a call to run and then answer), or {} (nothing: a poll that timed out, a call that was
// refused or never answered).
class MovieCallLine
{
public:
    enum Side { Page, Movie };
    using Reply = std::function<void(const QJsonObject &)>;
    // A side's request, answered at most once; the owner answers it with {} when it has waited too long
    // or learns that it went (abandon).
    struct Waiter
    {
        quint64 id = 0;
        Reply reply;
    };

    // The side's poll: answered with the next call for it.
    void poll(Side side, Waiter waiter);
    // The side calls the other; the waiter is answered with the answer, or with a call to run first.
    void call(Side side, const QJsonValue &call, Waiter waiter);
    // The side answers the call it was given last; the waiter is answered once the side's own call
    // is (at once, with {}, if it has made none).
    void answer(Side side, const QJsonValue &value, Waiter waiter);
    // The request went or waited too long: it is answered with {} if it is still waiting.
    void abandon(quint64 waiterId);

    // The line ends: every request still open is answered with nothing, and no call waits any more.
    void close();

    // How many of the side's calls wait for their answer.
    int callsWaiting(Side side) const { return m_sides[side].callsWaiting; }
    // The most messages that wait for a side that is not asking: a side that never asks gets no more.
    static constexpr int MostQueued = 64;

private:
    struct SideState
    {
        Waiter blocked; // the side waits in it, and its thread does nothing else
        Waiter polling;
        std::deque<QJsonObject> queued;
        int callsWaiting = 0;
    };
    static Side other(Side side) { return side == Page ? Movie : Page; }
    void deliver(Side side, const QJsonObject &message);
    void block(Side side, Waiter waiter);
    static void release(Waiter &waiter, const QJsonObject &message);
    static bool takeQueued(SideState &state, Waiter &waiter);

    SideState m_sides[2];
};

} // namespace flash
