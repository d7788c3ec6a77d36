#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace standin {

struct LoggedRequest
{
    std::string method;
    std::string host;
    // Path and query exactly as the client sent them.
    std::string target;
    std::string cacheControl;
    // The Cookie header as it came, empty when there was none.
    std::string cookie;
    // The port the request named, empty when it named none (as for every host of the website).
    std::string port;

    // "http://" + host, ":" + port when one was named, + target: the address as the browser names it.
    std::string url() const { return "http://" + host + (port.empty() ? "" : ":" + port) + target; }
};

// Every request the stand-in site has answered, in order; safe to read while the site runs.
class RequestLog
{
public:
    using Observer = std::function<void(const LoggedRequest &)>;

    // Called for every request added, on the thread that answers it.
    void setObserver(Observer observer);
    void add(LoggedRequest request);
    std::vector<LoggedRequest> all() const;
    int countFor(const std::string &url) const;
    int countStartingWith(const std::string &urlPrefix) const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<LoggedRequest> m_requests;
    Observer m_observer;
};

} // namespace standin
