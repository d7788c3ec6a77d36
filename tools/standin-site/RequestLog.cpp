/*
 * Keeps the requests in the order they were added, behind one mutex that every method takes, so
 * threads may add and read at once.
 */
#include "tools/standin-site/RequestLog.h"

#include <algorithm>

namespace standin {

void RequestLog::setObserver(Observer observer)
{
    std::lock_guard lock(m_mutex);
    m_observer = std::move(observer);
}

void RequestLog::add(LoggedRequest request)
{
    std::lock_guard lock(m_mutex);
    // The observer runs with the mutex held and before the request is stored. It must not call
    // back into the log, which would lock the same mutex twice.
    if (m_observer)
        m_observer(request);
    m_requests.push_back(std::move(request));
}

std::vector<LoggedRequest> RequestLog::all() const
{
    // Returns a copy, which later additions leave unchanged.
    std::lock_guard lock(m_mutex);
    return m_requests;
}

int RequestLog::countFor(const std::string &url) const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(std::count_if(m_requests.begin(), m_requests.end(),
                                          [&](const LoggedRequest &r) { return r.url() == url; }));
}

int RequestLog::countStartingWith(const std::string &urlPrefix) const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(std::count_if(m_requests.begin(), m_requests.end(), [&](const LoggedRequest &r) {
        return r.url().compare(0, urlPrefix.size(), urlPrefix) == 0;
    }));
}

void RequestLog::clear()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

} // namespace standin
