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
    if (!MovieHostGate::mayReach(url, m_pageOrigin)) {
        fail();
        return;
    }
    whenReachable(url, [this, url](bool reachable) {
        if (reachable)
            sendReachable(url);
        else
            fail();
    });
}

void MovieHostRequest::whenReachable(const QUrl &url, std::function<void(bool)> done)
{
    const QList<QNetworkProxy> proxies = m_network->proxy().type() != QNetworkProxy::DefaultProxy
        ? QList<QNetworkProxy>{m_network->proxy()}
        : QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url));
    const bool direct = proxies.isEmpty() || proxies.first().type() == QNetworkProxy::NoProxy;
    if (!direct || !QHostAddress(url.host()).isNull() || MovieHostGate::isLocalHost(QUrl(m_pageOrigin).host())) {
        done(true);
        return;
    }
    m_lookup(url.host(), this, [done](const QList<QHostAddress> &addresses) { done(!MovieHostGate::resolvesToLocalHost(addresses)); });
}

void MovieHostRequest::sendReachable(const QUrl &url)
{
    if (m_ended)
        return;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(MostRedirects);
    for (const QNetworkReply::RawHeaderPair &header : std::as_const(m_headers))
        request.setRawHeader(header.first, header.second);
    QNetworkReply *reply = m_method == "POST" ? m_network->post(request, m_body) : m_network->get(request);
    reply->setParent(this);
    reply->setReadBufferSize(m_readBufferSize);
    m_reply = reply;

    // A redirect is followed only where the movie may reach.
    connect(reply, &QNetworkReply::redirected, this, [this, reply](const QUrl &target) {
        if (!MovieHostGate::mayReach(target, m_pageOrigin)) {
            reply->abort();
            return;
        }
        whenReachable(target, [reply](bool reachable) {
            if (reachable)
                emit reply->redirectAllowed();
            else
                reply->abort();
        });
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()
            && reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isNull())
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
    // A redirect that was not followed (refused, or one too many) shows the movie nothing of itself.
    if (status == 0 || (status >= 300 && status < 400 && m_reply->hasRawHeader("Location"))) {
        fail();
        return;
    }
    m_answered = true;
    emit answered();
}

void MovieHostRequest::fail()
{
    if (m_ended)
        return;
    abort();
    emit failed();
}

void MovieHostRequest::abort()
{
    m_ended = true;
    if (m_reply) {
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
    return m_reply ? m_reply->url() : QUrl();
}

bool MovieHostRequest::wasRedirected() const
{
    return m_reply && m_reply->url() != m_reply->request().url();
}

QByteArray MovieHostRequest::read(qint64 most)
{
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
