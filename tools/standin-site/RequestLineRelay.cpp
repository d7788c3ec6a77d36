/*
 * Passes HTTP requests from loopback clients to a backend port, one request per connection. An
 * acceptor thread registers each client socket and hands it to a detached serve thread, which
 * reads the request, rewrites its head, sends it on and copies the answer back until the backend
 * closes. The threads share one State: its set of open sockets lets stop wake blocked threads, and
 * its connection count tells stop when the last of them has finished.
 */
#include "tools/standin-site/RequestLineRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace standin {

namespace {
constexpr size_t MaxHeadBytes = 64 * 1024;
constexpr size_t MaxBodyBytes = 4 * 1024 * 1024;
constexpr int SocketTimeoutSeconds = 30;

// A read or write that waits 30 seconds fails, which the callers treat like a peer that has gone.
void setTimeouts(int fd)
{
    timeval timeout{SocketTimeoutSeconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
}

bool sendAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error return, where SIGPIPE would by default end the whole process.
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

std::string lower(std::string text)
{
    // The parameter is unsigned char because tolower is undefined for negative values other than
    // EOF.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Reads one request: its head up to the blank line and as much body as Content-Length gives.
bool readRequest(int fd, std::string &head, std::string &body)
{
    std::string data;
    char buffer[8192];
    size_t headEnd;
    // The blank line may arrive split between two reads, so all the data is searched again each
    // time. The size is checked before reading, so the head can pass the limit by up to one
    // buffer.
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
        if (data.size() > MaxHeadBytes)
            return false;
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0)
            return false;
        data.append(buffer, static_cast<size_t>(got));
    }
    head = data.substr(0, headEnd + 2); // keeps the last header's CRLF
    // The last read may have brought the start of the body along with the head.
    body = data.substr(headEnd + 4);

    size_t contentLength = 0;
    const std::string lowered = lower(head);
    // Lowering keeps the length, so a position found in the lowered copy holds in head too. The
    // leading CRLF ties the match to the start of a header line, and 17 is the length of the text
    // searched for.
    if (const auto at = lowered.find("\r\ncontent-length:"); at != std::string::npos)
        contentLength = std::strtoul(head.c_str() + at + 17, nullptr, 10);
    if (contentLength > MaxBodyBytes)
        return false;
    while (body.size() < contentLength) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0)
            return false;
        body.append(buffer, static_cast<size_t>(got));
    }
    // Drops bytes beyond the declared length; without a Content-Length the body becomes empty.
    body.resize(contentLength);
    return true;
}

// The request line with every '?' after the first escaped, the original target in a header, the
// connection closed after the answer, and no other connection headers.
std::string rewriteHead(const std::string &head)
{
    const size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const size_t firstSpace = requestLine.find(' ');
    const size_t lastSpace = requestLine.rfind(' ');
    if (firstSpace == std::string::npos || lastSpace <= firstSpace)
        return head;
    const std::string target = requestLine.substr(firstSpace + 1, lastSpace - firstSpace - 1);
    std::string escaped;
    bool querySeen = false;
    // For example "/a?b=1?c=2" becomes "/a?b=1%3Fc=2".
    for (char c : target) {
        if (c == '?' && querySeen) {
            escaped += "%3F";
            continue;
        }
        querySeen = querySeen || c == '?';
        escaped += c;
    }

    std::string rewritten = requestLine.substr(0, firstSpace + 1) + escaped + requestLine.substr(lastSpace) + "\r\n";
    // The walk needs the CRLF that readRequest leaves after the last header: it ends each line and
    // lets the position reach the end of the head.
    size_t at = lineEnd + 2;
    while (at < head.size()) {
        const size_t next = head.find("\r\n", at);
        const std::string line = head.substr(at, next - at);
        const std::string name = lower(line.substr(0, line.find(':')));
        // A client's own copy of the target header is dropped, so the backend finds only the one
        // added below.
        if (name != "connection" && name != "proxy-connection" && name != lower(RequestLineRelay::OriginalTargetHeader))
            rewritten += line + "\r\n";
        at = next + 2;
    }
    rewritten += std::string(RequestLineRelay::OriginalTargetHeader) + ": " + target + "\r\n";
    // serve takes the end of the backend's stream as the end of the answer, so the backend has to
    // be asked to close.
    rewritten += "Connection: close\r\n\r\n";
    return rewritten;
}

int connectTo(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    setTimeouts(fd);
    return fd;
}
} // namespace

struct RequestLineRelay::State
{
    std::mutex mutex;
    std::condition_variable idle;
    std::set<int> openSockets;
    int activeConnections = 0;
    int listener = -1;
    int backendPort = 0;
    std::atomic<bool> stopping{false};
    std::atomic<bool> garbage{false};
    std::thread acceptor;

