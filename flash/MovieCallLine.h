#pragma once

#include <QJsonObject>
#include <QJsonValue>

#include <deque>
#include <functional>
#include <vector>

namespace flash {

// One movie's line to the page that embeds it, over which each side calls the other and gets the
// answer at once, as Flash Player gave it: the page calls a function the movie offers, the movie calls
// a function of the page, and either may call back into the other before it answers, to any depth.
// The protocol, as the two scripts speak it, is told in flash/README.md ("The line").
//
// A side that calls waits in a request of its own (a synchronous one: its thread does nothing else
// until it is answered), and that request is answered either with the answer or with a call the other
// side makes meanwhile, which it runs and answers before it waits on. A side that waits for nothing
// keeps a request open (a poll) through which calls reach it. A call for a side that has neither waits
// here for its next request.
//
// Every call is given a number, which its answer names: an answer is taken only for the call its side
// waits for last, so that the late answer to a call that was given up is dropped, never taken for the
// answer to the next.
//
// Messages a side is given: {"answered": true, "id": n, "value": v} (the answer to its call n; no value
// for undefined), {"call": c, "id": n} (a call to run and then answer), or {} (nothing: a poll that
// timed out, a call that was refused or given up).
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
    // Where a call goes for a side whose thread is held elsewhere; true if it was taken there.
    using Divert = std::function<bool(const QJsonObject &call)>;

    // The side's poll: answered with the next call for it.
    void poll(Side side, Waiter waiter);
    // The side calls the other; the waiter is answered with the answer, or with a call to run first.
    void call(Side side, const QJsonValue &call, Waiter waiter);
    // The side answers the other's call of that number; the waiter is answered once the side's own call
    // is (at once, with {}, if it waits for none). An answer to a call the other side no longer waits
    // for is dropped.
    void answer(Side side, qint64 callId, const QJsonValue &value, Waiter waiter);
    // The side waits on for the answer to its own call, after it ran a call that reached it for another
    // line (see divert); at once {} if it waits for none.
    void wait(Side side, Waiter waiter);
    // The request went or waited too long: it is answered with {} if it is still waiting, and the call
    // it waited in is given up.
    void abandon(quint64 waiterId);

    // Hands the message to the side's waiting request, which is then no longer waiting; false if the
    // side waits in none.
    bool handOver(Side side, const QJsonObject &message);
    // Calls for the side go there first, whenever the side itself waits in no request.
    void setDivert(Side side, Divert divert) { m_sides[side].divert = std::move(divert); }

    // The line ends: every request still open is answered with nothing, and no call waits any more.
    void close();

    // How many of the side's calls wait for their answer.
    int callsWaiting(Side side) const { return int(m_sides[side].calls.size()); }
    // The most messages that wait for a side that is not asking: a side that never asks gets no more.
    static constexpr int MostQueued = 64;

private:
    struct SideState
    {
        Waiter blocked; // the side waits in it, and its thread does nothing else
        Waiter polling;
        std::deque<QJsonObject> queued; // calls
        QJsonObject answer; // the answer to its call, for a side that was busy when it came
        std::vector<qint64> calls; // the numbers of the side's calls that wait for their answer, the last innermost
        Divert divert;
    };
    static Side other(Side side) { return side == Page ? Movie : Page; }
    void deliverCall(Side side, const QJsonObject &message);
    void block(Side side, Waiter waiter);
    static void release(Waiter &waiter, const QJsonObject &message);
    static bool takeQueued(SideState &state, Waiter &waiter);

    SideState m_sides[2];
    qint64 m_lastCall = 0;
};

} // namespace flash
