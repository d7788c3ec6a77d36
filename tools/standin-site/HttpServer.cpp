/*
 * Serves HTTP on the loopback address with blocking calls: one thread accepts connections, and
 * each connection gets a detached thread of its own. There serve() reads a request, lets the
 * handler fill an HttpAnswer and has send() write it as raw bytes, an ordinary response or chunks.
 * The threads share one State through shared_ptr, so it lives until the last of them lets go.
 * stop() wakes them by shutting their sockets down, then waits until they are done.
 */
#include "tools/standin-site/HttpServer.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/chunk_encode.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

#include <sys/socket.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

namespace standin {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

namespace {
// A request over either limit makes the read fail, which ends the connection without calling the
// handler.
constexpr std::uint32_t MaxHeadBytes = 64 * 1024;
constexpr std::uint64_t MaxBodyBytes = 4 * 1024 * 1024;
} // namespace

// The mutex guards openSockets, activeConnections and stopping. The handler is called without it,
// from several connection threads at once if need be, so whatever state it shares needs its own
// protection.
struct HttpServer::State
{
    explicit State(Handler handler)
        : handler(std::move(handler))
    {
    }

    Handler handler;
    asio::io_context io;
    std::unique_ptr<tcp::acceptor> acceptor;
    std::thread acceptorThread;
    std::mutex mutex;
    std::condition_variable idle;
    std::set<int> openSockets;
    int activeConnections = 0;
    bool stopping = false;

    bool track(int fd)
    {
        // Testing stopping and adding the descriptor under one lock leaves no gap: a socket is
        // either in the set when stop() walks it or refused here.
        const std::lock_guard lock(mutex);
        if (stopping)
            return false;
        openSockets.insert(fd);
        ++activeConnections;
        return true;
    }

    void untrack(int fd)
    {
        const std::lock_guard lock(mutex);
        openSockets.erase(fd);
        --activeConnections;
        idle.notify_all();
    }

    // Answers the connection's requests until the client ends it or the server stops: an idle
    // kept-alive connection keeps its thread until then.
    void serve(tcp::socket &socket)
    {
        boost::system::error_code error;
        boost::beast::flat_buffer buffer;
        for (;;) {
            // A parser takes one message, so each turn needs a new one. The buffer stays, since it
            // may already hold the start of the next request.
            http::request_parser<http::string_body> parser;
            parser.header_limit(MaxHeadBytes);
            parser.body_limit(MaxBodyBytes);
            http::read(socket, buffer, parser, error);
            if (error)
                return;
            const HttpRequest request = parser.release();
            HttpAnswer answer;
            answer.response.version(request.version());
            handler(request, answer);
            if (!send(socket, request, answer))
                return;
        }
    }

    // Sends the answer; false when the connection is to be closed after it.
    static bool send(tcp::socket &socket, const HttpRequest &request, HttpAnswer &answer)
    {
        boost::system::error_code error;
        if (answer.raw) {
            // The bytes go out as they are, with no header added, and closing the connection marks
            // their end.
            asio::write(socket, asio::buffer(*answer.raw), error);
            return false;
        }
        HttpResponse &response = answer.response;
        if (!answer.stream) {
            response.keep_alive(request.keep_alive());
            // Sets the length from the body, by which the client finds the answer's end on a
            // connection that stays open.
            response.prepare_payload();
            http::write(socket, response, error);
            return !error && response.keep_alive();
        }

        // Takes over the status and the header fields alone; the body comes from the stream
        // function.
        http::response<http::empty_body> head{response.base()};
        head.chunked(true);
        head.keep_alive(false);
        http::response_serializer<http::empty_body> serializer{head};
        http::write_header(socket, serializer, error);
        bool clientThere = !error;
        answer.stream([&](std::string_view chunk) {
            // A chunk of size zero would end the body, so empty ones are skipped. After a failed
            // write, nothing more is sent and the stream function gets false each time.
            if (clientThere && !chunk.empty()) {
                asio::write(socket, http::make_chunk(asio::buffer(chunk.data(), chunk.size())), error);
                clientThere = !error;
            }
            return clientThere;
        });
        if (clientThere)
            asio::write(socket, http::make_chunk_last(), error);
        return false;
    }
};

HttpServer::HttpServer(Handler handler)
    : m_state(std::make_shared<State>(std::move(handler)))
{
}

HttpServer::~HttpServer()
{
    stop();
}

int HttpServer::start(int port)
{
    stop();
    // stopping is never set back to false, so a restart needs a fresh State; the handler moves
    // over to it.
    m_state = std::make_shared<State>(std::move(m_state->handler));
    boost::system::error_code error;
    auto acceptor = std::make_unique<tcp::acceptor>(m_state->io);
    const tcp::endpoint endpoint(asio::ip::address_v4::loopback(), static_cast<unsigned short>(port));
    acceptor->open(endpoint.protocol(), error);
    if (!error)
        acceptor->set_option(tcp::acceptor::reuse_address(true), error);
    if (!error)
        acceptor->bind(endpoint, error);
    if (!error)
        acceptor->listen(asio::socket_base::max_listen_connections, error);
    if (error)
        throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + error.message());
    // With port 0 the system picks a free port, so the number is read back from the socket.
    const int listening = acceptor->local_endpoint().port();
    m_state->acceptor = std::move(acceptor);

    m_state->acceptorThread = std::thread([state = m_state] {
        for (;;) {
            boost::system::error_code acceptError;
            tcp::socket socket = state->acceptor->accept(acceptError);
            if (acceptError) {
                const std::lock_guard lock(state->mutex);
                // A failed accept ends the thread only once stop() has begun; after other errors
                // it tries again.
                if (state->stopping)
                    return;
                continue;
            }
            const int fd = socket.native_handle();
            if (!state->track(fd))
                return;
            // The socket closes after it is untracked, so that its descriptor, once reused, is not lost.
            std::thread([state, socket = std::move(socket), fd]() mutable {
                state->serve(socket);
                state->untrack(fd);
            }).detach();
        }
    });
    return listening;
}

void HttpServer::stop()
{
    const std::shared_ptr<State> state = m_state;
    // Nothing is listening, either before a successful start() or after an earlier stop(), so a
    // repeated call does nothing.
    if (!state->acceptor)
        return;
    {
        const std::lock_guard lock(state->mutex);
        state->stopping = true;
        // Wakes the threads blocked in accept and in reads; each closes its own socket.
        ::shutdown(state->acceptor->native_handle(), SHUT_RDWR);
        for (const int fd : state->openSockets)
            ::shutdown(fd, SHUT_RDWR);
    }
    // Once this thread has ended, no connection can be added, so the count below can only fall.
    if (state->acceptorThread.joinable())
        state->acceptorThread.join();
    std::unique_lock lock(state->mutex);
    // A running handler or stream function must return before its connection is counted out, so
    // stop() must not be called from within one: it would wait for itself.
    state->idle.wait(lock, [&] { return state->activeConnections == 0; });
    lock.unlock();
    state->acceptor.reset();
}

} // namespace standin
