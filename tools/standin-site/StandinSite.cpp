/*
 * Answers HTTP requests in place of the real website and its video host. For a request the server
 * calls answer(), which splits the address into a Target, logs it and then tries in order a set
 * fault, the answers given with serve(), the site's own pages, emulator files, the streamed movie
 * and the player movie, and last a 404. Helpers that return bool say whether they took the
 * request. The stop flag is read again and again during long answers, so that stopping the site
 * ends their wait.
 */
#include "tools/standin-site/StandinSite.h"

#include "tools/standin-site/ConnectedMovies.h"
#include "tools/standin-site/H264FlvStream.h"
#include "tools/standin-site/NoisyFlvStream.h"
#include "tools/standin-site/PlayerMovie.h"
#include "tools/standin-site/RaceDraw.h"
#include "tools/standin-site/SitePages.h"
#include "tools/standin-site/SwfRaceMovie.h"

#include "site/SiteEndpoints.h"

#include <boost/beast/http/field.hpp>

#include <QByteArray>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace standin {

// For "host:8080/a?b=1" the parts are host "host", port "8080", path "/a", query "b=1" and
// pathAndQuery "/a?b=1". Nothing here is percent-decoded.
struct StandinSite::Target
{
    std::string host;
    // The port the request named, empty when it named none.
    std::string port;
    std::string path;
    std::string query; // without the leading '?', exactly as sent
    std::string pathAndQuery;

    std::string authority() const { return port.empty() ? host : host + ":" + port; }
    std::string url() const { return "http://" + authority() + pathAndQuery; }
};

