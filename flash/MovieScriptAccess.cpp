#include "flash/MovieScriptAccess.h"

#include "flash/CallsSchemeJob.h"
#include "flash/FlashEmulatorScheme.h"
#include "flash/MovieHostGate.h"
#include "flash/WebOrigin.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTimer>
#include <QUrlQuery>
#include <QWebEnginePage>
#include <QWebEngineUrlRequestJob>

#include <algorithm>

namespace flash {

namespace {
const QString PollPath = QStringLiteral("/poll");
const QString CallPath = QStringLiteral("/call");
const QString AnswerPath = QStringLiteral("/answer");
const QString WaitPath = QStringLiteral("/wait");
const QString EndPath = QStringLiteral("/end");
// A player that has not asked for this long has gone with its frame.
constexpr int PlayerLeaseMs = 60000;

// A JSON value sent as text: "[value]", so that any value, undefined ("[]") included, travels.
QJsonValue valueIn(const QString &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    return document.isArray() && !document.array().isEmpty() ? document.array().first() : QJsonValue(QJsonValue::Undefined);
}
} // namespace

MovieScriptAccess &MovieScriptAccess::instance()
{
    static MovieScriptAccess access;
    return access;
}

void MovieScriptAccess::open(QWebEnginePage *page, const QString &reportJson)
{
    endLinesGone();
    const QJsonObject report = QJsonDocument::fromJson(reportJson.toUtf8()).object();
    Opening opening{report.value(QStringLiteral("token")).toString(), report.value(QStringLiteral("line")).toString(),
                    report.value(QStringLiteral("origin")).toString(), report.value(QStringLiteral("access")).toBool(),
                    report.value(QStringLiteral("frame")).toString()};
    if (opening.token.size() < 16 || opening.line.size() < 16 || m_lines.contains(opening.token) || !QUrl(opening.origin).isValid()
        || originOf(QUrl(opening.origin)) != opening.origin)
        return;
    const auto ofTheDocument = [&](const std::shared_ptr<Line> &line) { return line->page == page && line->opening.origin == opening.origin; };
    if (std::count_if(m_lines.cbegin(), m_lines.cend(), ofTheDocument) >= MostLinesPerDocument)
        return;
    auto line = std::make_shared<Line>();
    line->page = page;
    line->opening = opening;
    line->movieSeen = QDeadlineTimer(PlayerLeaseMs);
    std::weak_ptr<Line> weakLine = line;
    line->calls.setDivert(MovieCallLine::Movie, [this, weakLine](const QJsonObject &call) {
        const std::shared_ptr<Line> callee = weakLine.lock();
        return callee && runInHeldPlayer(*callee, call);
    });
    m_lines.insert(opening.token, line);
    std::vector<QPointer<QWebEngineUrlRequestJob>> waiting;
    for (auto entry = m_waitingForOpening.begin(); entry != m_waitingForOpening.end();) {
        if (entry->token == opening.token) {
            waiting.push_back(entry->job);
            entry = m_waitingForOpening.erase(entry);
        } else {
            ++entry;
        }
    }
    for (const QPointer<QWebEngineUrlRequestJob> &job : waiting) {
        if (job)
            answer(job);
    }
}

// The players of one document share their player origin, and with it their renderer's one thread: while
// one of them waits in a call of its own, none of the others can take a call. The one that waits runs
// it, in the other's frame, which it finds by name (player-line.js), and then waits on.
bool MovieScriptAccess::runInHeldPlayer(const Line &callee, const QJsonObject &call)
{
    static const QRegularExpression frameName(QStringLiteral("^[0-9a-f]{16,64}$"));
    if (!callee.page || !frameName.match(callee.opening.frame).hasMatch())
        return false;
    for (const std::shared_ptr<Line> &line : std::as_const(m_lines)) {
        if (line.get() == &callee || line->page != callee.page || line->opening.origin != callee.opening.origin)
            continue;
        QJsonObject forOther = call;
        forOther.insert(QStringLiteral("frame"), callee.opening.frame);
        if (line->calls.handOver(MovieCallLine::Movie, forOther))
            return true;
    }
    return false;
}

void MovieScriptAccess::endLine(const QString &token)
{
    // The line's waiters are answered with nothing as it goes.
    const std::shared_ptr<Line> line = m_lines.take(token);
    if (!line)
        return;
    if (m_ended.size() > 4096)
        m_ended.clear();
    m_ended.insert(line->opening.token);
    m_ended.insert(line->opening.line);
    MovieHostGate::instance().endRequestsOf(line->opening.token);
    line->calls.close();
}

void MovieScriptAccess::endLinesGone()
{
    QStringList gone;
    for (auto line = m_lines.cbegin(); line != m_lines.cend(); ++line) {
        if (!line.value()->page || line.value()->movieSeen.hasExpired())
            gone.append(line.key());
    }
    for (const QString &token : gone)
        endLine(token);
}

MovieScriptAccess::End MovieScriptAccess::endOf(const QString &origin, const QUrl &requestUrl, const QUrl &initiator)
{
    const QString playerHost = FlashEmulatorScheme::playerHostFor(origin);
    if (requestUrl.scheme() != QLatin1String(FlashEmulatorScheme::CallsName) || requestUrl.host() != playerHost
        || requestUrl.port() != -1)
        return End::None;
    if (initiator.scheme() == QLatin1String(FlashEmulatorScheme::Name) && initiator.host() == playerHost && initiator.port() == -1)
        return End::Movie;
    if (initiator.isValid() && originOf(initiator) == origin)
        return End::Page;
    return End::None;
}

// A request of the host gate may come before the opening of its line, which travels apart from it: it
// waits for it a while, if it comes from a document of the origin whose player host it names. The
// documents of an origin hold at most a few such requests, and a request that goes leaves none behind.
bool MovieScriptAccess::waitForOpening(QWebEngineUrlRequestJob *job, const QString &token)
{
    const QString origin = originOf(job->initiator());
    if (token.isEmpty() || m_ended.contains(token) || job->requestMethod() != "GET" || !job->initiator().isValid()
        || endOf(origin, job->requestUrl(), job->initiator()) != End::Page)
        return false;
    m_waitingForOpening.erase(std::remove_if(m_waitingForOpening.begin(), m_waitingForOpening.end(),
                                             [](const WaitingForOpening &waiting) { return !waiting.job; }),
                              m_waitingForOpening.end());
    if (std::count_if(m_waitingForOpening.cbegin(), m_waitingForOpening.cend(),
                      [&](const WaitingForOpening &waiting) { return waiting.origin == origin; })
        >= MostWaitingForOpening)
        return false;
    m_waitingForOpening.push_back({token, origin, job});
    QTimer::singleShot(OpeningTimeoutMs, job, [this, job] {
        const auto waiting = std::find_if(m_waitingForOpening.begin(), m_waitingForOpening.end(),
                                          [job](const WaitingForOpening &entry) { return entry.job == job; });
        if (waiting == m_waitingForOpening.end())
            return;
        m_waitingForOpening.erase(waiting);
        CallsSchemeJob::replyFailed(job);
    });
    return true;
}

// The host gate's requests come from the document that opened the line, with the line's token.
void MovieScriptAccess::answerGateRequest(QWebEngineUrlRequestJob *job)
{
    const QString token = CallsSchemeJob::field(job, QStringLiteral("token"));
    const std::shared_ptr<Line> line = m_lines.value(token);
    if (!line && waitForOpening(job, token))
        return;
    if (!line || !line->page || job->requestMethod() != "GET"
        || endOf(line->opening.origin, job->requestUrl(), job->initiator()) != End::Page) {
        CallsSchemeJob::replyFailed(job);
        return;
    }
    MovieHostGate::instance().answer(job, token, line->opening.origin);
}

std::shared_ptr<MovieScriptAccess::Line> MovieScriptAccess::lineFor(QWebEngineUrlRequestJob *job, End *end)
{
    std::shared_ptr<Line> line;
    const QString token = CallsSchemeJob::field(job, QStringLiteral("token"));
    if (!token.isEmpty()) {
        line = m_lines.value(token);
        *end = line ? endOf(line->opening.origin, job->requestUrl(), job->initiator()) : End::None;
        return *end == End::Movie ? line : nullptr;
    }
    const QString name = CallsSchemeJob::field(job, QStringLiteral("line"));
    for (const std::shared_ptr<Line> &candidate : std::as_const(m_lines)) {
        if (!name.isEmpty() && candidate->opening.line == name) {
            *end = endOf(candidate->opening.origin, job->requestUrl(), job->initiator());
            return *end == End::Page ? candidate : nullptr;
        }
    }
    return nullptr;
}

void MovieScriptAccess::answer(QWebEngineUrlRequestJob *job)
{
    endLinesGone();
    if (MovieHostGate::isGateRequest(job->requestUrl())) {
        answerGateRequest(job);
        return;
    }
    End end = End::None;
    const std::shared_ptr<Line> line = lineFor(job, &end);
    const QString path = job->requestUrl().path();
    if (!line || !line->page || job->requestMethod() != "GET") {
        // A line that ended says so; one not known yet may be: its opening travels apart from this.
        const bool ended = m_ended.contains(CallsSchemeJob::field(job, QStringLiteral("token"))) || m_ended.contains(CallsSchemeJob::field(job, QStringLiteral("line")));
        CallsSchemeJob::replyJson(job, ended ? QJsonObject{{QStringLiteral("ended"), true}} : QJsonObject());
        return;
    }
    if (path == EndPath) {
        CallsSchemeJob::replyJson(job, QJsonObject());
        if (end == End::Page)
            endLine(line->opening.token);
        return;
    }
    const MovieCallLine::Side side = end == End::Movie ? MovieCallLine::Movie : MovieCallLine::Page;
    if (side == MovieCallLine::Movie)
        line->movieSeen = QDeadlineTimer(PlayerLeaseMs);

    // The job goes away with the frame that asked (its document gone, its renderer too): answered once,
    // if at all; a poll that goes unanswered tells that its end has gone, and the line ends with it.
    const quint64 id = ++m_lastWaiter;
    auto answered = std::make_shared<bool>(false);
    QPointer<QWebEngineUrlRequestJob> pending(job);
    MovieCallLine::Waiter waiter{id, [pending, answered](const QJsonObject &message) {
        if (*answered)
            return;
        *answered = true;
        if (pending)
            CallsSchemeJob::replyJson(pending, message);
    }};
    const QString token = line->opening.token;
    std::weak_ptr<Line> weakLine = line;
    const bool polls = path == PollPath;
    QObject::connect(job, &QObject::destroyed, [this, weakLine, id, answered, polls, token] {
        if (*answered)
            return;
        *answered = true;
        if (const std::shared_ptr<Line> gone = weakLine.lock()) {
            gone->calls.abandon(id);
            if (polls)
                endLine(token);
        }
    });
    QTimer::singleShot(polls ? PollTimeoutMs : AnswerTimeoutMs, job, [weakLine, id] {
        if (const std::shared_ptr<Line> waiting = weakLine.lock())
            waiting->calls.abandon(id);
    });

    if (polls) {
        line->calls.poll(side, std::move(waiter));
    } else if (path == CallPath) {
        const QJsonValue call = valueIn(CallsSchemeJob::field(job, QStringLiteral("call")));
        // Only the page calls a movie that has no script access; each side's calls are objects.
        if (!call.isObject() || (side == MovieCallLine::Movie && !line->opening.scriptAccess))
            waiter.reply(QJsonObject());
        else
            line->calls.call(side, call, std::move(waiter));
    } else if (path == AnswerPath) {
        line->calls.answer(side, CallsSchemeJob::field(job, QStringLiteral("id")).toLongLong(),
                           valueIn(CallsSchemeJob::field(job, QStringLiteral("value"))), std::move(waiter));
    } else if (path == WaitPath) {
        line->calls.wait(side, std::move(waiter));
    } else {
        waiter.reply(QJsonObject());
    }
}

} // namespace flash
