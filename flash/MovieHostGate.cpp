#include "flash/MovieHostGate.h"

#include "flash/CallsSchemeJob.h"
#include "flash/WebOrigin.h"

#include <QBuffer>
#include <QHostAddress>
#include <QHostInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QWebEngineUrlRequestJob>

#include <algorithm>
#include <memory>

namespace flash {

namespace {
const QString FetchPath = QStringLiteral("/fetch");
const QString ReadPath = QStringLiteral("/read");
const QString CancelPath = QStringLiteral("/cancel");
constexpr int MostRedirects = 10;
constexpr qsizetype MostBodyBytes = 512 * 1024;

// What a page's scripts may not set on a request (the fetch standard's forbidden names), nor a movie.
bool isForbiddenHeader(const QByteArray &name)
{
    static const QList<QByteArray> forbidden{
        "accept-charset", "accept-encoding", "access-control-request-headers", "access-control-request-method",
        "connection", "content-length", "cookie", "cookie2", "date", "dnt", "expect", "host", "keep-alive", "origin",
        "referer", "te", "trailer", "transfer-encoding", "upgrade", "via", "authorization"};
    const QByteArray lower = name.toLower();
    return forbidden.contains(lower) || lower.startsWith("proxy-") || lower.startsWith("sec-") || lower.isEmpty()
        || lower.contains(':') || lower.contains('\n') || lower.contains('\r');
}

// The proxy the browsers were told to use (the engine's --proxy-server), or the system's.
void useTheBrowsersProxy(QNetworkAccessManager *network)
{
    static const QRegularExpression flag(QStringLiteral("--proxy-server=(\\S+)"));
    const QRegularExpressionMatch given = flag.match(QString::fromLocal8Bit(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS")));
    const QUrl proxy(given.captured(1).contains(QLatin1String("://")) ? given.captured(1)
                                                                       : QStringLiteral("http://") + given.captured(1));
    if (given.hasMatch() && proxy.isValid() && proxy.port() > 0) {
        network->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, proxy.host(), quint16(proxy.port())));
        return;
    }
    QNetworkProxyFactory::setUseSystemConfiguration(true);
}
} // namespace

MovieHostGate &MovieHostGate::instance()
{
    static MovieHostGate gate;
    return gate;
}

MovieHostGate::MovieHostGate()
    : m_network(new QNetworkAccessManager(this))
{
    useTheBrowsersProxy(m_network);
    m_network->setCookieJar(nullptr);
    m_network->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
}

bool MovieHostGate::isGateRequest(const QUrl &url)
{
    const QString path = url.path();
    return path == FetchPath || path == ReadPath || path == CancelPath;
}

bool MovieHostGate::isLocalHost(const QString &hostName)
{
    QString host = hostName.toLower();
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    if (host == QLatin1String("localhost") || host.endsWith(QLatin1String(".localhost")))
        return true;
    QHostAddress address;
    if (!address.setAddress(host))
        return false;
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    if (address.protocol() == QAbstractSocket::IPv4Protocol || mapped) {
        const int a = int(v4 >> 24), b = int((v4 >> 16) & 255);
        return a == 0 || a == 10 || a == 127 || (a == 169 && b == 254) || (a == 172 && b >= 16 && b <= 31)
            || (a == 192 && b == 168) || (a == 100 && b >= 64 && b <= 127);
    }
    return address.isLoopback() || address.isLinkLocal() || address.isSiteLocal() || address.isUniqueLocalUnicast()
        || address == QHostAddress(QHostAddress::AnyIPv6);
}

bool MovieHostGate::mayReach(const QUrl &url, const QString &pageOrigin)
{
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) || url.host().isEmpty())
        return false;
    return isLocalHost(QUrl(pageOrigin).host()) || !isLocalHost(url.host());
}

void MovieHostGate::answer(QWebEngineUrlRequestJob *job, const QString &token, const QString &pageOrigin)
{
    const QString path = job->requestUrl().path();
    const int id = CallsSchemeJob::field(job, QStringLiteral("id")).toInt();
    if (path == FetchPath) {
        start(job, token, pageOrigin);
    } else if (path == ReadPath) {
        read(job, token, id);
    } else {
        if (m_requests.value(id).token == token)
            cancel(id);
        CallsSchemeJob::replyJson(job, QJsonObject());
    }
}

