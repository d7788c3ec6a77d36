#include "tools/standin-site/StandinSite.h"

#include "tools/standin-site/PlayerMovie.h"
#include "tools/standin-site/RaceDraw.h"
#include "tools/standin-site/SitePages.h"

#include "site/SiteEndpoints.h"

#include <httplib.h>

#include <QUrl>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <stdexcept>

namespace standin {

struct StandinSite::Target
{
    std::string host;
    std::string path;
    std::string query; // without the leading '?', exactly as sent
    std::string pathAndQuery;

    std::string url() const { return "http://" + host + pathAndQuery; }
};

namespace {
const std::string Html = "text/html; charset=utf-8";
constexpr size_t WorkerThreads = 48;
const char *const SessionCookie = "standin_session";
const char *const VisitorCookie = "standin_visitor";
constexpr int DefaultSlowSeconds = 30;
constexpr int MaxSlowSeconds = 120;
constexpr int MaxHoldSeconds = 30;
constexpr size_t HugeAnswerBytes = 20 * 1024 * 1024;
// A 1 x 1 picture.
const unsigned char TinyPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00,
    0x0d, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x00, 0x05, 0x00, 0x01, 0xff,
    0x89, 0x99, 0x3d, 0x1d, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

StandinSite::Target targetOf(const httplib::Request &request)
{
    // The relay passes the target on as the browser sent it. The engine asks its proxy with absolute
    // addresses ("GET http://host/path HTTP/1.1"); a plain client names the host in its Host header.
    StandinSite::Target target;
    std::string rest = request.get_header_value(RequestLineRelay::OriginalTargetHeader);
    const std::string scheme = "http://";
    if (rest.compare(0, scheme.size(), scheme) == 0) {
        rest.erase(0, scheme.size());
        const auto slash = rest.find('/');
        target.host = rest.substr(0, slash);
        rest = slash == std::string::npos ? "/" : rest.substr(slash);
    } else {
        target.host = request.get_header_value("Host");
    }
    if (const auto colon = target.host.find(':'); colon != std::string::npos)
        target.host.erase(colon);
    target.pathAndQuery = rest;
    const auto question = rest.find('?');
    target.path = rest.substr(0, question);
    target.query = question == std::string::npos ? "" : rest.substr(question + 1);
    return target;
}

std::string text(const QString &value)
{
    return value.toStdString();
}

bool is(const StandinSite::Target &target, const QString &url)
{
    const QUrl parsed(url);
    return target.host == text(parsed.host()) && target.path == text(parsed.path());
}

bool isKnownHost(const std::string &host)
{
    for (const QString &known : {site::SiteHost(), site::UserCenterHost(), site::TradeHost(), site::VideoHost()}) {
        if (host == text(known))
            return true;
    }
    return false;
}

// The parent domain the website's cookies are shared under: the main site's host less its first label.
std::string cookieDomain()
{
    return text(site::SiteHost().section(QLatin1Char('.'), 1));
}

std::string cookie(const httplib::Request &request, const std::string &name)
{
    const std::string header = request.get_header_value("Cookie");
    const std::string key = name + "=";
    for (size_t at = 0; at < header.size();) {
        while (at < header.size() && (header[at] == ' ' || header[at] == ';'))
            ++at;
        const size_t end = std::min(header.find(';', at), header.size());
        if (header.compare(at, key.size(), key) == 0)
            return header.substr(at + key.size(), end - at - key.size());
        at = end;
    }
    return {};
}

// The value of "ReturnUrl=" in a raw query: everything after it, since it may hold '?' and '&' itself.
std::string returnUrlIn(const std::string &query)
{
    const std::string key = "ReturnUrl=";
    const auto at = query.find(key);
    return at == std::string::npos ? std::string() : query.substr(at + key.size());
}

// Only addresses of the website itself are followed after a sign-in.
bool isOwnAddress(const std::string &url)
{
    const QUrl parsed(QString::fromStdString(url));
    return parsed.isValid() && parsed.scheme() == QLatin1String("http") && isKnownHost(text(parsed.host()));
}

void redirect(httplib::Response &response, const std::string &location)
{
    response.status = 302;
    response.set_header("Location", location);
    response.set_content("<a href=\"" + location + "\">" + location + "</a>", Html);
}
} // namespace

StandinSite::StandinSite(SiteSettings settings)
    : m_settings(std::move(settings))
{
}

StandinSite::~StandinSite()
{
    stop();
}

int StandinSite::start(int port)
{
    m_stopping = false;
    m_server = std::make_unique<httplib::Server>();
    // Every connection carries one request from the relay; slow pages hold a worker each.
    m_server->new_task_queue = [] { return new httplib::ThreadPool(WorkerThreads); };
    auto handler = [this](const httplib::Request &request, httplib::Response &response) {
        answer(request, response);
    };
    m_server->Get(".*", handler);
    m_server->Post(".*", handler);

    const int backendPort = m_server->bind_to_any_port("127.0.0.1");
    if (backendPort <= 0)
        throw std::runtime_error("the stand-in site cannot listen on a loopback port");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    m_port = m_relay.start(port, backendPort);
    if (m_port <= 0) {
        stop();
        throw std::runtime_error("the stand-in site cannot listen on 127.0.0.1:" + std::to_string(port));
    }
    return m_port;
}

void StandinSite::stop()
{
    m_stopping = true;
    m_relay.stop();
    if (m_server)
        m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
    m_server.reset();
}

bool StandinSite::signedIn(const httplib::Request &request) const
{
    if (m_settings.everyoneSignedIn)
        return true;
    const std::string session = cookie(request, SessionCookie);
    return !session.empty() && m_sessions.isSignedIn(session);
}

void StandinSite::answer(const httplib::Request &request, httplib::Response &response)
{
    const Target target = targetOf(request);
    m_log.add({request.method, target.host, target.pathAndQuery, request.get_header_value("Cache-Control")});
    const std::time_t now = std::time(nullptr);

    if (answerWithFault(target, response) || answerAsServed(target, response))
        return;
    if (!isKnownHost(target.host)) {
        response.status = 403;
        response.set_content(pages::unknownHost(target.host), Html);
        return;
    }
    if (is(target, site::LoginCheckUrl())) {
        answerLoginCheck(request, target, response);
        return;
    }
    if (is(target, site::LoginPageUrl())) {
        answerLogin(request, target, response);
        return;
    }
    if (target.host == text(site::UserCenterHost()) && target.path == "/account/welcome.aspx") {
        response.set_content(pages::welcome(signedIn(request), m_settings.demoUser), Html);
        return;
    }
    if (is(target, site::PaymentPageUrl())) {
        response.set_content(pages::paymentPage(), Html);
        return;
    }
    if (is(target, site::BroadcastUrl())) {
        response.set_content(pages::broadcastBar(now), Html);
        return;
    }
    if (is(target, site::BetHomeUrl())) {
        response.set_content(pages::betHome(now, signedIn(request)), Html);
        return;
    }
    if (target.host == text(site::TradeHost())) {
        if (target.path == "/") {
            response.set_content(pages::tradeRoot(), Html);
            return;
        }
        if (target.path == "/xysc/history.aspx") {
            response.set_content(pages::betHistory(now), Html);
            return;
        }
        if (target.path == "/xysc/drawframe.aspx") {
            response.set_content(pages::betDrawFrame(now), Html);
            return;
        }
        if (target.path == "/xysc/slow.aspx") {
            answerSlowly(target, response);
            return;
        }
    }
    if (is(target, site::VideoPageUrl())) {
        response.set_content(pages::videoPage(), Html);
        return;
    }
    if (target.host == text(site::VideoHost()) && target.path == pages::VideoBannerPath) {
        response.set_content(pages::videoBanner(), Html);
        return;
    }
    if (is(target, site::PlayerMovieUrl())) {
        // Cacheable for a year: only the viewer's cache removal brings a fresh copy from here.
        response.set_header("Cache-Control", "public, max-age=31536000");
        response.set_content(pages::playerMovie(RaceDraw::current(now).number), Html);
        return;
    }
    response.status = 404;
    response.set_content(pages::notFound(target.url()), Html);
}

void StandinSite::serve(const std::string &address, ServedAnswer answer)
{
    const std::lock_guard lock(m_servedMutex);
    m_served[address] = std::move(answer);
}

void StandinSite::forgetServed()
{
    const std::lock_guard lock(m_servedMutex);
    m_served.clear();
}

bool StandinSite::answerAsServed(const Target &target, httplib::Response &response)
{
    const std::lock_guard lock(m_servedMutex);
    const auto served = m_served.find("http://" + target.host + target.path);
    if (served == m_served.end())
        return false;
    response.status = served->second.status;
    if (!served->second.location.empty())
        response.set_header("Location", served->second.location);
    response.set_content(served->second.body, served->second.contentType);
    return true;
}

void StandinSite::setFault(SiteFault fault)
{
    m_fault = fault;
    m_relay.setAnswerWithGarbage(fault == SiteFault::Garbage);
}

bool StandinSite::answerWithFault(const Target &target, httplib::Response &response)
{
    switch (m_fault.load()) {
    case SiteFault::None:
    case SiteFault::Garbage: // answered by the relay
        return false;
    case SiteFault::ServerError:
        response.status = 500;
        response.set_content("<h1>500 Internal Server Error</h1>", Html);
        return true;
    case SiteFault::Hold: {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(MaxHoldSeconds);
        while (m_fault == SiteFault::Hold && !m_stopping && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        response.status = 503;
        response.set_content("<h1>503 Service Unavailable</h1>", Html);
        return true;
    }
    case SiteFault::HugeCheckAnswer:
        if (!is(target, site::LoginCheckUrl()))
            return false;
        // Hidden, so that the test is of the size and not of laying out one 20 MB line of text.
        response.set_content("<div hidden>" + std::string(HugeAnswerBytes, 'x') + "</div>result=true", "text/html");
        return true;
    case SiteFault::ImageCheckAnswer:
        if (!is(target, site::LoginCheckUrl()))
            return false;
        response.set_content(std::string(reinterpret_cast<const char *>(TinyPng), sizeof TinyPng), "image/png");
        return true;
    }
    return false;
}

void StandinSite::answerSlowly(const Target &target, httplib::Response &response)
{
    int seconds = DefaultSlowSeconds;
    if (const auto at = target.query.find("seconds="); at != std::string::npos)
        seconds = std::clamp(std::atoi(target.query.c_str() + at + 8), 0, MaxSlowSeconds);
    auto sentHead = std::make_shared<bool>(false);
    response.set_chunked_content_provider(
        "text/html; charset=utf-8", [this, seconds, sentHead](size_t, httplib::DataSink &sink) {
            if (!*sentHead) {
                *sentHead = true;
                const std::string head = pages::betSlowHead();
                return sink.write(head.data(), head.size());
            }
            // Holds the page open, a little at a time so that stopping the site is not held up.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
            while (std::chrono::steady_clock::now() < until && !m_stopping)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const std::string tail = pages::betSlowTail();
            sink.write(tail.data(), tail.size());
            sink.done();
            return true;
        });
}

void StandinSite::answerLoginCheck(const httplib::Request &request, const Target &target, httplib::Response &response)
{
    if (signedIn(request)) {
        response.set_content(pages::loginCheckAnswer(true, target.url()), Html);
        return;
    }
    AnonymousCheckAnswer road = m_anonymousAnswer;
    if (road == AnonymousCheckAnswer::AlternateByVisitor) {
        std::string visitor = cookie(request, VisitorCookie);
        if (visitor.empty()) {
            visitor = std::to_string(m_sessions.newVisitor());
            response.set_header("Set-Cookie", std::string(VisitorCookie) + "=" + visitor + "; Path=/");
        }
        road = std::atoi(visitor.c_str()) % 2 ? AnonymousCheckAnswer::PlainAnswer : AnonymousCheckAnswer::RedirectToLogin;
    }
    if (road == AnonymousCheckAnswer::RedirectToLogin)
        redirect(response, text(site::LoginPageUrl()) + "?ReturnUrl=" + target.url());
    else
        response.set_content(pages::loginCheckAnswer(false, target.url()), Html);
}

void StandinSite::answerLogin(const httplib::Request &request, const Target &target, httplib::Response &response)
{
    if (request.method != "POST") {
        response.set_content(pages::loginForm(returnUrlIn(target.query), m_settings.demoUser, false), Html);
        return;
    }
    const std::string returnUrl = request.get_param_value("ReturnUrl");
    if (m_settings.demoPassword.empty() || request.get_param_value("user") != m_settings.demoUser
        || request.get_param_value("password") != m_settings.demoPassword) {
        response.set_content(pages::loginForm(returnUrl, m_settings.demoUser, true), Html);
        return;
    }
    response.set_header("Set-Cookie", std::string(SessionCookie) + "=" + m_sessions.signIn() + "; Domain="
                                          + cookieDomain() + "; Path=/; HttpOnly");
    redirect(response, isOwnAddress(returnUrl) ? returnUrl
                                               : "http://" + text(site::UserCenterHost()) + "/account/welcome.aspx");
}

} // namespace standin
