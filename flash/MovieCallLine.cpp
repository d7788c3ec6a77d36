#include "flash/MovieCallLine.h"

namespace flash {

namespace {
const QString CallKey = QStringLiteral("call");
const QString IdKey = QStringLiteral("id");
const QString ValueKey = QStringLiteral("value");
const QString AnsweredKey = QStringLiteral("answered");
} // namespace

void MovieCallLine::release(Waiter &waiter, const QJsonObject &message)
{
    Waiter taken = std::move(waiter);
    waiter = Waiter{};
    if (taken.reply)
        taken.reply(message);
}

bool MovieCallLine::handOver(Side side, const QJsonObject &message)
{
    SideState &state = m_sides[side];
    if (!state.blocked.reply)
        return false;
    release(state.blocked, message);
    return true;
}

void MovieCallLine::deliverCall(Side side, const QJsonObject &message)
{
    SideState &state = m_sides[side];
    // A side that waits in a call is busy there: its poll cannot be heard until the call returns.
    if (handOver(side, message))
        return;
    if (state.divert && state.divert(message))
        return;
    if (state.polling.reply)
        release(state.polling, message);
    else if (int(state.queued.size()) < MostQueued)
        state.queued.push_back(message);
}

// Answers the request with the first message that waits for the side, if one does.
bool MovieCallLine::takeQueued(SideState &state, Waiter &waiter)
{
    if (state.queued.empty())
        return false;
    const QJsonObject next = state.queued.front();
    state.queued.pop_front();
    waiter.reply(next);
    return true;
}

void MovieCallLine::block(Side side, Waiter waiter)
{
    SideState &state = m_sides[side];
    // A side makes one request at a time from its thread: one still open was given up.
    release(state.blocked, QJsonObject());
    if (!state.answer.isEmpty()) {
        const QJsonObject answer = state.answer;
        state.answer = QJsonObject();
        waiter.reply(answer);
    } else if (!takeQueued(state, waiter)) {
        state.blocked = std::move(waiter);
    }
}

void MovieCallLine::poll(Side side, Waiter waiter)
{
    SideState &state = m_sides[side];
    release(state.polling, QJsonObject());
    if (state.blocked.reply || !takeQueued(state, waiter))
        state.polling = std::move(waiter);
}

void MovieCallLine::call(Side side, const QJsonValue &call, Waiter waiter)
{
    const qint64 id = ++m_lastCall;
    m_sides[side].calls.push_back(id);
    block(side, std::move(waiter));
    deliverCall(other(side), QJsonObject{{CallKey, call}, {IdKey, id}});
}

void MovieCallLine::answer(Side side, qint64 callId, const QJsonValue &value, Waiter waiter)
{
    SideState &caller = m_sides[other(side)];
    const bool awaited = !caller.calls.empty() && caller.calls.back() == callId;
    wait(side, std::move(waiter));
    if (!awaited)
        return;
    caller.calls.pop_back();
    QJsonObject message{{AnsweredKey, true}, {IdKey, callId}};
    if (!value.isUndefined())
        message.insert(ValueKey, value);
    // A caller busy with a call of the other's that was given up takes its answer when it waits again.
    if (!handOver(other(side), message))
        caller.answer = message;
}

void MovieCallLine::wait(Side side, Waiter waiter)
{
    if (m_sides[side].calls.empty() && m_sides[side].answer.isEmpty())
        waiter.reply(QJsonObject());
    else
        block(side, std::move(waiter));
}

void MovieCallLine::abandon(quint64 waiterId)
{
    for (SideState &state : m_sides) {
        if (state.blocked.reply && state.blocked.id == waiterId) {
            // The call the side waited in is given up, and with it any it made inside the call.
            if (!state.calls.empty())
                state.calls.pop_back();
            release(state.blocked, QJsonObject());
        }
        if (state.polling.reply && state.polling.id == waiterId)
            release(state.polling, QJsonObject());
    }
}

void MovieCallLine::close()
{
    for (SideState &state : m_sides) {
        state.calls.clear();
        state.queued.clear();
        state.answer = QJsonObject();
        state.divert = nullptr;
        release(state.blocked, QJsonObject());
        release(state.polling, QJsonObject());
    }
}

} // namespace flash
