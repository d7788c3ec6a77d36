#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class QHostAddress;
class QNetworkAccessManager;

namespace flash {

// One request of a movie to another host, made for the gate (MovieHostGate) from the check of where it
// goes to the last byte of its answer: it goes, and follows a redirect, only where a movie of the page
// may reach, without cookies. When it connects by itself rather than through a proxy, a host name that
// resolves to this computer or a private network is refused, and one that does not is connected to at
// the address it was checked at, never looked up again: a name whose answer changes in between (DNS
// rebinding) reaches no other. The request then names its host in its Host header and, over TLS, in the
// handshake and the certificate check; the movie is told addresses by their names. It follows
// redirects itself, so that each target is checked and connected to alike.
class MovieHostRequest : public QObject
{
    Q_OBJECT

public:
    // Looks a host name up and calls back with its addresses, unless the context is gone by then.
    using Found = std::function<void(const QList<QHostAddress> &)>;
    using Lookup = std::function<void(const QString &host, QObject *context, Found found)>;
    static void lookUpWithTheSystem(const QString &host, QObject *context, Found found);

    static constexpr int MostRedirects = 10;

    MovieHostRequest(QNetworkAccessManager *network, const QString &pageOrigin, Lookup lookup = lookUpWithTheSystem,
                     QObject *parent = nullptr);

    // Sends a GET, or a POST with the body, with the headers given.
    void send(const QUrl &url, const QByteArray &method, const QByteArray &body,
              const QList<QNetworkReply::RawHeaderPair> &headers);
    // The most bytes of the answer held unread.
    void setReadBufferSize(qint64 size);
    // Stops the request where it is; it signals nothing more.
    void abort();

    // The answer's head, once answered() came.
    int status() const;
    QString statusText() const;
    QList<QNetworkReply::RawHeaderPair> headers() const;
    // Where the answer came from, as the movie named it or a redirect did.
    QUrl url() const;
    bool wasRedirected() const;

    // Up to that many bytes of the answer's body, of those that came.
    QByteArray read(qint64 most);
    // Whether the answer has ended, whole or not, and whether it ended without all of it.
    bool isFinished() const;
    bool hasFailed() const;

signals:
    // The head of the answer came.
    void answered();
    // The request was refused or ended before a head the movie may see.
    void failed();
    // More of the body came, or its end.
    void bodyArrived();

private:
    // Asks for the address (the movie's, or a redirect's target), once it is known where it may go.
    void go(const QUrl &url);
    // Whether the request connects by itself to a host it names, which it then looks up and connects to
    // at the address found: through a proxy, the proxy resolves the name; an address is connected to as
    // it is written; and a page on this computer or its private network may reach any host.
    bool looksUp(const QUrl &url) const;
    // Sends the request for m_url, to the address its host was checked at when there is one.
    void sendTo(const QHostAddress &address);
    void takeHead();
    void follow(int status);
    void fail();

    QNetworkAccessManager *m_network;
    QString m_pageOrigin;
    Lookup m_lookup;
    QUrl m_url;
    QByteArray m_method;
    QByteArray m_body;
    QList<QNetworkReply::RawHeaderPair> m_headers;
    qint64 m_readBufferSize = 0;
    QPointer<QNetworkReply> m_reply;
    int m_redirects = 0;
    bool m_answered = false;
    bool m_ended = false;
};

} // namespace flash
