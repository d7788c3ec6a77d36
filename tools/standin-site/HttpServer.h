#pragma once

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace standin {

using HttpRequest = boost::beast::http::request<boost::beast::http::string_body>;
using HttpResponse = boost::beast::http::response<boost::beast::http::string_body>;

// What a handler answers to one request.
struct HttpAnswer
{
    // Sent as it stands, unless one of the two below is set.
    HttpResponse response{boost::beast::http::status::ok, 11};
    // The body sent in chunks as the function writes them, after the response's status and headers.
    // Writing returns false once the client has gone.
    using ChunkWriter = std::function<bool(std::string_view)>;
    std::function<void(const ChunkWriter &)> stream;
    // Bytes sent in place of any answer, after which the connection is closed: for a broken server.
    std::optional<std::string> raw;
};

// A small HTTP/1.1 server on a loopback port, one thread per connection so that a handler may take
// its time. Request targets are taken as the client sent them, including absolute addresses (as a
// proxy is asked) and queries that hold more than one '?'.
class HttpServer
{
public:
    using Handler = std::function<void(const HttpRequest &, HttpAnswer &)>;

    explicit HttpServer(Handler handler);
    ~HttpServer();
    HttpServer(const HttpServer &) = delete;
    HttpServer &operator=(const HttpServer &) = delete;

    // Listens on 127.0.0.1 at the port (0: any free one). Returns the port listened on; throws on failure.
    int start(int port);
    // Stops listening, ends every open connection and waits for every handler to return.
    void stop();

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace standin
