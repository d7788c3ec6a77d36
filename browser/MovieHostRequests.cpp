#include "browser/MovieHostRequests.h"

#include "browser/HostFetcher.h"
#include "browser/WebOrigin.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineScript>

namespace browser {

namespace {
QString jsonText(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}
} // namespace

MovieHostRequests::MovieHostRequests(QWebEnginePage *page)
    : QObject(page)
    , m_page(page)
{
    // A load that ends in a document of its own, with no request of it yet, takes the hidden pages of
    // the document before away.
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        switch (info.status()) {
        case QWebEngineLoadingInfo::LoadStartedStatus:
            m_documentAtLoadStart = m_document;
            break;
        case QWebEngineLoadingInfo::LoadSucceededStatus:
        case QWebEngineLoadingInfo::LoadFailedStatus:
            // If document A was current at the start and still is at the end, the new document has
            // asked nothing, and A's fetchers go. If B asked in between, m_document is already B
            // and its fetchers stay.
            if (!m_document.isEmpty() && m_document == m_documentAtLoadStart) {
                m_earlierDocuments.insert(m_document);
                m_document.clear();
                forgetAll();
            }
            break;
        case QWebEngineLoadingInfo::LoadStoppedStatus:
            break;
        }
    });
}

// Requests are those of the page's latest document: the first of a new document lets the earlier one's
// hidden pages go, and a late request of an earlier document is refused. A load that never brings a
// document (a link answered with no content) leaves the document's requests as they are.
void MovieHostRequests::handle(const QString &json)
{
    const QJsonObject request = QJsonDocument::fromJson(json.toUtf8()).object();
    const QString op = request.value(QStringLiteral("op")).toString();
    const int id = request.value(QStringLiteral("id")).toInt();
    const QString document = request.value(QStringLiteral("doc")).toString();
    // Text that is not a JSON object gives an empty key and stops here too. No answer is sent.
    if (document.isEmpty() || m_earlierDocuments.contains(document))
        return;
    if (document != m_document) {
        if (!m_document.isEmpty())
            m_earlierDocuments.insert(m_document);
        forgetAll();
        m_document = document;
    }
    if (op == QLatin1String("start")) {
        const QUrl url(request.value(QStringLiteral("url")).toString(), QUrl::StrictMode);
        const QString method = request.value(QStringLiteral("method")).toString();
        HostFetcher *fetcher = nullptr;
        // An id still in use is refused, so its entry in m_requests is not overwritten.
        if (url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
            && !url.host().isEmpty() && (method == QLatin1String("GET") || method == QLatin1String("POST"))
            && !m_requests.contains(id))
            fetcher = fetcherFor(originOf(url));
        if (!fetcher) {
            answerStandin({{QStringLiteral("id"), id}, {QStringLiteral("failed"), true}});
            return;
        }
        m_requests.insert(id, fetcher);
        const QJsonObject call{
            {QStringLiteral("id"), id},
            {QStringLiteral("url"), url.toString(QUrl::FullyEncoded)},
            {QStringLiteral("method"), method},
            {QStringLiteral("headers"), request.value(QStringLiteral("headers")).toArray()},
            {QStringLiteral("credentials"), request.value(QStringLiteral("credentials")).toBool()},
            {QStringLiteral("body"), request.value(QStringLiteral("body")).toString()},
        };
        // A fetcher that is still loading its document queues the call, so a start and the pulls
        // after it keep their order.
        fetcher->run(QStringLiteral("xyscFetcher.start(%1)").arg(jsonText(call)));
        return;
    }
    HostFetcher *fetcher = m_requests.value(id);
    if (!fetcher) {
        // A pull for an unknown or finished id is told it failed; a cancel has nothing left to
        // end.
        if (op == QLatin1String("pull"))
            answerStandin({{QStringLiteral("id"), id}, {QStringLiteral("failed"), true}});
        return;
    }
    if (op == QLatin1String("pull")) {
        fetcher->run(QStringLiteral("xyscFetcher.pull(%1)").arg(id));
    } else if (op == QLatin1String("cancel")) {
        // With the id gone, answers already on their way are dropped by the check in fetcherFor.
        m_requests.remove(id);
        fetcher->run(QStringLiteral("xyscFetcher.cancel(%1)").arg(id));
    }
}

HostFetcher *MovieHostRequests::fetcherFor(const QString &origin)
{
    if (HostFetcher *fetcher = m_fetchers.value(origin))
        return fetcher;
    // The lookup above comes first, so with four fetchers a known origin is still served while a
    // fifth gets null, which handle answers as failed. The page's own origin gets null as well.
    if (m_fetchers.size() >= MaxOrigins || origin == originOf(m_page->url()))
        return nullptr;
    auto *fetcher = new HostFetcher(m_page->profile(), origin, this);
    connect(fetcher, &HostFetcher::answered, this, [this, fetcher](const QString &json) {
        const QJsonObject answer = QJsonDocument::fromJson(json.toUtf8()).object();
        const int id = answer.value(QStringLiteral("id")).toInt();
        // Drops answers to cancelled requests and those from fetchers forgetAll has let go: their
        // id is missing or now belongs to another fetcher.
        if (m_requests.value(id) != fetcher)
            return;
        // An answer with neither a head nor a chunk is the request's last, so its id becomes free
        // again.
        if (!answer.contains(QStringLiteral("head")) && !answer.contains(QStringLiteral("chunk")))
            m_requests.remove(id);
        answerStandin(answer);
    });
    m_fetchers.insert(origin, fetcher);
    return fetcher;
}

void MovieHostRequests::answerStandin(QJsonObject answer)
{
    answer.insert(QStringLiteral("doc"), m_document);
    m_page->runJavaScript(QStringLiteral("window.xyscHostAnswer && xyscHostAnswer(%1)").arg(jsonText(answer)),
                          QWebEngineScript::ApplicationWorld);
}

void MovieHostRequests::forgetAll()
{
    // Deletion waits for the event loop, but the tables are emptied at once, so a late answer
    // finds no entry.
    for (HostFetcher *fetcher : std::as_const(m_fetchers))
        fetcher->deleteLater();
    m_fetchers.clear();
    m_requests.clear();
}

} // namespace browser
