#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

class QHostAddress;
class QNetworkAccessManager;
class QUrl;
class QWebEngineUrlRequestJob;

namespace flash {

class MovieHostRequest;

// Makes the requests a page's movies send to origins other than the page's own, for the page's stand-in,
// which decides what a movie may read of them (MovieConnection in flash-standin.js). They go without
// cookies or any other credential of the user's, through the proxy the browsers use, and only to the
// web: never to this computer or its private network unless the page itself is there, whether the
// address names one or, when the gate connects by itself, its host resolves to one; it then connects
// to the address it checked (MovieHostRequest makes each request). Answers reach the stand-in a chunk
// at a time, as it reads them, over the calls scheme:
//   /fetch?token=&url=&method=&headers=[[name, value], ...]&body=<base64>
//       -> {"id": n, "head": {"status", "statusText", "headers", "url", "redirected"}} or {"failed": true}
//   /read?token=&id=    -> the next chunk (application/octet-stream), or {"done": true} / {"failed": true}
//   /cancel?token=&id=  -> {}
// The token is the one of the movie's line (MovieScriptAccess), and only the document that opened the
// line may use it.
class MovieHostGate : public QObject
{
    Q_OBJECT

public:
    static MovieHostGate &instance();

    static bool isGateRequest(const QUrl &url);
    // Answers a request of the gate, for the line's document of that origin.
    void answer(QWebEngineUrlRequestJob *job, const QString &token, const QString &pageOrigin);
    // The line ended: its requests are cancelled.
    void endRequestsOf(const QString &token);

    // Whether a movie of a page of that origin may reach the address at all.
    static bool mayReach(const QUrl &url, const QString &pageOrigin);
    // Whether the host names this computer or a private network.
    static bool isLocalHost(const QString &host);
    // Whether any of a host's addresses is one of this computer or a private network: a name that
    // resolves to one is refused as that address would be.
    static bool resolvesToLocalHost(const QList<QHostAddress> &addresses);

    // The most requests a line has open at once, and the most bytes read ahead of the stand-in.
    static constexpr int MostRequestsPerLine = 16;
    static constexpr qint64 ReadAhead = 1024 * 1024;
    static constexpr qint64 ChunkSize = 256 * 1024;

private:
    MovieHostGate();
    // A request of a line, from its start (its host still being looked up, it counts among its line's)
    // until its answer has been read or it is cancelled.
    struct Request
    {
        QString token;
        QPointer<MovieHostRequest> request;
        QPointer<QWebEngineUrlRequestJob> waitingHead;
        QPointer<QWebEngineUrlRequestJob> waitingRead;
        bool answered = false;
    };
    void start(QWebEngineUrlRequestJob *job, const QString &token, const QString &pageOrigin);
    void answerHead(int id);
    void read(QWebEngineUrlRequestJob *job, const QString &token, int id);
    void answerRead(int id);
    void cancel(int id);

    QNetworkAccessManager *m_network;
    QHash<int, Request> m_requests;
    int m_lastId = 0;
};

} // namespace flash
