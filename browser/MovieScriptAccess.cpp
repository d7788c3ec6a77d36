#include "browser/MovieScriptAccess.h"

#include "browser/FlashEmulatorScheme.h"
#include "browser/PageScripts.h"
#include "browser/WebOrigin.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QUrlQuery>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineUrlRequestJob>

#include <memory>

namespace browser {

namespace {
const QString CallPath = QStringLiteral("/external-call");
const QString ScriptPath = QStringLiteral("/page-script");
const QByteArray NoAnswer = QByteArrayLiteral("{}");

QString stringLiteral(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// A field of the query as the player's form encoding wrote it (a space as "+").
QString formValue(const QUrlQuery &query, const QString &name)
{
    QByteArray encoded = query.queryItemValue(name, QUrl::FullyEncoded).toLatin1();
    return QUrl::fromPercentEncoding(encoded.replace('+', "%20"));
}

void reply(QWebEngineUrlRequestJob *job, const QByteArray &json)
{
    auto *body = new QBuffer(job);
    body->setData(json);
    job->reply(QByteArrayLiteral("application/json"), body);
}
} // namespace

MovieScriptAccess &MovieScriptAccess::instance()
{
    static MovieScriptAccess access;
    return access;
}

// A page's grants last as long as the document that made them: the first grant of the page's next
// document ends them, as does the page's end.
void MovieScriptAccess::grant(QWebEnginePage *page, const QString &document, const QString &token)
{
    for (auto grant = m_grants.begin(); grant != m_grants.end();) {
        const bool ended = !grant->page || (grant->page == page && grant->document != document);
        grant = ended ? m_grants.erase(grant) : std::next(grant);
    }
    if (token.isEmpty() || document.isEmpty())
        return;
    m_grants.insert(token, Grant{page, originOf(page->url()), document});
    // Only now does the page's own world need the script through which its scripts call the movie's
    // callbacks; run from an event of its own, as the grant is learnt inside the engine's call.
    QMetaObject::invokeMethod(
        page, [page] { page->runJavaScript(PageScripts::movieCallbacks(), QWebEngineScript::MainWorld); },
        Qt::QueuedConnection);
}

bool MovieScriptAccess::isQuestion(const QUrl &url)
{
    return url.path() == CallPath || url.path() == ScriptPath;
}

QWebEnginePage *MovieScriptAccess::grantedPage(QWebEngineUrlRequestJob *job, const QString &token)
{
    const auto grant = m_grants.constFind(token);
    if (token.isEmpty() || grant == m_grants.constEnd() || !grant->page || originOf(grant->page->url()) != grant->origin)
        return nullptr;
    return isFromPlayerOf(grant->origin, job->requestUrl(), job->initiator()) ? grant->page.data() : nullptr;
}

bool MovieScriptAccess::isFromPlayerOf(const QString &pageOrigin, const QUrl &questionUrl, const QUrl &initiator)
{
    const QString playerHost = FlashEmulatorScheme::playerHostFor(pageOrigin);
    const QLatin1String scheme(FlashEmulatorScheme::Name);
    return questionUrl.scheme() == scheme && questionUrl.host() == playerHost && initiator.scheme() == scheme
        && initiator.host() == playerHost && initiator.port() == -1 && questionUrl.port() == -1;
}

QString MovieScriptAccess::callScript(const QString &expression, const QString &argumentsJson)
{
    return QStringLiteral("(function () { var passed = JSON.parse(%2); try { return JSON.stringify({ value: (%1)(...passed) }); }"
                          " catch (e) { return '{}'; } })()")
        .arg(expression, stringLiteral(argumentsJson));
}

void MovieScriptAccess::answer(QWebEngineUrlRequestJob *job)
{
    const QUrlQuery query(job->requestUrl());
    QWebEnginePage *page = grantedPage(job, formValue(query, QStringLiteral("token")));
    if (!page || job->requestMethod() != "GET") {
        reply(job, NoAnswer);
        return;
    }
    if (job->requestUrl().path() == ScriptPath) {
        page->runJavaScript(formValue(query, QStringLiteral("source")), QWebEngineScript::MainWorld);
        reply(job, NoAnswer);
        return;
    }
    const QString script = callScript(formValue(query, QStringLiteral("expression")),
                                      formValue(query, QStringLiteral("arguments")));
    // The job goes away if the player does (its frame removed, its renderer gone): answered once, if at all.
    auto pending = std::make_shared<QPointer<QWebEngineUrlRequestJob>>(job);
    auto answerOnce = [pending](const QByteArray &json) {
        if (QWebEngineUrlRequestJob *waiting = pending->data()) {
            *pending = nullptr;
            reply(waiting, json);
        }
    };
    page->runJavaScript(script, QWebEngineScript::MainWorld, [answerOnce](const QVariant &result) {
        answerOnce(result.typeId() == QMetaType::QString ? result.toString().toUtf8() : NoAnswer);
    });
    QTimer::singleShot(AnswerTimeoutMs, job, [answerOnce] { answerOnce(NoAnswer); });
}

} // namespace browser