void MovieHostGate::start(QWebEngineUrlRequestJob *job, const QString &token, const QString &pageOrigin)
{
    const QUrl url(CallsSchemeJob::field(job, QStringLiteral("url")), QUrl::StrictMode);
    const QByteArray method = CallsSchemeJob::field(job, QStringLiteral("method")).toLatin1().toUpper();
    const QByteArray body = QByteArray::fromBase64(CallsSchemeJob::field(job, QStringLiteral("body")).toLatin1());
    m_lookingUp.erase(std::remove_if(m_lookingUp.begin(), m_lookingUp.end(), [](const auto &entry) { return !entry.second; }),
                      m_lookingUp.end());
    int open = int(std::count_if(m_lookingUp.cbegin(), m_lookingUp.cend(), [&](const auto &entry) { return entry.first == token; }));
    for (const Request &request : std::as_const(m_requests))
        open += request.token == token ? 1 : 0;
    if (!mayReach(url, pageOrigin) || (method != "GET" && method != "POST") || open >= MostRequestsPerLine || body.size() > MostBodyBytes) {
        CallsSchemeJob::replyFailed(job);
        return;
    }
    QPointer<QWebEngineUrlRequestJob> waiting(job);
    const QJsonArray headers = QJsonDocument::fromJson(CallsSchemeJob::field(job, QStringLiteral("headers")).toUtf8()).array();
    m_lookingUp.emplace_back(token, waiting);
    whenReachable(url, pageOrigin, job, [this, waiting, token, pageOrigin, url, method, body, headers](bool reachable) {
        m_lookingUp.erase(std::remove_if(m_lookingUp.begin(), m_lookingUp.end(), [&](const auto &entry) { return entry.second == waiting; }),
                          m_lookingUp.end());
        if (!waiting)
            return;
        if (reachable)
            send(waiting, token, pageOrigin, url, method, body, headers);
        else
            CallsSchemeJob::replyFailed(waiting);
    });
}

void MovieHostGate::whenReachable(const QUrl &url, const QString &pageOrigin, QObject *context, std::function<void(bool)> done)
{
    const QList<QNetworkProxy> proxies = m_network->proxy().type() != QNetworkProxy::DefaultProxy
        ? QList<QNetworkProxy>{m_network->proxy()}
        : QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url));
    const bool direct = proxies.isEmpty() || proxies.first().type() == QNetworkProxy::NoProxy;
    if (!direct || !QHostAddress(url.host()).isNull() || isLocalHost(QUrl(pageOrigin).host())) {
        done(true);
        return;
    }
    QHostInfo::lookupHost(url.host(), context, [done](const QHostInfo &info) { done(!resolvesToLocalHost(info.addresses())); });
}

bool MovieHostGate::resolvesToLocalHost(const QList<QHostAddress> &addresses)
{
    return std::any_of(addresses.cbegin(), addresses.cend(), [](const QHostAddress &address) { return isLocalHost(address.toString()); });
}

