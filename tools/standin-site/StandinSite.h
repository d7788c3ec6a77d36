#pragma once

#include "tools/standin-site/RequestLineRelay.h"
#include "tools/standin-site/RequestLog.h"

#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace standin {

// A local stand-in for the lottery website and the video host: one HTTP server on a loopback port
// that answers for the four hosts of the build by the request's host, as a proxy would be asked.
class StandinSite
{
public:
    StandinSite();
    ~StandinSite();
    StandinSite(const StandinSite &) = delete;
    StandinSite &operator=(const StandinSite &) = delete;

    // Listens on 127.0.0.1 at the port, or at a free one for 0; returns the port. Throws on failure.
    int start(int port = 0);
    void stop();
    int port() const { return m_port; }

    RequestLog &log() { return m_log; }

private:
    void answer(const httplib::Request &request, httplib::Response &response);

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    RequestLineRelay m_relay;
    RequestLog m_log;
    int m_port = 0;
};

} // namespace standin
