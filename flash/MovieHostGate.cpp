/*
 * Keeps one table of open requests, keyed by ascending ids, that pairs the scheme jobs waiting for
 * something with the MovieHostRequest that brings it. start enters a request, and its head answers
 * the fetch; after that each read takes one chunk, until an empty one at the end removes the
 * entry. Signals carry only the id, and each handler looks it up anew, because the entry may have
 * been cancelled in between.
 */
#include "flash/MovieHostGate.h"

#include "flash/CallsSchemeJob.h"
#include "flash/MovieHostRequest.h"
#include "flash/WebOrigin.h"

#include <QBuffer>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QWebEngineUrlRequestJob>

#include <algorithm>

namespace flash {

namespace {
const QString FetchPath = QStringLiteral("/fetch");
const QString ReadPath = QStringLiteral("/read");
const QString CancelPath = QStringLiteral("/cancel");
constexpr qsizetype MostBodyBytes = 512 * 1024;

// What a page's scripts may not set on a request (the fetch standard's forbidden names), nor a movie.
bool isForbiddenHeader(const QByteArray &name)
{
    static const QList<QByteArray> forbidden{
        "accept-charset", "accept-encoding", "access-control-request-headers", "access-control-request-method",
        "connection", "content-length", "cookie", "cookie2", "date", "dnt", "expect", "host", "keep-alive", "origin",
        "referer", "te", "trailer", "transfer-encoding", "upgrade", "via", "authorization"};
    const QByteArray lower = name.toLower();
    // A colon or line break in a name would end it early or begin another header; start leaves out
    // such a header and sends the rest.
    return forbidden.contains(lower) || lower.startsWith("proxy-") || lower.startsWith("sec-") || lower.isEmpty()
        || lower.contains(':') || lower.contains('\n') || lower.contains('\r');
}

// The proxy the browsers were told to use (the engine's --proxy-server), or the system's.
void useTheBrowsersProxy(QNetworkAccessManager *network)
{
    static const QRegularExpression flag(QStringLiteral("--proxy-server=(\\S+)"));
    const QRegularExpressionMatch given = flag.match(QString::fromLocal8Bit(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS")));
    // Without a scheme, proxy:8080 would be read as having the scheme proxy, so an http one is put
    // before it.
    const QUrl proxy(given.captured(1).contains(QLatin1String("://")) ? given.captured(1)
                                                                       : QStringLiteral("http://") + given.captured(1));
    if (given.hasMatch() && proxy.isValid() && proxy.port() > 0) {
        network->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, proxy.host(), quint16(proxy.port())));
        return;
    }
    // Holds for the whole application and leaves the manager's own proxy at DefaultProxy, by which
    // looksUp knows to ask the factory.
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
}

// Matches exact paths; answer relies on this, as it takes whatever is neither a fetch nor a read
// for a cancel.
bool MovieHostGate::isGateRequest(const QUrl &url)
{
    const QString path = url.path();
    return path == FetchPath || path == ReadPath || path == CancelPath;
}

// Judges the text alone and looks nothing up: other names than localhost and those beneath it are
// left to resolvesToLocalHost.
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
    // mapped is also set for an IPv6 address that wraps an IPv4 one, which is then held to the
    // IPv4 ranges.
    const quint32 v4 = address.toIPv4Address(&mapped);
    if (address.protocol() == QAbstractSocket::IPv4Protocol || mapped) {
        // An address beginning 172.20 gives a = 172 and b = 20, within 16 to 31, and is local; one
        // beginning 172.32 is not.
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
    // A page that is itself local may reach any host; an empty origin does not count as local.
    return isLocalHost(QUrl(pageOrigin).host()) || !isLocalHost(url.host());
}

bool MovieHostGate::resolvesToLocalHost(const QList<QHostAddress> &addresses)
{
    return std::any_of(addresses.cbegin(), addresses.cend(), [](const QHostAddress &address) { return isLocalHost(address.toString()); });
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
        // An unknown id gives an empty entry whose token does not match; a request of another line
        // is left alone.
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
    const auto open = std::count_if(m_requests.cbegin(), m_requests.cend(), [&](const Request &request) { return request.token == token; });
    // Refused before it gets an id. The count includes answers not yet read to their end, so with
    // 16 open one must end first.
    if (!mayReach(url, pageOrigin) || (method != "GET" && method != "POST") || open >= MostRequestsPerLine || body.size() > MostBodyBytes) {
        CallsSchemeJob::replyFailed(job);
        return;
    }
    QList<QNetworkReply::RawHeaderPair> headers;
    for (const QJsonValue &header : QJsonDocument::fromJson(CallsSchemeJob::field(job, QStringLiteral("headers")).toUtf8()).array()) {
        const QByteArray name = header.toArray().at(0).toString().toLatin1();
        const QByteArray value = header.toArray().at(1).toString().toLatin1();
        if (!isForbiddenHeader(name) && !value.contains('\n') && !value.contains('\r'))
            headers.append({name, value});
    }

    auto *request = new MovieHostRequest(m_network, pageOrigin, MovieHostRequest::lookUpWithTheSystem, this);
    // Set before send, so that it applies to the reply of each redirect as well. It holds four
    // chunks of 256 KiB; once full, Qt takes no more until a read makes room.
    request->setReadBufferSize(ReadAhead);
    const int id = ++m_lastId;
    // Entered before send, which can fail at once: cancel must then find the entry to answer the
    // job.
    m_requests.insert(id, Request{token, request, job, nullptr});
    // The stand-in that gives up before the head comes wants nothing more of the request.
    connect(job, &QObject::destroyed, request, [this, id] {
        // An answered job is destroyed too, while its body is still to be read, so just an
        // unanswered request ends with it.
        if (!m_requests.value(id).answered)
            cancel(id);
    });
    connect(request, &MovieHostRequest::answered, this, [this, id] { answerHead(id); });
    connect(request, &MovieHostRequest::failed, this, [this, id] { cancel(id); });
    connect(request, &MovieHostRequest::bodyArrived, this, [this, id] { answerRead(id); });
    request->send(url, method, body, headers);
}

void MovieHostGate::answerHead(int id)
{
    const auto request = m_requests.find(id);
    if (request == m_requests.end() || !request->request)
        return;
    request->answered = true;
    QWebEngineUrlRequestJob *job = request->waitingHead;
    request->waitingHead = nullptr;
    if (!job)
        return;
    const MovieHostRequest *answer = request->request;
    QJsonArray headerList;
    for (const QNetworkReply::RawHeaderPair &header : answer->headers())
        headerList.append(QJsonArray{QString::fromLatin1(header.first), QString::fromLatin1(header.second)});
    CallsSchemeJob::replyJson(job, QJsonObject{
                                       {QStringLiteral("id"), id},
                                       {QStringLiteral("head"),
                                        QJsonObject{{QStringLiteral("status"), answer->status()},
                                                    {QStringLiteral("statusText"), answer->statusText()},
                                                    {QStringLiteral("headers"), headerList},
                                                    {QStringLiteral("url"), answer->url().toString(QUrl::FullyEncoded)},
                                                    {QStringLiteral("redirected"), answer->wasRedirected()}}},
                                   });
}

void MovieHostGate::read(QWebEngineUrlRequestJob *job, const QString &token, int id)
{
    const auto request = m_requests.find(id);
    // One read waits at a time; a second is refused and does not replace the first.
    if (request == m_requests.end() || request->token != token || !request->answered || request->waitingRead) {
        CallsSchemeJob::replyFailed(job);
        return;
    }
    request->waitingRead = job;
    // Bytes already buffered answer the job at once; otherwise it waits for bodyArrived to call
    // answerRead.
    answerRead(id);
}

void MovieHostGate::answerRead(int id)
{
    const auto request = m_requests.find(id);
    if (request == m_requests.end() || !request->waitingRead)
        return;
    MovieHostRequest *answer = request->request;
    if (!answer) {
        QWebEngineUrlRequestJob *job = request->waitingRead;
        m_requests.erase(request);
        CallsSchemeJob::replyFailed(job);
        return;
    }
    // A buffered body of 600 KiB goes out as 256, 256 and 88 KiB, and the read after that finds it
    // empty. Empty but unfinished, the job stays parked.
    const QByteArray chunk = answer->read(ChunkSize);
    if (chunk.isEmpty() && !answer->isFinished())
        return;
    QWebEngineUrlRequestJob *job = request->waitingRead;
    // Cleared first, or cancel below would answer this job as failed.
    request->waitingRead = nullptr;
    if (!chunk.isEmpty()) {
        auto *body = new QBuffer(job);
        body->setData(chunk);
        job->reply(QByteArrayLiteral("application/octet-stream"), body);
        return;
    }
    // Asked before cancel, which aborts the request. Chunks that came before a failure have gone
    // out by now.
    const bool failed = answer->hasFailed();
    cancel(id);
    if (failed)
        CallsSchemeJob::replyFailed(job);
    else
        CallsSchemeJob::replyJson(job, QJsonObject{{QStringLiteral("done"), true}});
}

void MovieHostGate::cancel(int id)
{
    // Taken out first, so that nothing below finds the entry again; for an unknown id this is an
    // empty one, and nothing happens.
    const Request request = m_requests.take(id);
    if (request.waitingHead)
        CallsSchemeJob::replyFailed(request.waitingHead);
    if (request.waitingRead)
        CallsSchemeJob::replyFailed(request.waitingRead);
    if (request.request) {
        request.request->disconnect(this);
        request.request->abort();
        // Deleted later, because cancel may be running inside one of the request's own signals.
        request.request->deleteLater();
    }
}

void MovieHostGate::endRequestsOf(const QString &token)
{
    // Gathered first, because cancel takes entries out of the table and would upset the loop over
    // it.
    QList<int> ended;
    for (auto request = m_requests.cbegin(); request != m_requests.cend(); ++request) {
        if (request->token == token)
            ended.append(request.key());
    }
    for (int id : ended)
        cancel(id);
}

} // namespace flash
