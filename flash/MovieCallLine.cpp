#include "flash/MovieCallLine.h"

namespace flash {

namespace {
const QString CallKey = QStringLiteral("call");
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

void MovieCallLine::deliver(Side side, const QJsonObject &message)
{
    SideState &state = m_sides[side];
    if (message.contains(AnsweredKey))
        state.callsWaiting = qMax(0, state.callsWaiting - 1);
    // A side that waits in a call is busy there: its poll cannot be heard until the call returns.
    if (state.blocked.reply)
        release(state.blocked, message);
    else if (state.polling.reply && message.contains(CallKey))
        release(state.polling, message);
    else if (message.contains(CallKey) && int(state.queued.size()) < MostQueued)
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
    if (!takeQueued(state, waiter))
        state.blocked = std::move(waiter);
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
    ++m_sides[side].callsWaiting;
    block(side, std::move(waiter));
    deliver(other(side), QJsonObject{{CallKey, call}});
}

void MovieCallLine::answer(Side side, const QJsonValue &value, Waiter waiter)
{
    QJsonObject message{{AnsweredKey, true}};
    if (!value.isUndefined())
        message.insert(ValueKey, value);
    if (m_sides[side].callsWaiting > 0)
        block(side, std::move(waiter));
    else
        waiter.reply(QJsonObject());
    deliver(other(side), message);
}

void MovieCallLine::abandon(quint64 waiterId)
{
    for (SideState &state : m_sides) {
        if (state.blocked.reply && state.blocked.id == waiterId) {
            state.callsWaiting = qMax(0, state.callsWaiting - 1);
            release(state.blocked, QJsonObject());
        }
        if (state.polling.reply && state.polling.id == waiterId)
            release(state.polling, QJsonObject());
    }
}

void MovieCallLine::close()
{
    for (SideState &state : m_sides) {
        state.callsWaiting = 0;
        state.queued.clear();
        release(state.blocked, QJsonObject());
        release(state.polling, QJsonObject());
    }
}

} // namespace flash
