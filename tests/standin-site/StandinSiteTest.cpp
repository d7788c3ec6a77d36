#include "tools/standin-site/StandinSite.h"

#include "site/SiteEndpoints.h"
#include "tools/standin-site/ConnectedMovies.h"
#include "tools/standin-site/FlvStream.h"
#include "tools/standin-site/NoisyFlvStream.h"

#include <QUrl>

#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <utility>

namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// A client that speaks to the site byte for byte, as the engine does through its proxy.
class RawClient
{
public:
    // Connects at once and blocks until connected. A refused connection throws, which fails the
    // test, so the site must already be listening.
    explicit RawClient(int port)
        : m_socket(m_io)
    {
        m_socket.connect(tcp::endpoint(asio::ip::address_v4::loopback(), static_cast<unsigned short>(port)));
    }

    // Returns once all the bytes are handed to the socket, or throws. It waits for no answer, so
    // several requests can be sent before the first answer is read.
    void send(const std::string &bytes) { asio::write(m_socket, asio::buffer(bytes)); }

    // One answer whose length its head gives, or what came until the site closed. Bytes of a next
    // answer that came with it are kept for the next call.
    std::string receiveAnswer()
    {
        char buffer[4096];
        for (;;) {
            // Both searches start at the front of the buffer, so the buffer has to begin where an
            // answer begins. That is why a returned answer is erased from it.
            const size_t headEnd = m_received.find("\r\n\r\n");
            const size_t lengthAt = m_received.find("Content-Length: ");
            // The length has to stand before the blank line: the same words in a body, or in the
            // head of a following answer, must not be taken for this answer's header.
            if (headEnd != std::string::npos && lengthAt != std::string::npos && lengthAt < headEnd) {
                // The 4 skips the blank line, the 16 is the size of "Content-Length: ", and stoul
                // stops at the line's end. With the head ending at 40 and a length of 5, the
                // answer is the first 49 bytes.
                const size_t end = headEnd + 4 + std::stoul(m_received.substr(lengthAt + 16));
                if (m_received.size() >= end) {
                    std::string answer = m_received.substr(0, end);
                    m_received.erase(0, end);
                    return answer;
                }
            }
            boost::system::error_code error;
            const size_t got = m_socket.read_some(asio::buffer(buffer), error);
            m_received.append(buffer, got);
            // An answer without a length, such as a chunked one, comes back only here, so the call
            // blocks until the site closes. The exchange empties the buffer, so a further call
            // does not return the same bytes again.
            if (error)
                return std::exchange(m_received, {});
        }
    }

    // Reads until what came holds the text; false if the site closed first.
    bool receiveUntil(const std::string &text)
    {
        char buffer[4096];
        // The whole buffer is searched after each read, so a text split between two reads is still
        // found. Nothing is removed, which lets received() show the head that came before the
        // text.
        while (m_received.find(text) == std::string::npos) {
            boost::system::error_code error;
            const size_t got = m_socket.read_some(asio::buffer(buffer), error);
            m_received.append(buffer, got);
            if (error)
                return m_received.find(text) != std::string::npos;
        }
        return true;
    }

    // Everything that came so far.
    const std::string &received() const { return m_received; }

    // Blocks until a byte or the end of the connection comes. A byte that was still waiting gives
    // false and is lost to the buffer, so what the site sent has to be read first.
    bool closedBySite()
    {
        char byte;
        boost::system::error_code error;
        m_socket.read_some(asio::buffer(&byte, 1), error);
        // A reset counts as closed too: a peer that closes with unread bytes may send one in place
        // of an orderly end.
        return error == asio::error::eof || error == asio::error::connection_reset;
    }

private:
    // Declared before the socket, which is built from it and must be destroyed before it.
    asio::io_context m_io;
    tcp::socket m_socket;
    std::string m_received;
};

// The whole address goes in the request line, as a client writes it to a proxy, while the Host
// header names another host. A site that went by the header would log the wrong address. Extra
// headers must each bring their own line end.
std::string get(const std::string &url, const std::string &extraHeaders = {})
{
    return "GET " + url + " HTTP/1.1\r\nHost: ignored.example\r\n" + extraHeaders + "\r\n";
}

// Without a line end the search gives npos and the whole text comes back, so an empty answer gives
// an empty status line and a failed comparison, not an exception.
std::string statusLine(const std::string &answer)
{
    return answer.substr(0, answer.find("\r\n"));
}

class StandinSiteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The port is asked for after the start, and the client connects to it right away.
        site.start();
        client = std::make_unique<RawClient>(site.port());
    }

    // The name and password are the ones the sign-in test posts. The client, declared after the
    // site, is destroyed first, so its connection is gone before the site is taken down.
    standin::StandinSite site{standin::SiteSettings{"demo", "secret-pw", false}};
    std::unique_ptr<RawClient> client;
};

TEST_F(StandinSiteTest, TakesTheBroadcastAddressWithItsSecondQuestionMarkAsSent)
{
    const std::string url = site::BroadcastAddress(1700000000).toStdString();
    client->send(get(url));

    EXPECT_EQ(statusLine(client->receiveAnswer()), "HTTP/1.1 200 OK");
    // Looked up after the answer has come, so the request has reached the site by then. The
    // address is compared whole, query included.
    EXPECT_EQ(site.log().countFor(url), 1);
}

TEST_F(StandinSiteTest, AnswersEveryRequestOfAKeptAliveConnection)
{
    const std::string broadcast = site::BroadcastAddress(1).toStdString();
    const std::string videoPage = site::VideoPageUrl().toStdString();
    // Both requests go out in one write, so the second may reach the site together with the first.
    // The answers have to come back in order, one for each receiveAnswer call.
    client->send(get(broadcast) + get(videoPage));

    EXPECT_EQ(statusLine(client->receiveAnswer()), "HTTP/1.1 200 OK");
    EXPECT_EQ(statusLine(client->receiveAnswer()), "HTTP/1.1 200 OK");
    EXPECT_EQ(site.log().countFor(broadcast), 1);
    EXPECT_EQ(site.log().countFor(videoPage), 1);
}

TEST_F(StandinSiteTest, SignsInFromAPostedFormAndSendsTheVisitorBackToTheSitesOwnAddress)
{
    struct Case
    {
        const char *password;
        const char *expectedStatus;
        bool signedIn;
    };
    const std::string returnUrl = site::BroadcastAddress(5).toStdString();
    // A right password is answered with a redirect and a session cookie, a wrong one with an
    // ordinary 200 page and no cookie, so the status alone does not mean an error.
    for (const Case &c : {Case{"secret-pw", "HTTP/1.1 302 Found", true}, Case{"wrong", "HTTP/1.1 200 OK", false},
                          Case{"secret+pw", "HTTP/1.1 200 OK", false}}) {
        SCOPED_TRACE(c.password);
        // A connection of its own for each attempt, so no bytes left from one answer are read as
        // part of the next.
        RawClient login(site.port());
        // '+' is a space in a form and "%3F" a '?', as a browser sends them.
        std::string encodedReturn = returnUrl;
        // The position needs no step forward after a replacement: "%3F" holds no question mark, so
        // the next search moves past it and the loop ends.
        for (size_t at = 0; (at = encodedReturn.find('?', at)) != std::string::npos;)
            encodedReturn.replace(at, 1, "%3F");
        // Only question marks were encoded, so the return address must hold no '&', '+' or '%'
        // that the form's decoding would change.
        const std::string form = std::string("user=demo&password=") + c.password + "&ReturnUrl=" + encodedReturn;
        login.send("POST " + site::LoginPageUrl().toStdString() + " HTTP/1.1\r\nHost: x\r\n"
                   "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: "
                   + std::to_string(form.size()) + "\r\n\r\n" + form);

        const std::string answer = login.receiveAnswer();
        EXPECT_EQ(statusLine(answer), c.expectedStatus);
        EXPECT_EQ(answer.find("Set-Cookie: standin_session=") != std::string::npos, c.signedIn);
        if (c.signedIn)
            EXPECT_NE(answer.find("Location: " + returnUrl + "\r\n"), std::string::npos) << answer;
    }
}

TEST_F(StandinSiteTest, ABrokenServerSendsAnUntrustworthyHeadAndHangsUp)
{
    site.setFault(standin::SiteFault::Garbage);
    client->send(get(site::VideoPageUrl().toStdString()));

    // The reader goes by the first length, 10. Had the site sent more than that body, the next
    // check would find a byte instead of the closed connection.
    const std::string answer = client->receiveAnswer();
    EXPECT_NE(answer.find("Content-Length: 10\r\nContent-Length: 99"), std::string::npos);
    EXPECT_TRUE(client->closedBySite());
}

