#pragma once

#include <memory>

namespace standin {

// The website's own addresses hold a second '?' in their query ("?lottype=xysc?r=..."), which the
// HTTP library refuses. The relay listens where the browser connects, escapes every '?' after the
// first in each request's target, passes the original target on in a header, and forwards the request,
// one per connection, to the library's server on another loopback port.
class RequestLineRelay
{
public:
    static constexpr const char *OriginalTargetHeader = "X-Standin-Original-Target";

    RequestLineRelay();
    ~RequestLineRelay();
    RequestLineRelay(const RequestLineRelay &) = delete;
    RequestLineRelay &operator=(const RequestLineRelay &) = delete;

    // Listens on 127.0.0.1 at the port (0: any free one) and forwards to the backend port.
    // Returns the port listened on, or -1.
    int start(int port, int backendPort);
    // Stops listening and ends every open connection.
    void stop();

    // While set, every request is answered with a broken HTTP answer.
    void setAnswerWithGarbage(bool garbage);

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace standin