namespace {
const std::string Html = "text/html; charset=utf-8";
const char *const SessionCookie = "standin_session";
const char *const VisitorCookie = "standin_visitor";
constexpr int DefaultSlowSeconds = 30;
constexpr int MaxSlowSeconds = 120;
constexpr int MaxHoldSeconds = 30;
constexpr size_t HugeAnswerBytes = 20 * 1024 * 1024;
const char *const MovieStreamPath = "/bench/live.flv";
// A 1 x 1 picture.
const unsigned char TinyPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00,
    0x0d, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x00, 0x05, 0x00, 0x01, 0xff,
    0x89, 0x99, 0x3d, 0x1d, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

namespace http = boost::beast::http;

// A field the request lacks gives an empty string.
std::string header(const HttpRequest &request, http::field field)
{
    return std::string(request[field]);
}

StandinSite::Target targetOf(const HttpRequest &request)
{
    // The engine asks its proxy with absolute addresses ("GET http://host/path HTTP/1.1"); a plain
    // client names the host in its Host header.
    StandinSite::Target target;
    std::string rest(request.target());
    const std::string scheme = "http://";
    if (rest.compare(0, scheme.size(), scheme) == 0) {
        rest.erase(0, scheme.size());
        // An address may end after the host; substr then takes it whole and the path becomes "/".
        const auto slash = rest.find('/');
        target.host = rest.substr(0, slash);
        rest = slash == std::string::npos ? "/" : rest.substr(slash);
    } else {
        target.host = header(request, http::field::host);
    }
    // "host:port" or "[IPv6 address]:port": the port is kept apart, and named in the log and the served
    // answers' addresses as the request named it.
    const auto colon = target.host.rfind(':');
    const auto bracket = target.host.rfind(']');
    // A colon counts as the port's only after a closing bracket: "[::1]:8080" gives port 8080,
    // while in "[::1]" the last colon is inside the address and no port is split off.
    if (colon != std::string::npos && (bracket == std::string::npos || bracket < colon)) {
        target.port = target.host.substr(colon + 1);
        target.host.erase(colon);
    }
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

// Scheme, port and query are left out of the comparison, so the betting page with "tab=2" in its
// query still counts as the betting page, on whatever port was asked.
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

std::string cookie(const HttpRequest &request, const std::string &name)
{
    const std::string cookies = header(request, http::field::cookie);
    // The equals sign keeps a longer name with the same beginning from matching, and comparing
    // only at the start of each pair keeps out a longer name with the same ending. The first match
    // wins.
    const std::string key = name + "=";
    for (size_t at = 0; at < cookies.size();) {
        while (at < cookies.size() && (cookies[at] == ' ' || cookies[at] == ';'))
            ++at;
        const size_t end = std::min(cookies.find(';', at), cookies.size());
        if (cookies.compare(at, key.size(), key) == 0)
            return cookies.substr(at + key.size(), end - at - key.size());
        at = end;
    }
    return {};
}

// A field of a submitted form (application/x-www-form-urlencoded), decoded.
std::string formValue(const std::string &form, const std::string &name)
{
    const std::string key = name + "=";
    // The loop still runs with at equal to the size, where compare is allowed; end + 1 then steps
    // past the end and stops it. An empty form gets one round.
    for (size_t at = 0; at <= form.size();) {
        const size_t end = std::min(form.find('&', at), form.size());
        if (form.compare(at, key.size(), key) == 0) {
            QByteArray value = QByteArray::fromStdString(form.substr(at + key.size(), end - at - key.size()));
            // Plus signs must go first: "a+b%2Bc" becomes "a b+c", while decoding first would turn
            // the real plus into a space too.
            value.replace('+', ' ');
            return QByteArray::fromPercentEncoding(value).toStdString();
        }
        at = end + 1;
    }
    return {};
}

void setContent(HttpResponse &response, std::string body, const std::string &contentType)
{
    response.set(http::field::content_type, contentType);
    response.body() = std::move(body);
}

// The value of "ReturnUrl=" in a raw query: everything after it, since it may hold '?' and '&' itself.
std::string returnUrlIn(const std::string &query)
{
    const std::string key = "ReturnUrl=";
    // The value is not decoded, as the links that carry it append the address raw. ReturnUrl must
    // therefore be the last field of the query.
    const auto at = query.find(key);
    return at == std::string::npos ? std::string() : query.substr(at + key.size());
}

// Only addresses of the website itself are followed after a sign-in.
bool isOwnAddress(const std::string &url)
{
    const QUrl parsed(QString::fromStdString(url));
    // An empty or relative address has no http scheme and is refused, so answerLogin() falls back
    // to the welcome page.
    return parsed.isValid() && parsed.scheme() == QLatin1String("http") && isKnownHost(text(parsed.host()));
}

void redirect(HttpResponse &response, const std::string &location)
{
    response.result(http::status::found);
    response.set(http::field::location, location);
    setContent(response, "<a href=\"" + location + "\">" + location + "</a>", Html);
}
} // namespace

// At most one stream is made: none for StreamMovie::None, the H.264 one if a bit rate is set, else
// the noisy one. Two megabits come to 2,000,000 / 8 = 250,000 bytes a second, which are shared out
// among the frames. Members are initialised in the order of their declaration, so m_settings must
// stay declared before those that read it. The server's handler keeps the this pointer, so the
// object must stay where it is.
StandinSite::StandinSite(SiteSettings settings)
    : m_settings(std::move(settings))
    , m_movieStream(m_settings.streamMovie == StreamMovie::None || m_settings.h264StreamMegabits > 0 ? nullptr
                                                                                                        : std::make_unique<NoisyFlvStream>())
    , m_h264Stream(m_settings.streamMovie == StreamMovie::None || m_settings.h264StreamMegabits <= 0
                       ? nullptr
                       : std::make_unique<H264FlvStream>(m_settings.h264StreamMegabits * 1000000 / 8 / H264FlvStream::FramesPerSecond))
    , m_swfMovie(m_settings.swfMovie)
    , m_server([this](const HttpRequest &request, HttpAnswer &answer) { this->answer(request, answer); })
{
}

StandinSite::~StandinSite()
{
    // Ends the server while the members its handler uses still exist.
    stop();
}

int StandinSite::start(int port)
{
    // Cleared before the server starts, since a request may come at once and a set flag would cut
    // held and slow answers short.
    m_stopping = false;
    try {
        m_port = m_server.start(port);
    } catch (const std::exception &error) {
        throw std::runtime_error(std::string("the stand-in site ") + error.what());
    }
    return m_port;
}

void StandinSite::stop()
{
    // Set first, so that held and slow answers notice it at their next look, about 50 ms later at
    // most, while the server stops.
    m_stopping = true;
    m_server.stop();
}

bool StandinSite::signedIn(const HttpRequest &request) const
{
    if (m_settings.everyoneSignedIn)
        return true;
    const std::string session = cookie(request, SessionCookie);
    return !session.empty() && m_sessions.isSignedIn(session);
}

void StandinSite::answer(const HttpRequest &request, HttpAnswer &answer)
{
    const Target target = targetOf(request);
    // Logged before any answer is chosen, so refused, faulty and held requests are in the log too.
    m_log.add({std::string(request.method_string()), target.host, target.pathAndQuery,
               header(request, http::field::cache_control), header(request, http::field::cookie), target.port});
    const std::time_t now = std::time(nullptr);

    HttpResponse &response = answer.response;
    // A fault comes before all else, and served answers before the host check, so a test can serve
    // an address on a host the site does not know.
    if (answerWithFault(target, answer) || answerAsServed(target, answer))
        return;
    if (!isKnownHost(target.host)) {
        response.result(http::status::forbidden);
        setContent(response, pages::unknownHost(target.host), Html);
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
        setContent(response, pages::welcome(signedIn(request), m_settings.demoUser), Html);
        return;
    }
    if (is(target, site::PaymentPageUrl())) {
        setContent(response, pages::paymentPage(), Html);
        return;
    }
    if (is(target, site::BroadcastUrl())) {
        setContent(response, pages::broadcastBar(now), Html);
        return;
    }
    if (is(target, site::BetHomeUrl())) {
        setContent(response, pages::betHome(now, signedIn(request)), Html);
        return;
    }
    // A path that none of these takes falls through: emulator files are served on this host too,
    // and what is left gets the 404.
    if (target.host == text(site::TradeHost())) {
        if (target.path == "/") {
            setContent(response, pages::tradeRoot(), Html);
            return;
        }
        if (target.path == "/xysc/history.aspx") {
            setContent(response, pages::betHistory(now), Html);
            return;
        }
        if (target.path == "/xysc/drawframe.aspx") {
            setContent(response, pages::betDrawFrame(now), Html);
            return;
        }
        if (target.path == "/xysc/slow.aspx") {
            answerSlowly(target, answer);
            return;
        }
        if (answerFirstMovieBench(target, response))
            return;
    }
    if (is(target, site::VideoPageUrl())) {
        setContent(response, pages::videoPage(), Html);
        return;
    }
    if (target.host == text(site::VideoHost()) && target.path == pages::VideoBannerPath) {
        setContent(response, pages::videoBanner(), Html);
        return;
    }
    if (answerEmulatorFile(target, answer))
        return;
    // Must come before the next check: with a stream set, the player movie's address is answered
    // here with a movie that plays the stream.
    if (answerStreamMovie(target, answer))
        return;
    if (is(target, site::PlayerMovieUrl())) {
        // Cacheable for a year: only the viewer's cache removal brings a fresh copy from here.
        response.set(http::field::cache_control, "public, max-age=31536000");
        if (m_swfMovie)
            setContent(response, SwfRaceMovie::movie(RaceDraw::current(now)), "application/x-shockwave-flash");
        else
            setContent(response, pages::playerMovie(RaceDraw::current(now).number), Html);
        return;
    }
    response.result(http::status::not_found);
    setContent(response, pages::notFound(target.url()), Html);
}

std::string StandinSite::streamAddress(StreamMovie where)
{
    switch (where) {
    case StreamMovie::None:
        break;
    case StreamMovie::OwnHost:
        return "http://" + text(site::VideoHost()) + MovieStreamPath;
    case StreamMovie::OtherHost:
        return "http://" + text(site::SiteHost()) + MovieStreamPath;
    }
    return {};
}

bool StandinSite::answerEmulatorFile(const Target &target, HttpAnswer &answer)
{
    static const std::string Prefix = "/emulator/";
    // Returning false passes the request on, when no folder is set or the address lies elsewhere.
    // rfind from position 0 tests only the beginning of the path.
    if (m_settings.emulatorFiles.empty() || (target.host != text(site::VideoHost()) && target.host != text(site::TradeHost()))
        || target.path.rfind(Prefix, 0) != 0)
        return false;
    // A plain file name of the folder, nothing above or below it.
    const std::string name = target.path.substr(Prefix.size());
    // Slashes, percent signs and a leading dot are refused, so "ruffle.js" passes and "..",
    // "a/b.js" or "%2e" do not.
    const bool plain = !name.empty() && name[0] != '.'
        && std::all_of(name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-'; });
    std::ifstream file(plain ? m_settings.emulatorFiles + "/" + name : std::string(), std::ios::binary);
    if (!plain || !file) {
        answer.response.result(http::status::not_found);
        setContent(answer.response, "not found", "text/plain");
        return true;
    }
    const std::string body((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto endsWith = [&name](const char *ending) {
        const std::string tail(ending);
        // The length is tested first because the unsigned subtraction would wrap around for a name
        // shorter than the ending, such as "a.js" against ".wasm".
        return name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
    };
    // Browsers compile WebAssembly while it streams in only if its type is application/wasm.
    setContent(answer.response, body, endsWith(".wasm") ? "application/wasm" : endsWith(".js") ? "text/javascript" : "application/octet-stream");
    return true;
}

bool StandinSite::answerFirstMovieBench(const Target &target, HttpResponse &response)
{
    if (target.path == pages::FirstMovieBenchPath) {
        // Matches only at the start of the query: "?emulator" or "?emulator=1", not
        // "?a=1&emulator".
        setContent(response, pages::firstMovieBench(target.pathAndQuery.find("?emulator") != std::string::npos), Html);
        return true;
    }
    const std::string prefix = pages::FirstMovieBenchMoviePrefix;
    for (const char *number : {"1", "2"}) {
        if (target.path == prefix + number + ".swf") {
            setContent(response, ConnectedMovies::externalCaller("movieCalled", number, "movieReported"),
                       "application/x-shockwave-flash");
            return true;
        }
    }
    return false;
}

bool StandinSite::answerStreamMovie(const Target &target, HttpAnswer &answer)
{
    if (!m_movieStream && !m_h264Stream)
        return false;
    HttpResponse &response = answer.response;
    const std::string stream = streamAddress(m_settings.streamMovie);
    if (is(target, site::PlayerMovieUrl())) {
        setContent(response, ConnectedMovies::streamPlayer(stream), "application/x-shockwave-flash");
        return true;
    }
    if ("http://" + target.host + target.path != stream)
        return false;
    // Readable from any origin, so that the benchmarks can also have the emulator fetch it itself, from
    // its player origin. Flash Player asked no leave for a video, so nothing the viewer decides
    // changes with the header.
    response.set(http::field::access_control_allow_origin, "*");
    response.set(http::field::cache_control, "no-store");
    response.set(http::field::content_type, "video/x-flv");
    // The function holds a plain pointer to a stream that this object owns, so the site must
    // outlive the writing. Viewers share the one stream object.
    if (m_h264Stream)
        answer.stream = [stream = m_h264Stream.get()](const HttpAnswer::ChunkWriter &write) { stream->writeEndless(write); };
    else
        answer.stream = [stream = m_movieStream.get()](const HttpAnswer::ChunkWriter &write) { stream->writeEndless(write); };
    return true;
}

void StandinSite::serve(const std::string &address, ServedAnswer answer)
{
    const std::lock_guard lock(m_servedMutex);
    // The key must have the form answerAsServed() looks up: http, host, the port if the request
    // names one, and path, without a query. A second answer for the address replaces the first.
    m_served[address] = std::move(answer);
}

void StandinSite::forgetServed()
{
    const std::lock_guard lock(m_servedMutex);
    m_served.clear();
}

bool StandinSite::answerAsServed(const Target &target, HttpAnswer &answer)
{
    ServedAnswer served;
    {
        const std::lock_guard lock(m_servedMutex);
        const auto found = m_served.find("http://" + target.authority() + target.path);
        if (found == m_served.end())
            return false;
        // Copied under the lock, so that the rest runs without it and can move the parts out; the
        // stored answer stays whole for the next request.
        served = found->second;
    }
    HttpResponse &response = answer.response;
    response.result(static_cast<unsigned>(served.status));
    if (!served.location.empty())
        response.set(http::field::location, served.location);
    setContent(response, std::move(served.body), served.contentType);
    for (const auto &[name, value] : served.headers)
        response.set(name, value);
    answer.stream = std::move(served.stream);
    return true;
}

void StandinSite::setFault(SiteFault fault)
{
    // Applies to the requests that follow; a value other than Hold also ends the wait of those
    // being held.
    m_fault = fault;
}

bool StandinSite::answerWithFault(const Target &target, HttpAnswer &answer)
{
    HttpResponse &response = answer.response;
    switch (m_fault.load()) {
    case SiteFault::None:
        return false;
    case SiteFault::Garbage: {
        // A head no client can trust (two lengths that disagree), then noise.
        static const char noise[] = "HTTP/1.1 200 OK\r\nContent-Length: 10\r\nContent-Length: 99\r\n\r\n"
                                    "\x17\x03\x03\xff\xfe\x00\x01 not an answer";
        // The length is given because the noise has a zero byte inside; the one taken off is the
        // literal's own final zero.
        answer.raw = std::string(noise, sizeof noise - 1);
        return true;
    }
    case SiteFault::ServerError:
        response.result(http::status::internal_server_error);
        setContent(response, "<h1>500 Internal Server Error</h1>", Html);
        return true;
    case SiteFault::Hold: {
        // The wait ends when the fault changes, the site stops or 30 seconds have passed, and the
        // 503 follows in each case. The steady clock keeps a change of the system time from
        // altering the length.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(MaxHoldSeconds);
        while (m_fault == SiteFault::Hold && !m_stopping && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        response.result(http::status::service_unavailable);
        setContent(response, "<h1>503 Service Unavailable</h1>", Html);
        return true;
    }
    case SiteFault::HugeCheckAnswer:
        // The fault concerns the login check alone; false lets other requests get their usual
        // answer.
        if (!is(target, site::LoginCheckUrl()))
            return false;
        // Hidden, so that the test is of the size and not of laying out one 20 MB line of text.
        setContent(response, "<div hidden>" + std::string(HugeAnswerBytes, 'x') + "</div>result=true", "text/html");
        return true;
    case SiteFault::ImageCheckAnswer:
        if (!is(target, site::LoginCheckUrl()))
            return false;
        setContent(response, std::string(reinterpret_cast<const char *>(TinyPng), sizeof TinyPng), "image/png");
        return true;
    }
    return false;
}

void StandinSite::answerSlowly(const Target &target, HttpAnswer &answer)
{
    int seconds = DefaultSlowSeconds;
    // The 8 skips "seconds=" itself. "seconds=5" gives 5, "seconds=500" is cut to 120, and a
    // negative number or a word gives 0, so the tail follows at once.
    if (const auto at = target.query.find("seconds="); at != std::string::npos)
        seconds = std::clamp(std::atoi(target.query.c_str() + at + 8), 0, MaxSlowSeconds);
    answer.response.set(http::field::content_type, Html);
    answer.stream = [this, seconds](const HttpAnswer::ChunkWriter &write) {
        if (!write(pages::betSlowHead()))
            return;
        // Holds the page open, a little at a time so that stopping the site is not held up.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < until && !m_stopping)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        write(pages::betSlowTail());
    };
}

void StandinSite::answerLoginCheck(const HttpRequest &request, const Target &target, HttpResponse &response)
{
    if (signedIn(request)) {
        setContent(response, pages::loginCheckAnswer(true, target.url()), Html);
        return;
    }
    AnonymousCheckAnswer road = m_anonymousAnswer;
    // Odd visitors get the plain answer, even ones the redirect: the first is 1 and sees the page,
    // the second is 2 and is sent to the login. The cookie keeps the number, so a visitor's later
    // checks go the same way.
    if (road == AnonymousCheckAnswer::AlternateByVisitor) {
        std::string visitor = cookie(request, VisitorCookie);
        if (visitor.empty()) {
            visitor = std::to_string(m_sessions.newVisitor());
            response.set(http::field::set_cookie, std::string(VisitorCookie) + "=" + visitor + "; Path=/");
        }
        road = std::atoi(visitor.c_str()) % 2 ? AnonymousCheckAnswer::PlainAnswer : AnonymousCheckAnswer::RedirectToLogin;
    }
    // The return address is this check's own, so after a sign-in the check runs again and finds
    // the session.
    if (road == AnonymousCheckAnswer::RedirectToLogin)
        redirect(response, text(site::LoginPageUrl()) + "?ReturnUrl=" + target.url());
    else
        setContent(response, pages::loginCheckAnswer(false, target.url()), Html);
}

void StandinSite::answerLogin(const HttpRequest &request, const Target &target, HttpResponse &response)
{
    if (request.method() != http::verb::post) {
        setContent(response, pages::loginForm(returnUrlIn(target.query), m_settings.demoUser, false), Html);
        return;
    }
    const std::string &form = request.body();
    const std::string returnUrl = formValue(form, "ReturnUrl");
    // An empty demo password turns sign-ins off; otherwise a post without a password field would
    // match it.
    if (m_settings.demoPassword.empty() || formValue(form, "user") != m_settings.demoUser
        || formValue(form, "password") != m_settings.demoPassword) {
        setContent(response, pages::loginForm(returnUrl, m_settings.demoUser, true), Html);
        return;
    }
    // The session is made only after both fields matched. The parent domain lets the site's other
    // hosts receive the cookie, and HttpOnly keeps it from page scripts.
    response.set(http::field::set_cookie, std::string(SessionCookie) + "=" + m_sessions.signIn() + "; Domain="
                                          + cookieDomain() + "; Path=/; HttpOnly");
    redirect(response, isOwnAddress(returnUrl) ? returnUrl
                                               : "http://" + text(site::UserCenterHost()) + "/account/welcome.aspx");
}

} // namespace standin