void MovieHostGate::send(QWebEngineUrlRequestJob *job, const QString &token, const QString &pageOrigin, const QUrl &url,
                         const QByteArray &method, const QByteArray &body, const QJsonArray &headers)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setMaximumRedirectsAllowed(MostRedirects);
    for (const QJsonValue &header : headers) {
        const QByteArray name = header.toArray().at(0).toString().toLatin1();
        const QByteArray value = header.toArray().at(1).toString().toLatin1();
        if (!isForbiddenHeader(name) && !value.contains('\n') && !value.contains('\r'))
            request.setRawHeader(name, value);
    }
    QNetworkReply *reply = method == "POST" ? m_network->post(request, body) : m_network->get(request);
    reply->setReadBufferSize(ReadAhead);
    const int id = ++m_lastId;
    m_requests.insert(id, Request{token, reply, nullptr});

    // A redirect is followed only where the movie may reach.
    connect(reply, &QNetworkReply::redirected, reply, [this, reply, pageOrigin](const QUrl &target) {
        if (!mayReach(target, pageOrigin)) {
            reply->abort();
            return;
        }
        whenReachable(target, pageOrigin, reply, [reply](bool reachable) {
            if (reachable)
                emit reply->redirectAllowed();
            else
                reply->abort();
        });
    });
    QPointer<QWebEngineUrlRequestJob> waiting(job);
    auto answered = std::make_shared<bool>(false);
    // The stand-in that gives up before the head comes wants nothing more of the request.
    connect(job, &QObject::destroyed, this, [this, id, answered] {
        if (!*answered)
            cancel(id);
    });
    auto answerHead = [this, id, reply, waiting, answered] {
        if (*answered || !waiting)
            return;
        *answered = true;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A redirect that was not followed (refused, or one too many) shows the movie nothing of itself.
        if (status == 0 || (status >= 300 && status < 400 && reply->hasRawHeader("Location"))) {
            cancel(id);
            CallsSchemeJob::replyFailed(waiting);
            return;
        }
        QJsonArray headerList;
        for (const QNetworkReply::RawHeaderPair &header : reply->rawHeaderPairs())
            headerList.append(QJsonArray{QString::fromLatin1(header.first), QString::fromLatin1(header.second)});
        CallsSchemeJob::replyJson(waiting, QJsonObject{
                               {QStringLiteral("id"), id},
                               {QStringLiteral("head"),
                                QJsonObject{{QStringLiteral("status"), status},
                                            {QStringLiteral("statusText"),
                                             reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()},
                                            {QStringLiteral("headers"), headerList},
                                            {QStringLiteral("url"), reply->url().toString(QUrl::FullyEncoded)},
                                            {QStringLiteral("redirected"), reply->url() != reply->request().url()}}},
                           });
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, [reply, answerHead] {
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()
            && reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isNull())
            answerHead();
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, id] { answerRead(id); });
    connect(reply, &QNetworkReply::finished, this, [this, id, answerHead] {
        answerHead();
        answerRead(id);
    });
}

void MovieHostGate::read(QWebEngineUrlRequestJob *job, const QString &token, int id)
{
    const auto request = m_requests.find(id);
    if (request == m_requests.end() || request->token != token || request->waitingRead) {
        CallsSchemeJob::replyFailed(job);
        return;
    }
    request->waitingRead = job;
    answerRead(id);
}

void MovieHostGate::answerRead(int id)
{
    const auto request = m_requests.find(id);
    if (request == m_requests.end() || !request->waitingRead)
        return;
    QNetworkReply *reply = request->reply;
    if (!reply) {
        QWebEngineUrlRequestJob *job = request->waitingRead;
        m_requests.erase(request);
        CallsSchemeJob::replyFailed(job);
        return;
    }
    const QByteArray chunk = reply->read(ChunkSize);
    if (chunk.isEmpty() && !reply->isFinished())
        return;
    QWebEngineUrlRequestJob *job = request->waitingRead;
    request->waitingRead = nullptr;
    if (!chunk.isEmpty()) {
        auto *body = new QBuffer(job);
        body->setData(chunk);
        job->reply(QByteArrayLiteral("application/octet-stream"), body);
        return;
    }
    const bool failed = reply->error() != QNetworkReply::NoError;
    cancel(id);
    if (failed)
        CallsSchemeJob::replyFailed(job);
    else
        CallsSchemeJob::replyJson(job, QJsonObject{{QStringLiteral("done"), true}});
}

void MovieHostGate::cancel(int id)
{
    const Request request = m_requests.take(id);
    if (request.waitingRead)
        CallsSchemeJob::replyFailed(request.waitingRead);
    if (request.reply) {
        request.reply->disconnect(this);
        request.reply->abort();
        request.reply->deleteLater();
    }
}

void MovieHostGate::endRequestsOf(const QString &token)
{
    QList<int> ended;
    for (auto request = m_requests.cbegin(); request != m_requests.cend(); ++request) {
        if (request->token == token)
            ended.append(request.key());
    }
    for (int id : ended)
        cancel(id);
}

} // namespace flash