    // Tests stopping under the mutex that stop holds while it shuts the sockets down. A socket is
    // thus either in the set in time to be shut down or refused here, and then the caller closes
    // it.
    bool track(int fd)
    {
        std::lock_guard lock(mutex);
        if (stopping)
            return false;
        openSockets.insert(fd);
        return true;
    }
    void untrack(int fd)
    {
        std::lock_guard lock(mutex);
        openSockets.erase(fd);
    }
};

namespace {
void serve(const std::shared_ptr<RequestLineRelay::State> &state, int client)
{
    setTimeouts(client);
    std::string head;
    std::string body;
    const bool haveRequest = readRequest(client, head, body);
    if (haveRequest && state->garbage) {
        // A head no client can trust (two lengths that disagree), then noise.
        static const char noise[] = "HTTP/1.1 200 OK\r\nContent-Length: 10\r\nContent-Length: 99\r\n\r\n"
                                    "\x17\x03\x03\xff\xfe\x00\x01 not an answer";
        // The size comes from the array because the noise holds a zero byte, where strlen would
        // stop; less one leaves out the terminator.
        sendAll(client, noise, sizeof noise - 1);
    } else if (haveRequest) {
        const int backend = connectTo(state->backendPort);
        if (backend >= 0 && state->track(backend)) {
            const std::string forwarded = rewriteHead(head);
            if (sendAll(backend, forwarded.data(), forwarded.size()) && sendAll(backend, body.data(), body.size())) {
                char buffer[16384];
                ssize_t got;
                while ((got = ::recv(backend, buffer, sizeof buffer, 0)) > 0) {
                    if (!sendAll(client, buffer, static_cast<size_t>(got)))
                        break;
                }
            }
            // Sockets leave the set before they are closed. The system may give a closed
            // descriptor's number to a new socket, which stop would then shut down by mistake.
            state->untrack(backend);
        }
        if (backend >= 0)
            ::close(backend);
    }
    state->untrack(client);
    ::shutdown(client, SHUT_RDWR);
    ::close(client);

    // This comes last, since stop may return as soon as the count reaches zero.
    std::lock_guard lock(state->mutex);
    --state->activeConnections;
    state->idle.notify_all();
}
} // namespace

RequestLineRelay::RequestLineRelay()
    : m_state(std::make_shared<State>())
{
}

RequestLineRelay::~RequestLineRelay()
{
    stop();
}

int RequestLineRelay::start(int port, int backendPort)
{
    // Each start gets a new State, as stopping stays set in the old one; the garbage setting is
    // carried over so that it may be chosen before starting.
    const bool garbage = m_state->garbage;
    m_state = std::make_shared<State>();
    m_state->garbage = garbage;
    m_state->backendPort = backendPort;
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener < 0)
        return -1;
    const int yes = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // getsockname fills in the port really bound, which is how a request for port 0 learns its
    // number.
    if (::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(listener, 128) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        ::close(listener);
        return -1;
    }
    m_state->listener = listener;
    // The thread holds its own reference to the State, as each serve thread does.
    m_state->acceptor = std::thread([state = m_state] {
        for (;;) {
            const int client = ::accept(state->listener, nullptr, nullptr);
            if (client < 0) {
                if (state->stopping)
                    return;
                continue;
            }
            if (!state->track(client)) {
                ::close(client);
                return;
            }
            {
                // Counted before the thread exists, so that stop cannot see zero while a
                // connection is about to be served.
                std::lock_guard lock(state->mutex);
                ++state->activeConnections;
            }
            std::thread(serve, state, client).detach();
        }
    });
    return ntohs(address.sin_port);
}

void RequestLineRelay::setAnswerWithGarbage(bool garbage)
{
    m_state->garbage = garbage;
}

void RequestLineRelay::stop()
{
    // Nothing to do before a successful start or after an earlier stop, so the destructor may call
    // this again.
    if (m_state->listener < 0)
        return;
    {
        std::lock_guard lock(m_state->mutex);
        // Set before the listener is shut down, so that the acceptor, woken by a failing accept,
        // finds it and returns.
        m_state->stopping = true;
        for (int fd : m_state->openSockets)
            ::shutdown(fd, SHUT_RDWR);
    }
    ::shutdown(m_state->listener, SHUT_RDWR);
    if (m_state->acceptor.joinable())
        m_state->acceptor.join();
    ::close(m_state->listener);
    m_state->listener = -1;
    // With the acceptor joined the count can only fall, so zero means that every connection has
    // finished.
    std::unique_lock lock(m_state->mutex);
    m_state->idle.wait(lock, [&] { return m_state->activeConnections == 0; });
}

} // namespace standin
