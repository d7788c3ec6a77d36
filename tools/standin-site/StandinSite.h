#pragma once

#include "tools/standin-site/HttpServer.h"
#include "tools/standin-site/RequestLog.h"
#include "tools/standin-site/SessionStore.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace standin {

class NoisyFlvStream;
class H264FlvStream;

// Where the stream player's stream is, when the movie address serves the stream player.
enum class StreamMovie {
    None,      // the movie address serves the race
    OwnHost,   // the stream is on the movie's own host, the video host
    OtherHost, // the stream is on another of the site's hosts
};

struct SiteSettings
{
    std::string demoUser = "demo";
    std::string demoPassword;
    // Every visitor counts as signed in (for benchmarks, which start with empty profiles).
    bool everyoneSignedIn = false;
    // The movie address serves the race as a real Flash movie (SWF) instead of the HTML5 page.
    bool swfMovie = false;
    // The movie address serves ConnectedMovies' stream player, which plays NoisyFlvStream from
    // streamAddress(): for the benchmarks of what a stream costs on its way to the player. It wins
    // over swfMovie.
    StreamMovie streamMovie = StreamMovie::None;
    // With a bit rate, in Mbit/s, the stream is H264FlvStream at that rate (its pictures padded with
    // filler) instead of NoisyFlvStream: a live stream of a high bit rate for the long benchmark.
    int h264StreamMegabits = 0;
    // A folder whose files the video host serves under /emulator/ (the Flash emulator's own files, for
    // the benchmark that plays the movie in the emulator placed in a bare page); empty for none.
    std::string emulatorFiles;
};

// How the login check answers a visitor who is not signed in.
enum class AnonymousCheckAnswer {
    PlainAnswer,     // a page without the pass text
    RedirectToLogin, // a redirect to the login page carrying the check address
    AlternateByVisitor, // odd visitors get the plain answer, even ones the redirect
};

// Faults the stand-in site can be told to show, for the tests of how the viewer copes.
enum class SiteFault {
    None,
    ServerError,      // every answer is a 500
    Garbage,          // every answer is a broken HTTP answer
    Hold,             // no answer comes while the fault lasts (30 s at most)
    HugeCheckAnswer,  // the login check answers with 20 MB, the pass text at the end
    ImageCheckAnswer, // the login check answers with a picture
};

// What a test has the site answer at one address, in place of the site's own page: a page, or a
// redirect when location is set.
struct ServedAnswer
{
    int status = 200;
    std::string contentType = "text/html; charset=utf-8";
    std::string body;
    std::string location;
    // Headers sent besides those above, by name and value, such as {"Access-Control-Allow-Origin", "*"}.
    std::vector<std::pair<std::string, std::string>> headers;
    // When set, the body is what this writes, sent in chunks as it writes them, in place of body: for
    // answers that never end. It is called for each request, and should return once writing fails.
    std::function<void(const HttpAnswer::ChunkWriter &)> stream;
};

// A local stand-in for the lottery website and the video host: one HTTP server on a loopback port
// that answers for the four hosts of the build by the request's host, as a proxy would be asked.
class StandinSite
{
public:
    explicit StandinSite(SiteSettings settings = {});
    ~StandinSite();
    StandinSite(const StandinSite &) = delete;
    StandinSite &operator=(const StandinSite &) = delete;

    // Listens on 127.0.0.1 at the port, or at a free one for 0; returns the port. Throws on failure.
    int start(int port = 0);
    void stop();
    int port() const { return m_port; }

    const SiteSettings &settings() const { return m_settings; }
    // Where the stream player's stream is served, for the setting; empty for StreamMovie::None.
    static std::string streamAddress(StreamMovie where);
    // The stream the stream player plays, or null when the movie address serves the race.
    const NoisyFlvStream *movieStream() const { return m_movieStream.get(); }
    void setAnonymousCheckAnswer(AnonymousCheckAnswer answer) { m_anonymousAnswer = answer; }
    void setSwfMovie(bool swfMovie) { m_swfMovie = swfMovie; }
    void setFault(SiteFault fault);
    SessionStore &sessions() { return m_sessions; }
    // Answers requests for the address (scheme, host and path; any query) with the answer, until
    // forgetServed(). For tests of hostile or unusual pages.
    void serve(const std::string &address, ServedAnswer answer);
    void forgetServed();
    RequestLog &log() { return m_log; }

    // Where a request was sent: host, path and query as the browser named them.
    struct Target;

private:
    void answer(const HttpRequest &request, HttpAnswer &answer);
    void answerLoginCheck(const HttpRequest &request, const Target &target, HttpResponse &response);
    void answerLogin(const HttpRequest &request, const Target &target, HttpResponse &response);
    void answerSlowly(const Target &target, HttpAnswer &answer);
    // Answers as the fault asks; false when there is none for this request.
    bool answerWithFault(const Target &target, HttpAnswer &answer);
    bool signedIn(const HttpRequest &request) const;
    bool answerAsServed(const Target &target, HttpAnswer &answer);
    // The benchmarks' page of a first movie and its movies; false for any other address.
    bool answerFirstMovieBench(const Target &target, HttpResponse &response);
    // The stream player at the movie address and its stream; false for any other address.
    bool answerStreamMovie(const Target &target, HttpAnswer &answer);
    bool answerEmulatorFile(const Target &target, HttpAnswer &answer);

    SiteSettings m_settings;
    std::unique_ptr<const NoisyFlvStream> m_movieStream;
    std::unique_ptr<const H264FlvStream> m_h264Stream;
    std::atomic<bool> m_stopping{false};
    std::atomic<SiteFault> m_fault{SiteFault::None};
    std::atomic<AnonymousCheckAnswer> m_anonymousAnswer{AnonymousCheckAnswer::AlternateByVisitor};
    std::atomic<bool> m_swfMovie;
    HttpServer m_server;
    RequestLog m_log;
    SessionStore m_sessions;
    std::mutex m_servedMutex;
    std::map<std::string, ServedAnswer> m_served;
    int m_port = 0;
};

} // namespace standin
