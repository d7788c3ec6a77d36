#pragma once

#include "flash/MovieCallLine.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>

#include <memory>
#include <vector>

class QUrl;
class QWebEnginePage;
class QWebEngineUrlRequestJob;

namespace flash {

// The lines between the movies of the pages and those pages' own scripts (MovieCallLine), over the
// calls scheme at the player origin's host. Each movie's stand-in opens one for it, known to its player
// by a random token that only the player is given, and to the page's scripts by a line name of its own.
// Over it the page calls the functions the movie offers and Flash's own methods of its element, and,
// when its embed grants script access ("allowscriptaccess"), the movie calls the page's functions and
// runs a "javascript:" address in it.
//
// A request is taken only from the two ends of its line: the movie's player (its frame's origin is the
// player origin, and it gives the token) and the document that embeds it (its origin is the one that
// opened the line, and it gives the line's name). A line ends when either end goes: its document says
// so (its element went, or its answer was no movie), its player's or its document's open request is
// dropped by the engine, or the player has not asked for a minute.
class MovieScriptAccess
{
public:
    static MovieScriptAccess &instance();

    struct Opening
    {
        QString token;
        QString line;
        // The origin of the document that embeds the movie.
        QString origin;
        bool scriptAccess = false;
        // The name of the movie's player frame, by which another player of its renderer finds it.
        QString frame;
    };
    // The stand-in's report of a line it opened, as JSON text: {"token", "line", "origin", "access",
    // "frame"}.
    void open(QWebEnginePage *page, const QString &reportJson);
    // How many lines are open, for every page.
    int linesOpen() const { return int(m_lines.size()); }

    // Answers a request of the calls scheme: JSON text, a message of MovieCallLine's.
    void answer(QWebEngineUrlRequestJob *job);

    enum class End { None, Movie, Page };
    // Which end of a line opened for the origin a request comes from: the address is the origin's player
    // host on the calls scheme, and the frame that asks is of the player origin or of the origin itself.
    static End endOf(const QString &origin, const QUrl &requestUrl, const QUrl &initiator);

    // The longest a side waits for an answer; it is answered with nothing after that.
    static constexpr int AnswerTimeoutMs = 10000;
    // The longest a poll is held before it is answered with nothing, and asked again.
    static constexpr int PollTimeoutMs = 20000;
    // The longest a request waits for its line to open.
    static constexpr int OpeningTimeoutMs = 5000;
    // The most lines open for the documents of one origin in one page: a document plays at most 32
    // movies, each renewed at times; a page that opens more gets none until some end.
    static constexpr int MostLinesPerDocument = 64;
    // The most requests of the host gate that wait for their line to open, for the documents of an origin.
    static constexpr int MostWaitingForOpening = 64;

private:
    struct Line
    {
        QPointer<QWebEnginePage> page;
        Opening opening;
        MovieCallLine calls;
        QDeadlineTimer movieSeen;
    };
    std::shared_ptr<Line> lineFor(QWebEngineUrlRequestJob *job, End *end);
    bool runInHeldPlayer(const Line &line, const QJsonObject &call);
    void endLine(const QString &token);
    void endLinesGone();
    void answerGateRequest(QWebEngineUrlRequestJob *job);
    bool waitForOpening(QWebEngineUrlRequestJob *job, const QString &token);

    QHash<QString, std::shared_ptr<Line>> m_lines; // by token
    // Requests of the host gate for a line whose opening has not come yet: it travels apart from them.
    struct WaitingForOpening
    {
        QString token;
        QString origin;
        QPointer<QWebEngineUrlRequestJob> job;
    };
    std::vector<WaitingForOpening> m_waitingForOpening;
    // The tokens and names of lines that ended, so that their ends stop asking.
    QSet<QString> m_ended;
    quint64 m_lastWaiter = 0;
};

} // namespace flash