TEST_F(StandinSiteTest, StopsWithoutWaitingOutAHeldPageOrAnIdleClient)
{
    // Connects and sends nothing, so the site has a connection open with no request on it when it
    // is stopped.
    RawClient idle(site.port());
    // The longest the site holds a page.
    client->send(get("http://" + site::TradeHost().toStdString() + "/xysc/slow.aspx?seconds=120"));
    // The page's first part has come: the rest is held.
    ASSERT_TRUE(client->receiveUntil("正在读取赔率"));

    // The bound only has to tell a stop that waits out the held page from one that does not.
    auto stopped = std::async(std::launch::async, [this] { site.stop(); });
    // Half of the 120 seconds the page is held for, so a stop that waits for the page cannot be
    // ready in time.
    EXPECT_EQ(stopped.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "the held page kept the site up";
    // Waits even after a timeout, so the idle connection is looked at only once the stop has
    // returned.
    stopped.wait();
    EXPECT_TRUE(idle.closedBySite());
}

TEST_F(StandinSiteTest, ServedAnswersCarryTheirOwnHeadersWholeOrStreamed)
{
    const std::string address = "http://" + site::VideoHost().toStdString() + "/served/live.flv";
    const struct
    {
        const char *answer;
        bool streamed;
        std::string framing;
        std::string body;
    } cases[] = {
        {"whole", false, "Content-Length: 5\r\n", "\r\n\r\nhello"},
        // Each write a chunk, as the writer wrote it; the last chunk, empty, ends the answer.
        {"streamed", true, "Transfer-Encoding: chunked\r\n", "\r\n\r\n2\r\nhe\r\n3\r\nllo\r\n0\r\n\r\n"},
    };
    // Both cases use the same address, so the second pass also needs the later serve call to take
    // the place of the first. The X-Standin-Case header tells which answer came.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        standin::ServedAnswer served;
        served.contentType = "video/x-flv";
        served.headers = {{"Access-Control-Allow-Origin", "*"}, {"X-Standin-Case", c.answer}};
        if (c.streamed)
            served.stream = [](const standin::HttpAnswer::ChunkWriter &write) { write("he") && write("llo"); };
        else
            served.body = "hello";
        site.serve(address, served);

        RawClient client(site.port());
        // The answer was registered without a query and is asked for with one: the query must not
        // keep the address from matching.
        client.send(get(address + "?any=query"));
        const std::string answer = client.receiveAnswer();
        EXPECT_EQ(statusLine(answer), "HTTP/1.1 200 OK");
        for (const std::string &header : {std::string("Content-Type: video/x-flv\r\n"),
                                          std::string("Access-Control-Allow-Origin: *\r\n"),
                                          "X-Standin-Case: " + std::string(c.answer) + "\r\n", c.framing})
            EXPECT_NE(answer.find(header), std::string::npos) << header << " in " << answer;
        // Checked first because the subtraction below would wrap round for a shorter answer and
        // substr would throw.
        ASSERT_GE(answer.size(), c.body.size());
        // The expected text begins with the blank line, so a match at the very end shows that
        // nothing stands between head and body or after the body.
        EXPECT_EQ(answer.substr(answer.size() - c.body.size()), c.body);
    }
}

// An address on this computer carries its port: the tests that look for a request there name it with
// the port, and a request for the same path on another port, or none, is another address.
TEST_F(StandinSiteTest, NamesAnAddressWithThePortItsRequestNamed)
{
    standin::ServedAnswer here;
    here.body = "here";
    site.serve("http://127.0.0.1:4321/port/served", here);
    site.serve("http://[::1]:4321/port/served", here);
    // The requests name their address in two ways: whole in the request line, where the differing
    // Host header must not count, or as a path with the host and port in the Host header.
    const struct
    {
        std::string request;
        std::string logged;
        const char *status;
    } cases[] = {
        {get("http://127.0.0.1:4321/port/served?case=absolute"), "http://127.0.0.1:4321/port/served?case=absolute", "HTTP/1.1 200 OK"},
        {"GET /port/served?case=host-header HTTP/1.1\r\nHost: 127.0.0.1:4321\r\n\r\n",
         "http://127.0.0.1:4321/port/served?case=host-header", "HTTP/1.1 200 OK"},
        {get("http://[::1]:4321/port/served?case=ipv6"), "http://[::1]:4321/port/served?case=ipv6", "HTTP/1.1 200 OK"},
        {get("http://127.0.0.1/port/served?case=no-port"), "http://127.0.0.1/port/served?case=no-port", "HTTP/1.1 403 Forbidden"},
        {get("http://127.0.0.1:4322/port/served?case=other-port"), "http://127.0.0.1:4322/port/served?case=other-port",
         "HTTP/1.1 403 Forbidden"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.logged);
        RawClient client(site.port());
        client.send(c.request);
        EXPECT_EQ(statusLine(client.receiveAnswer()), c.status);
        // Holds for the refused requests too: a 403 is logged under the address asked for, port
        // included.
        EXPECT_EQ(site.log().countFor(c.logged), 1);
    }
    // Only the request without a port matches: in the others a colon, not a slash, follows the
    // host.
    EXPECT_EQ(site.log().countStartingWith("http://127.0.0.1/port/"), 1);
}

