#include "flash/MovieHostGate.h"
#include "flash/MovieHostRequest.h"

#include "tests/support/QStringPrinter.h"
#include "tests/support/RecordingHttpServer.h"
#include "tests/support/Waiting.h"

#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslKey>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using flash::MovieHostRequest;
using Received = RecordingHttpServer::Received;
using Answer = RecordingHttpServer::Answer;

// A certificate for secure.example alone, and its key: made for these tests, valid from 2000 to 2999.
const char SecureCertificate[] = R"(-----BEGIN CERTIFICATE-----
MIIBZDCCAQqgAwIBAgIUTkQ5kFCHeJWDUvRijXi9QH+Z5NgwCgYIKoZIzj0EAwIw
GTEXMBUGA1UEAwwOc2VjdXJlLmV4YW1wbGUwIBcNMDAwMTAxMDAwMDAwWhgPMjk5
OTEyMzEwMDAwMDBaMBkxFzAVBgNVBAMMDnNlY3VyZS5leGFtcGxlMFkwEwYHKoZI
zj0CAQYIKoZIzj0DAQcDQgAEY6TkzOOl1MhLaAy5LJxL7GIj3Vcjrk+MrRb2uzuN
j0Y57b4ttxU+2kjeA8px+WiGVWIuWysXTtYdtpFaSdGmLqMuMCwwGQYDVR0RBBIw
EIIOc2VjdXJlLmV4YW1wbGUwDwYDVR0TAQH/BAUwAwEB/zAKBggqhkjOPQQDAgNI
ADBFAiEAjqIKhuP43xSFji5xmStozA5UuLBcnZpbVCBM3DRlMioCID1qbAatSRgj
dtIB1PlgsGFdDD930J36PhNnvZTFTBs/
-----END CERTIFICATE-----
)";
const char SecureKey[] = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQg4PcsoUrxI2NlIlS9
Hb5kPcTcqvb5KC934ck/W2sGlOahRANCAARjpOTM46XUyEtoDLksnEvsYiPdVyOu
T4ytFva7O42PRjntvi23FT7aSN4DynH5aIZVYi5bKxdO1h22kVpJ0aYu
-----END PRIVATE KEY-----
)";

QSslCertificate secureCertificate()
{
    return QSslCertificate(QByteArray(SecureCertificate));
}

QSslConfiguration secureServerTls()
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(secureCertificate());
    tls.setPrivateKey(QSslKey(QByteArray(SecureKey), QSsl::Ec));
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    return tls;
}

// The tests' own internet: a request to an address the tests' name lookup gives is carried to the
// server on this computer that stands for that host, as the internet would carry it there. A request
// that leaves still naming its host, or at an address of nobody's, is carried to the server of what
// was asked by name, so that no name of the tests ever reaches a resolver; only a name let through
// (one that /etc/hosts gives this computer) is left to the system to resolve.
class CarryingNetwork : public QNetworkAccessManager
{
public:
    explicit CarryingNetwork(const RecordingHttpServer &askedByName)
        : m_askedByName(askedByName)
    {
        setProxy(QNetworkProxy::NoProxy);
    }
    void carry(const QHostAddress &address, const RecordingHttpServer &server) { m_routes.insert(address, &server); }
    void letThrough(const QString &name) { m_letThrough.append(name); }

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &asked, QIODevice *body) override
    {
        QNetworkRequest request(asked);
        QUrl url = asked.url();
        if (!m_letThrough.contains(url.host())) {
            const RecordingHttpServer *server = m_routes.value(QHostAddress(url.host()), &m_askedByName);
            if (!request.hasRawHeader("Host"))
                request.setRawHeader("Host", url.authority(QUrl::FullyEncoded | QUrl::RemoveUserInfo).toLatin1());
            url.setHost(QStringLiteral("127.0.0.1"));
            url.setPort(server->port());
            request.setUrl(url);
        }
        QSslConfiguration tls = request.sslConfiguration();
        tls.setCaCertificates({secureCertificate()});
        request.setSslConfiguration(tls);
        return QNetworkAccessManager::createRequest(operation, request, body);
    }

private:
    const RecordingHttpServer &m_askedByName;
    QHash<QHostAddress, const RecordingHttpServer *> m_routes;
    QStringList m_letThrough;
};

