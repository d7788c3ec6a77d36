#pragma once

#include <QHash>
#include <QSet>
#include <QObject>

class QJsonObject;
class QWebEnginePage;

namespace browser {

class HostFetcher;

// The requests a page's movies send to origins other than the page's own: the page's stand-in asks
// for them (it alone decides what a movie may read), and they are made from a hidden page of each
// origin (HostFetcher), whose answers go back to the stand-in a chunk at a time. The hidden pages
// last as long as the document that asked for them, until the page's next document asks.
class MovieHostRequests : public QObject
{
    Q_OBJECT

public:
    explicit MovieHostRequests(QWebEnginePage *page);

    // A request of the stand-in, as JSON text: start, pull or cancel.
    void handle(const QString &json);

    // The most origins a document's movies reach beyond its own: each one is a renderer.
    static constexpr int MaxOrigins = 4;

private:
    HostFetcher *fetcherFor(const QString &origin);
    void answerStandin(QJsonObject answer);
    void forgetAll();

    QWebEnginePage *m_page;
    // The key of the document whose requests these are, and of those before it.
    QString m_document;
    QString m_documentAtLoadStart;
    QSet<QString> m_earlierDocuments;
    QHash<QString, HostFetcher *> m_fetchers;
    QHash<int, HostFetcher *> m_requests;
};

} // namespace browser