TEST_F(StandinSiteTest, ServedStreamGoesOnUntilTheClientGoes)
{
    const std::string address = "http://" + site::VideoHost().toStdString() + "/served/endless";
    // Shared because a promise can be moved but not copied, and a lambda that held one itself
    // could not be copied either.
    auto ended = std::make_shared<std::promise<int>>();
    std::future<int> chunksWritten = ended->get_future();
    standin::ServedAnswer served;
    served.stream = [ended](const standin::HttpAnswer::ChunkWriter &write) {
        int chunks = 0;
        // A write that returns false is the stream's only sign that the client has gone, and the
        // only way out of this loop. The failed write is not counted.
        while (write("tick")) {
            ++chunks;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ended->set_value(chunks);
    };
    site.serve(address, served);
    client->send(get(address));

    const std::string chunk = "4\r\ntick\r\n";
    ASSERT_TRUE(client->receiveUntil(chunk + chunk + chunk));
    // At 10 milliseconds a chunk, this leaves time for many more writes. A timeout is the wanted
    // result: the writer is still at work.
    EXPECT_EQ(chunksWritten.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout)
        << "the stream ended while the client was there";
    // Destroys the client, which closes its socket. The writer notices at a later write, hence the
    // generous wait that follows.
    client.reset();
    ASSERT_EQ(chunksWritten.wait_for(std::chrono::seconds(20)), std::future_status::ready)
        << "the stream went on writing to nobody";
    EXPECT_GE(chunksWritten.get(), 3);
}

// For the benchmarks: the movie address serves the stream player, which plays the noisy stream from
// the host asked for, the movie's own (the video host) or another of the site's; the stream is
// readable from any origin.
TEST(StandinSiteStreamMovieTest, MovieAddressPlaysTheNoisyStreamFromTheHostAskedFor)
{
    const struct
    {
        const char *name;
        standin::StreamMovie where;
        QString host;
    } cases[] = {
        {"own host", standin::StreamMovie::OwnHost, site::VideoHost()},
        {"other host", standin::StreamMovie::OtherHost, site::SiteHost()},
    };
    // Made by a separate stream object, so the comparison needs frame 0 to come out the same from
    // each one.
    const std::string firstFrame = standin::NoisyFlvStream().frameTag(0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        standin::SiteSettings settings;
        settings.streamMovie = c.where;
        // A site for each case, since the choice of host is handed over when the site is built.
        standin::StandinSite site(settings);
        site.start();
        const std::string stream = standin::StandinSite::streamAddress(c.where);
        EXPECT_EQ(QUrl(QString::fromStdString(stream)).host(), c.host);

        RawClient client(site.port());
        client.send(get(site::PlayerMovieUrl().toStdString()));
        const std::string movie = client.receiveAnswer();
        EXPECT_EQ(statusLine(movie), "HTTP/1.1 200 OK");
        EXPECT_EQ(movie.substr(movie.find("\r\n\r\n") + 4), standin::ConnectedMovies::streamPlayer(stream));

        // Sent on the connection that fetched the movie. The whole movie answer was taken out of
        // the buffer, so the buffer starts with the stream's head.
        client.send(get(stream));
        // The stream has no length to read by, so the test waits for a known text. The frame has
        // to lie in one chunk: a chunk boundary inside it would break the match.
        ASSERT_TRUE(client.receiveUntil(firstFrame));
        const std::string &answer = client.received();
        // The 2 keeps the line end of the last header, so the searches below, which include it,
        // can match that header as well.
        const std::string head = answer.substr(0, answer.find("\r\n\r\n") + 2);
        EXPECT_EQ(statusLine(head), "HTTP/1.1 200 OK");
        for (const char *header : {"Content-Type: video/x-flv\r\n", "Access-Control-Allow-Origin: *\r\n",
                                   "Transfer-Encoding: chunked\r\n"})
            EXPECT_NE(head.find(header), std::string::npos) << header;
        // A missing FLV header gives npos, the largest value, and fails this as well.
        EXPECT_LT(answer.find(standin::FlvStream::header()), answer.find(firstFrame)) << "the FLV header first";
    }
}

} // namespace