// A name that /etc/hosts gives a loopback address of this computer, other than those refused by name
// (localhost): the system resolves it without asking any server. Empty when there is none.
QString loopbackNameInHosts()
{
    QFile hosts(QStringLiteral("/etc/hosts"));
    if (!hosts.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QString ipv6Name;
    while (!hosts.atEnd()) {
        const QString line = QString::fromLatin1(hosts.readLine()).section(QLatin1Char('#'), 0, 0);
        const QStringList fields = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        const QHostAddress address(fields.value(0));
        if (!address.isLoopback())
            continue;
        for (const QString &name : fields.mid(1)) {
            if (flash::MovieHostGate::isLocalHost(name))
                continue;
            if (address.protocol() == QAbstractSocket::IPv4Protocol)
                return name;
            if (ipv6Name.isEmpty())
                ipv6Name = name;
        }
    }
    return ipv6Name;
}

const QString PageOrigin = QStringLiteral("http://page.example");
const QHostAddress MoviesAddress(QStringLiteral("192.0.2.10"));
const QHostAddress CdnAddress(QStringLiteral("192.0.2.20"));
const QHostAddress SecureAddress(QStringLiteral("192.0.2.30"));
const QHostAddress InsideAddress(QStringLiteral("10.0.0.7"));

// A movie's request to other hosts, made over the tests' own internet: the hosts' names are looked up
// by the tests, which answer with addresses on the web (documentation addresses) and on a private
// network, each carried to a server of its own on this computer.
class MovieHostRequestTest : public ::testing::Test
{
public:
    MovieHostRequestTest()
    {
        movies.setName("movies");
        cdn.setName("cdn");
        secure.setName("secure");
        inside.setName("inside");
        askedByName.setName("a host asked by name");
        network.carry(MoviesAddress, movies);
        network.carry(CdnAddress, cdn);
        network.carry(SecureAddress, secure);
        network.carry(InsideAddress, inside);
        addresses = {{QStringLiteral("movies.example"), {MoviesAddress}},
                     {QStringLiteral("cdn.example"), {CdnAddress}},
                     {QStringLiteral("secure.example"), {SecureAddress}},
                     {QStringLiteral("inside.example"), {InsideAddress}}};
    }

    struct Outcome
    {
        bool answered = false;
        int status = 0;
        QString url;
        bool redirected = false;
        QByteArray body;
    };
    // Sends the request as the gate does, and waits for its answer and the whole body.
    Outcome fetch(QNetworkAccessManager &through, const QString &url, const QByteArray &method = "GET",
                  const QByteArray &body = {}, const QList<QNetworkReply::RawHeaderPair> &headers = {})
    {
        MovieHostRequest request(&through, PageOrigin, [this](const QString &host, QObject *context, MovieHostRequest::Found found) {
            lookedUp.append(host);
            QTimer::singleShot(0, context, [found, answer = addresses.value(host)] { found(answer); });
        });
        Outcome outcome;
        bool ended = false;
        QObject::connect(&request, &MovieHostRequest::answered, [&] { outcome.answered = ended = true; });
        QObject::connect(&request, &MovieHostRequest::failed, [&] { ended = true; });
        request.send(QUrl(url), method, body, headers);
        EXPECT_TRUE(waitUntil([&] { return ended; }, HungTestMilliseconds));
        if (!outcome.answered)
            return outcome;
        outcome.status = request.status();
        outcome.url = request.url().toString(QUrl::FullyEncoded);
        outcome.redirected = request.wasRedirected();
        EXPECT_TRUE(waitUntil([&] {
            outcome.body += request.read(1024 * 1024);
            return request.isFinished();
        }, HungTestMilliseconds));
        outcome.body += request.read(1024 * 1024);
        return outcome;
    }

    RecordingHttpServer movies{QHostAddress::LocalHost};
    RecordingHttpServer cdn{QHostAddress::LocalHost};
    RecordingHttpServer secure{QHostAddress::LocalHost, secureServerTls()};
    RecordingHttpServer inside{QHostAddress::LocalHost};
    RecordingHttpServer askedByName{QHostAddress::LocalHost};
    CarryingNetwork network{askedByName};
    // What the tests' name lookup answers, and the names it was asked.
    QHash<QString, QList<QHostAddress>> addresses;
    QStringList lookedUp;
};

// The address a request connects to is the one its host's name was checked at, asked or redirected
// to: a name whose answer changes between the check and the connection reaches no other. Here the
// system resolves the name to this computer and the check was told an address on the web.
TEST_F(MovieHostRequestTest, ConnectsToTheAddressItsNameWasCheckedAt)
{
    const QString name = loopbackNameInHosts();
    if (name.isEmpty())
        GTEST_SKIP() << "/etc/hosts gives this computer no name but localhost";
    RecordingHttpServer thisComputer(QHostAddress::Any);
    network.letThrough(name);
    addresses.insert(name, {CdnAddress});
    const QString rebound = QStringLiteral("http://%1:%2/data.txt").arg(name).arg(thisComputer.port());
    movies.answerWith([&](const Received &) { return Answer{302, rebound.toLatin1(), {}}; });

    for (const QString &asked : {rebound, QStringLiteral("http://movies.example/redirecting")}) {
        SCOPED_TRACE(asked.toStdString());
        const qsizetype reachedBefore = cdn.received().size();
        const Outcome outcome = fetch(network, asked);
        EXPECT_TRUE(thisComputer.received().isEmpty()) << "the request reached this computer";
        ASSERT_EQ(cdn.received().size(), reachedBefore + 1);
        EXPECT_EQ(cdn.received().last().host, QStringLiteral("%1:%2").arg(name).arg(thisComputer.port()).toLatin1());
        EXPECT_TRUE(outcome.answered);
        EXPECT_EQ(outcome.body, "from cdn");
        EXPECT_EQ(outcome.url, rebound);
    }
}

struct RefusedNameCase
{
    const char *name;
    QList<QHostAddress> addresses;
};

void PrintTo(const RefusedNameCase &refused, std::ostream *out)
{
    *out << refused.name;
}

class RefusedNameTest : public MovieHostRequestTest, public ::testing::WithParamInterface<RefusedNameCase>
{
};

// A name is refused before anything connects when any of its addresses is on a private network, or
// when it has none.
TEST_P(RefusedNameTest, ReachesNothing)
{
    addresses.insert(QStringLiteral("asked.example"), GetParam().addresses);
    EXPECT_FALSE(fetch(network, QStringLiteral("http://asked.example/data.txt")).answered);
    EXPECT_EQ(lookedUp, QStringList{QStringLiteral("asked.example")});
    for (const RecordingHttpServer *server : {&movies, &cdn, &inside, &askedByName})
        EXPECT_TRUE(server->received().isEmpty());
}

const RefusedNameCase refusedNames[] = {
    {"OfAPrivateNetwork", {InsideAddress}},
    {"WithAPrivateAddressAmongOthers", {CdnAddress, InsideAddress}},
    {"WithoutAddresses", {}},
};

INSTANTIATE_TEST_SUITE_P(Names, RefusedNameTest, ::testing::ValuesIn(refusedNames),
                         [](const auto &info) { return std::string(info.param.name); });

struct RedirectCase
{
    const char *name;
    const char *location;
    // The server that answers in the end (nullptr: the redirect is refused), the address it is told it
    // answered for and the host it was asked for.
    const RecordingHttpServer MovieHostRequestTest::*answeredBy;
    const char *url;
    const char *host;
};

void PrintTo(const RedirectCase &redirect, std::ostream *out)
{
    *out << redirect.name;
}

class RedirectTest : public MovieHostRequestTest, public ::testing::WithParamInterface<RedirectCase>
{
};

// A redirect is followed only where the movie may reach, checked and connected to as the request was,
// and the movie is told the address by its name.
TEST_P(RedirectTest, IsFollowedOnlyWhereTheMovieMayReach)
{
    const RedirectCase &redirect = GetParam();
    movies.answerWith([&](const Received &received) {
        return received.target == "/start" ? Answer{302, redirect.location, {}} : Answer{200, {}, "from movies"};
    });
    const Outcome outcome = fetch(network, QStringLiteral("http://movies.example/start"));
    EXPECT_TRUE(inside.received().isEmpty());
    EXPECT_TRUE(askedByName.received().isEmpty());
    if (!redirect.answeredBy) {
        EXPECT_FALSE(outcome.answered);
        return;
    }
    const RecordingHttpServer &answering = this->*redirect.answeredBy;
    ASSERT_FALSE(answering.received().isEmpty());
    EXPECT_EQ(answering.received().last().host, redirect.host);
    EXPECT_TRUE(outcome.answered);
    EXPECT_EQ(outcome.url, QLatin1String(redirect.url));
    EXPECT_TRUE(outcome.redirected);
}

const RedirectCase redirects[] = {
    {"ToAnotherHost", "http://cdn.example/data.txt", &MovieHostRequestTest::cdn, "http://cdn.example/data.txt", "cdn.example"},
    {"ToAnotherPort", "http://cdn.example:8080/data.txt", &MovieHostRequestTest::cdn, "http://cdn.example:8080/data.txt",
     "cdn.example:8080"},
    {"WithinTheHost", "/moved.txt", &MovieHostRequestTest::movies, "http://movies.example/moved.txt", "movies.example"},
    {"ToANameOfAPrivateNetwork", "http://inside.example/", nullptr, nullptr, nullptr},
    {"ToAPrivateAddress", "http://10.0.0.7/", nullptr, nullptr, nullptr},
    {"ToAnotherScheme", "ftp://cdn.example/data.txt", nullptr, nullptr, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Targets, RedirectTest, ::testing::ValuesIn(redirects),
                         [](const auto &info) { return std::string(info.param.name); });

// A request follows at most MostRedirects redirects, and is refused at the next.
TEST_F(MovieHostRequestTest, FollowsABoundedNumberOfRedirects)
{
    for (const int redirects : {MovieHostRequest::MostRedirects, MovieHostRequest::MostRedirects + 1}) {
        SCOPED_TRACE(redirects);
        movies.answerWith([redirects](const Received &received) {
            const int hop = received.target.mid(qstrlen("/hop/")).toInt();
            return hop < redirects ? Answer{302, "/hop/" + QByteArray::number(hop + 1), {}} : Answer{200, {}, "arrived"};
        });
        const Outcome outcome = fetch(network, QStringLiteral("http://movies.example/hop/0"));
        EXPECT_EQ(outcome.answered, redirects <= MovieHostRequest::MostRedirects);
    }
}

// A POST redirected with 307 or 308 is sent again with its body; with another redirect it becomes a
// GET without one.
TEST_F(MovieHostRequestTest, RedirectedPostKeepsItsBodyOnlyWhereTheRedirectSaysSo)
{
    const struct
    {
        int status;
        const char *method;
        bool bodyKept;
    } cases[] = {{301, "GET", false}, {302, "GET", false}, {303, "GET", false}, {307, "POST", true}, {308, "POST", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        movies.answerWith([&](const Received &) { return Answer{c.status, "http://cdn.example/form", {}}; });
        const qsizetype sentBefore = cdn.received().size();
        fetch(network, QStringLiteral("http://movies.example/form"), "POST", "score=7",
              {{"Content-Type", "application/x-www-form-urlencoded"}});
        ASSERT_EQ(cdn.received().size(), sentBefore + 1);
        const Received &sent = cdn.received().last();
        EXPECT_EQ(sent.method, c.method);
        EXPECT_EQ(sent.body, c.bodyKept ? QByteArray("score=7") : QByteArray());
        EXPECT_EQ(sent.contentType, c.bodyKept ? QByteArray("application/x-www-form-urlencoded") : QByteArray());
    }
}

// Over https, the certificate is checked for the host's name, not for the address connected to.
TEST_F(MovieHostRequestTest, HttpsCertificateIsCheckedForTheName)
{
    addresses.insert(QStringLiteral("impostor.example"), {SecureAddress});
    const Outcome outcome = fetch(network, QStringLiteral("https://secure.example/data.txt"));
    EXPECT_TRUE(outcome.answered);
    EXPECT_EQ(outcome.body, "from secure");
    ASSERT_EQ(secure.received().size(), 1);
    EXPECT_EQ(secure.received().first().host, "secure.example");

    EXPECT_FALSE(fetch(network, QStringLiteral("https://impostor.example/data.txt")).answered);
    EXPECT_EQ(secure.received().size(), 1);
}

// Through a proxy, the proxy resolves the name, of the request and of a redirect: nothing is looked up
// here, and the proxy is asked for the address by its name.
TEST_F(MovieHostRequestTest, ThroughAProxyTheProxyResolvesTheNames)
{
    RecordingHttpServer proxy(QHostAddress::LocalHost);
    proxy.answerWith([](const Received &received) {
        return received.target.endsWith("/start") ? Answer{302, "http://cdn.example/data.txt", {}} : Answer{200, {}, "from the proxy"};
    });
    QNetworkAccessManager proxied;
    proxied.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.port()));
    const Outcome outcome = fetch(proxied, QStringLiteral("http://movies.example/start"));
    EXPECT_TRUE(lookedUp.isEmpty());
    ASSERT_EQ(proxy.received().size(), 2);
    EXPECT_EQ(proxy.received().at(0).target, "http://movies.example/start");
    EXPECT_EQ(proxy.received().at(1).target, "http://cdn.example/data.txt");
    EXPECT_TRUE(outcome.answered);
    EXPECT_EQ(outcome.url, QStringLiteral("http://cdn.example/data.txt"));
}

} // namespace
