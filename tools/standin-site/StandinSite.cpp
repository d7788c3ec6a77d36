#include "tools/standin-site/StandinSite.h"

#include "tools/standin-site/SitePages.h"

#include "site/SiteEndpoints.h"

#include <httplib.h>

#include <QUrl>

#include <ctime>
#include <stdexcept>

namespace standin {

namespace {
struct Target
{
    std::string host;
    std::string path;
    std::string query; // without the leading '?'
    std::string pathAndQuery;
};

// The engine asks its proxy with absolute addresses ("GET http://host/path HTTP/1.1"); a plain
// client names the host in its Host header.
Target targetOf(const httplib::Request &request)
{
    Target target;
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

const std::string Html = "text/html; charset=utf-8";
constexpr size_t WorkerThreads = 48;

std::string hostOf(const QString &url)
{
    return QUrl(url).host().toStdString();
}

// The path of one of the viewer's addresses, without its query.
std::string pathOf(const QString &url)
{
    return QUrl(url).path().toStdString();
}

bool is(const Target &target, const QString &url)
{
    return target.host == hostOf(url) && target.path == pathOf(url);
}
} // namespace

StandinSite::StandinSite() = default;

StandinSite::~StandinSite()
{
    stop();
}

int StandinSite::start(int port)
{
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
    m_relay.stop();
    if (m_server)
        m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
    m_server.reset();
}

void StandinSite::answer(const httplib::Request &request, httplib::Response &response)
{
    const Target target = targetOf(request);
    m_log.add({request.method, target.host, target.pathAndQuery, request.get_header_value("Cache-Control")});
    const std::time_t now = std::time(nullptr);

    if (is(target, site::LoginCheckUrl())) {
        response.set_content(pages::loginCheckAnswer(false), Html);
        return;
    }
    if (is(target, site::BroadcastUrl())) {
        response.set_content(pages::broadcastBar(now), Html);
        return;
    }
    if (is(target, site::BetHomeUrl())) {
        response.set_content(pages::betHome(now), Html);
        return;
    }
    const QString host = QString::fromStdString(target.host);
    if (host != site::SiteHost() && host != site::UserCenterHost() && host != site::TradeHost()
        && host != site::VideoHost()) {
        response.status = 403;
        response.set_content(pages::unknownHost(target.host), Html);
        return;
    }
    response.status = 404;
    response.set_content(pages::notFound("http://" + target.host + target.pathAndQuery), Html);
}

} // namespace standin
