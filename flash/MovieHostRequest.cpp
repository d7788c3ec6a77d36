/*
 * Takes a request through one or more hops. send stores its parts, go checks the address and has
 * its host looked up where needed, sendTo sends it, and takeHead either announces the head or lets
 * follow return to go with a redirect's target, so that each hop meets the same checks. m_reply is
 * the reply of the current hop; m_answered opens the body to read, and m_ended keeps a late lookup
 * from sending anything.
 */
#include "flash/MovieHostRequest.h"

#include "flash/MovieHostGate.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkRequest>

namespace flash {

void MovieHostRequest::lookUpWithTheSystem(const QString &host, QObject *context, Found found)
{
    // A failed lookup gives an empty list, which go takes as a refusal.
    QHostInfo::lookupHost(host, context, [found](const QHostInfo &info) { found(info.addresses()); });
}

MovieHostRequest::MovieHostRequest(QNetworkAccessManager *network, const QString &pageOrigin, Lookup lookup, QObject *parent)
    : QObject(parent)
    , m_network(network)
    , m_pageOrigin(pageOrigin)
    , m_lookup(std::move(lookup))
{
}

void MovieHostRequest::send(const QUrl &url, const QByteArray &method, const QByteArray &body,
                            const QList<QNetworkReply::RawHeaderPair> &headers)
{
    m_method = method;
    m_body = body;
    m_headers = headers;
    go(url);
}

void MovieHostRequest::go(const QUrl &url)
{
    m_url = url;
    if (!MovieHostGate::mayReach(url, m_pageOrigin)) {
        fail();
        return;
    }
    if (!looksUp(url)) {
        sendTo(QHostAddress());
        return;
    }
    m_lookup(url.host(), this, [this](const QList<QHostAddress> &addresses) {
        // resolvesToLocalHost is false for an empty list, so a name without addresses is tested
        // for by itself. One local address refuses the whole name; otherwise the first is used and
        // no other is tried.
        if (addresses.isEmpty() || MovieHostGate::resolvesToLocalHost(addresses))
            fail();
        else
            sendTo(addresses.first());
    });
}

bool MovieHostRequest::looksUp(const QUrl &url) const
{
    // DefaultProxy means that none was set on the manager, so the factory is asked for this
    // address.
    const QList<QNetworkProxy> proxies = m_network->proxy().type() != QNetworkProxy::DefaultProxy
        ? QList<QNetworkProxy>{m_network->proxy()}
        : QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url));
    const bool direct = proxies.isEmpty() || proxies.first().type() == QNetworkProxy::NoProxy;
    return direct && QHostAddress(url.host()).isNull() && !MovieHostGate::isLocalHost(QUrl(m_pageOrigin).host());
}

void MovieHostRequest::sendTo(const QHostAddress &address)
{
    if (m_ended)
        return;
    QNetworkRequest request(m_url);
    if (!address.isNull()) {
        QUrl checked = m_url;
        checked.setHost(address.toString());
        request.setUrl(checked);
        QByteArray host = m_url.host(QUrl::FullyEncoded).toLatin1();
        // With port 8080 written in the address, a host named media becomes media:8080; with none,
        // port() is -1 and the name stands alone.
        if (m_url.port() != -1)
            host += ':' + QByteArray::number(m_url.port());
        request.setRawHeader("Host", host);
        request.setPeerVerifyName(m_url.host(QUrl::FullyEncoded));
        // Over HTTP/2 the host is named by the address requested alone, whatever the Host header says.
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    }
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // These come after Host and would replace it, but the gate has dropped a header of that name.
    for (const QNetworkReply::RawHeaderPair &header : std::as_const(m_headers))
        request.setRawHeader(header.first, header.second);
    QNetworkReply *reply = m_method == "POST" ? m_network->post(request, m_body) : m_network->get(request);
    reply->setParent(this);
    reply->setReadBufferSize(m_readBufferSize);
    m_reply = reply;

    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        // Without a status there is no head yet; finished settles a request that never gets one.
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            takeHead();
    });
    connect(reply, &QNetworkReply::readyRead, this, [this] {
        if (m_answered)
            emit bodyArrived();
    });
    connect(reply, &QNetworkReply::finished, this, [this] {
        takeHead();
        if (m_answered)
            emit bodyArrived();
    });
}

void MovieHostRequest::takeHead()
{
    if (m_answered || m_ended || !m_reply)
        return;
    const int status = this->status();
    const bool pointsElsewhere = status >= 300 && status < 400 && m_reply->hasRawHeader("Location");
    // A 300 or 304 with a Location is not followed and fails below; a 304 without one is passed on
    // as an answer.
    if (pointsElsewhere && QList<int>{301, 302, 303, 305, 307, 308}.contains(status)) {
        follow(status);
        return;
    }
    // A redirect that is not followed shows the movie nothing of itself.
    if (status == 0 || pointsElsewhere) {
        fail();
        return;
    }
    m_answered = true;
    emit answered();
}

void MovieHostRequest::follow(int status)
{
    // A relative target is resolved against the address by its name, not the address connected to.
    const QUrl target = m_url.resolved(QUrl::fromEncoded(m_reply->rawHeader("Location")));
    QNetworkReply *redirect = m_reply;
    m_reply = nullptr;
    // abort emits finished, which must not reach takeHead; deletion waits because this runs inside
    // a signal of the reply.
    redirect->disconnect(this);
    redirect->abort();
    redirect->deleteLater();
    // Ten redirects are followed; the eleventh makes the count 11 and fails.
    if (++m_redirects > MostRedirects) {
        fail();
        return;
    }
    // As browsers do: only 307 and 308 send the same request again, the others ask with a GET.
    if (status != 307 && status != 308 && m_method != "GET") {
        m_method = "GET";
        m_body.clear();
        m_headers.removeIf([](const QNetworkReply::RawHeaderPair &header) { return header.first.compare("Content-Type", Qt::CaseInsensitive) == 0; });
    }
    go(target);
}

void MovieHostRequest::fail()
{
    if (m_ended)
        return;
    // Silences the reply before anyone hears of the failure, and sets m_ended, so that failed
    // comes at most once.
    abort();
    emit failed();
}

void MovieHostRequest::abort()
{
    m_ended = true;
    if (m_reply) {
        // Without this, the finished signal of the abort would still emit bodyArrived once the
        // head was answered.
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void MovieHostRequest::setReadBufferSize(qint64 size)
{
    m_readBufferSize = size;
    if (m_reply)
        m_reply->setReadBufferSize(size);
}

int MovieHostRequest::status() const
{
    // 0 stands for no status, which takeHead treats as a failure.
    return m_reply ? m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
}

QString MovieHostRequest::statusText() const
{
    return m_reply ? m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString() : QString();
}

QList<QNetworkReply::RawHeaderPair> MovieHostRequest::headers() const
{
    return m_reply ? m_reply->rawHeaderPairs() : QList<QNetworkReply::RawHeaderPair>();
}

QUrl MovieHostRequest::url() const
{
    return m_url;
}

bool MovieHostRequest::wasRedirected() const
{
    return m_redirects > 0;
}

QByteArray MovieHostRequest::read(qint64 most)
{
    // Empty until a head is accepted, so the body of a followed redirect is not handed out.
    return m_answered && m_reply ? m_reply->read(most) : QByteArray();
}

bool MovieHostRequest::isFinished() const
{
    return !m_reply || m_reply->isFinished();
}

bool MovieHostRequest::hasFailed() const
{
    return !m_reply || m_reply->error() != QNetworkReply::NoError;
}

} // namespace flash
