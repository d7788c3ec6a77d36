#pragma once

#include <QHash>
#include <QPointer>
#include <QString>

class QUrl;
class QWebEnginePage;
class QWebEngineUrlRequestJob;

namespace browser {

// The movies whose embed grants them script access to their page ("allowscriptaccess"), each known by
// a random token that the page's stand-in made and handed to the movie's player alone. The player asks
// here, synchronously and with its token, for what Flash Player did in the page's own script world: a
// movie's ExternalInterface.call, answered with the function's result, and a "javascript:" address it
// opens. Nothing runs for a token that was not granted, for a page that has left the document that
// granted it, or for a request that does not come from that page's player origin.
class MovieScriptAccess
{
public:
    static MovieScriptAccess &instance();

    // Also gives the page's own world the script through which the page's scripts call the movie's
    // callbacks (PageScripts::movieCallbacks).
    void grant(QWebEnginePage *page, const QString &document, const QString &token);
    // How many grants are held, for every page.
    int grantsHeld() const { return int(m_grants.size()); }
    // Whether the scheme's address is one of the player's questions to its page.
    static bool isQuestion(const QUrl &url);
    // Answers the question with the page's answer: JSON text, {"value": ...} or {} for none.
    void answer(QWebEngineUrlRequestJob *job);

    // Whether a question comes from the player of the page of that origin, and is put to it: its
    // address and the origin of the frame that asks are both that page's player origin.
    static bool isFromPlayerOf(const QString &pageOrigin, const QUrl &questionUrl, const QUrl &initiator);
    // The script that calls the movie's expression with the arguments (a JSON array) in the page and
    // gives back the JSON text of {"value": result}.
    static QString callScript(const QString &expression, const QString &argumentsJson);
    // The longest a player waits for its page; it gets no answer after that.
    static constexpr int AnswerTimeoutMs = 10000;

private:
    struct Grant
    {
        QPointer<QWebEnginePage> page;
        QString origin;
        // The key of the page's document that made the grant.
        QString document;
    };
    QWebEnginePage *grantedPage(QWebEngineUrlRequestJob *job, const QString &token);

    QHash<QString, Grant> m_grants;
};

} // namespace browser
