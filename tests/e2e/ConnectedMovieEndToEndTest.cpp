#include "tests/e2e/MovieEndToEndTest.h"

#include "tools/standin-site/ConnectedMovies.h"
#include "tools/standin-site/FlvStream.h"
#include "tools/standin-site/H264FlvStream.h"
#include "tools/standin-site/HostileMovies.h"

#include "flash/FlashEmulatorFiles.h"
#include "flash/FlashEmulatorScheme.h"

#include <QDir>
#include <QPointer>
#include <QScopeGuard>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>

#include <atomic>
#include <memory>


namespace {

using standin::ConnectedMovies;
using standin::FlvStream;

// The answers of a stream being written: each player holds one for as long as it plays.
struct StreamsWritten
{
    std::atomic<int> streaming{0};
    std::atomic<int> started{0};
    std::atomic<bool> firstEnded{false};
};

// Movies that reach their host and their page as they did under Flash Player, on the real engine.
class ConnectedMovieEndToEnd : public MovieEndToEndTest
{
protected:
    // A page whose own scripts record what reaches them in an attribute, where the tests read it:
    // pageAnswer() answers its argument with "!" after it, pageReport() only records. The page calls
    // a movie's callback when the tests ask it to, with an event, and records what the call returned.
    static QString pageWithScripts(const QString &body)
    {
        return QStringLiteral(R"(<html><head><script>%1
document.addEventListener('call-movie', function (event) {
    var call = JSON.parse(event.detail), holder = document.querySelector(call.on);
    if (typeof holder[call.name] === 'function') record('result:' + holder[call.name](call.argument)); else record('no ' + call.name + ' on ' + call.on);
});
</script></head><body style="margin:0">%2</body></html>)")
            .arg(recordingScript(), body);
    }
    // Has the page's own script call the movie's callback on the element.
    void callMovie(TWebBrowser *browser, const char *on, const char *name, const char *argument)
    {
        runScript(browser, QStringLiteral("document.dispatchEvent(new CustomEvent('call-movie', { detail: JSON.stringify({ on: '%1', name: '%2', argument: '%3' }) })); true")
                               .arg(QLatin1String(on), QLatin1String(name), QLatin1String(argument)));
    }
    static QString videoAddress(const char *path) { return QStringLiteral("http://") + site::VideoHost() + QLatin1String(path); }
    static QString siteAddress(const char *path) { return QStringLiteral("http://") + site::SiteHost() + QLatin1String(path); }

    // Serves an endless H.264 stream of about 8 Mbit/s at the address.
    static std::shared_ptr<StreamsWritten> serveHeavyStream(const QString &address)
    {
        const auto streams = std::make_shared<StreamsWritten>();
        standin::ServedAnswer answer;
        answer.contentType = "video/x-flv";
        answer.stream = [streams](const standin::HttpAnswer::ChunkWriter &write) {
            ++streams->streaming;
            const bool first = ++streams->started == 1;
            const auto ended = qScopeGuard([&] {
                if (first)
                    streams->firstEnded = true;
                --streams->streaming;
            });
            standin::H264FlvStream(100000).writeEndless(write);
        };
        ViewerHarness::site().serve(text(address), answer);
        return streams;
    }
    // Whether the changing part of the live player's stream shows each of its colours in turn.
    bool livePictureMoves()
    {
        for (const standin::SwfColour colour : {FlvStream::ChangingColours[0], FlvStream::ChangingColours[1], FlvStream::ChangingColours[0]}) {
            if (!waitUntil([&] { return showsOnStage(form->WbVideo, colour, ConnectedMovies::ChangingPoint); }, 5000))
                return false;
        }
        return true;
    }
};

struct ScriptAccessCase
{
    const char *name;
    const char *grant; // the embed's allowscriptaccess, or nullptr for none
    bool reaches;
};

class ScriptAccessTest : public ConnectedMovieEndToEnd, public ::testing::WithParamInterface<ScriptAccessCase>
{
protected:
    // The address, on the movie's own host, that the movie of that name requests once it has made its
    // attempt (the movies' marker address).
    static QString markerFor(const QString &name) { return tradeAddress("/connected/") + name + QStringLiteral(".tried"); }
    // Plays the movie on a page of the betting tab, embedded with the row's grant; each name a page and
    // a movie address of its own. The movies have no time limit to start in: however slow the machine,
    // the page completes and the movie shows.
    void playOnPage(const std::string &movie, standin::SwfColour colour, const QString &name = QStringLiteral("movie"))
    {
        const QString movieAddress = tradeAddress("/connected/") + name + QStringLiteral(".swf");
        const QString page = tradeAddress("/connected/") + name + QStringLiteral(".html");
        serveMovie(movieAddress, movie);
        serveAt(markerFor(name), std::string(), "text/plain");
        const QString grant = GetParam().grant ? QStringLiteral("allowscriptaccess=\"%1\"").arg(QLatin1String(GetParam().grant)) : QString();
        servePage(page, pageWithScripts(QStringLiteral("<object id=\"player1\"><embed id=\"player1\" src=\"%1\" width=\"600\" height=\"400\" %2></object>")
                                            .arg(movieAddress, grant)));
        showBettingTab();
        form->WbBetPage->Navigate(page);
        // The page first: the movie on the page before may show the same colour.
        ASSERT_TRUE(waitForPage(form->WbBetPage, page, HungTestMilliseconds)) << form->WbBetPage->LocationURL().toStdString();
        ASSERT_TRUE(waitUntil([&] { return shows(form->WbBetPage, colour); }, HungTestMilliseconds)) << "the movie does not show";
    }
    // Waits until the movie of that name has made its attempt: what it reached of the page has reached
    // it then, and the page answers the tests' scripts only after what came before.
    void waitForTheMoviesAttempt(const QString &name)
    {
        ASSERT_TRUE(waitUntil([&] { return requestsFor(markerFor(name)) > 0; }, HungTestMilliseconds))
            << "the movie never made its attempt";
    }
};

// A movie's ExternalInterface.call reaches the page's own function, with its argument, and gets its
// result back, when the embed grants script access; otherwise nothing reaches the page.
TEST_P(ScriptAccessTest, MovieCallsThePagesFunctionAsItsEmbedGrants)
{
    const QString name = QStringLiteral("caller");
    playOnPage(ConnectedMovies::externalCaller("pageAnswer", "hello", "pageReport", text(markerFor(name))),
               ConnectedMovies::ExternalCallerColour, name);
    ASSERT_NO_FATAL_FAILURE(waitForTheMoviesAttempt(name));
    const QStringList expected{QStringLiteral("answer:hello"), QStringLiteral("returned:hello!")};
    EXPECT_EQ(callsIn(form->WbBetPage), GetParam().reaches ? expected : QStringList());
}

// A callback the movie offers is a method of its embed and of the object that holds it; the page's
// call returns the movie's answer at once, and the movie's call back into the page, made before it
// answers, runs first.
TEST_P(ScriptAccessTest, PageCallsTheMoviesCallbackAsItsEmbedGrants)
{
    const QString name = QStringLiteral("offer");
    playOnPage(ConnectedMovies::callbackOffer("movieEcho", "pageReport", text(markerFor(name))), ConnectedMovies::CallbackOfferColour, name);
    if (!GetParam().reaches) {
        // The offer travels to the page ahead of the marker's request.
        ASSERT_NO_FATAL_FAILURE(waitForTheMoviesAttempt(name));
        callMovie(form->WbBetPage, "embed", "movieEcho", "ping");
        callMovie(form->WbBetPage, "object", "movieEcho", "pong");
        EXPECT_EQ(callsIn(form->WbBetPage), (QStringList{QStringLiteral("no movieEcho on embed"), QStringLiteral("no movieEcho on object")}));
        return;
    }
    // The movie offers its callback on its first frame, a moment after it shows.
    ASSERT_TRUE(waitUntil([&] {
        callMovie(form->WbBetPage, "embed", "movieEcho", "ping");
        return callsIn(form->WbBetPage).contains(QStringLiteral("result:back:ping"));
    })) << callsIn(form->WbBetPage).join(QLatin1Char(' ')).toStdString();
    callMovie(form->WbBetPage, "object", "movieEcho", "pong");
    EXPECT_EQ(callsIn(form->WbBetPage).mid(callsIn(form->WbBetPage).size() - 4),
              (QStringList{QStringLiteral("called:ping"), QStringLiteral("result:back:ping"), QStringLiteral("called:pong"),
                           QStringLiteral("result:back:pong")}));
}

// The element answers Flash's own methods, whatever its grant: PercentLoaded says 100 once the movie
// is in, and the page stops and starts it.
TEST_P(ScriptAccessTest, ElementAnswersFlashsOwnMethods)
{
    playOnPage(ConnectedMovies::callbackOffer("movieEcho", "pageReport"), ConnectedMovies::CallbackOfferColour, QStringLiteral("methods"));
    for (const char *method : {"PercentLoaded", "IsPlaying", "StopPlay", "IsPlaying", "Play", "IsPlaying"})
        callMovie(form->WbBetPage, "embed", method, "");
    EXPECT_EQ(callsIn(form->WbBetPage), (QStringList{QStringLiteral("result:100"), QStringLiteral("result:true"),
                                                     QStringLiteral("result:undefined"), QStringLiteral("result:false"),
                                                     QStringLiteral("result:undefined"), QStringLiteral("result:true")}));
}

// A script address ("javascript:") the movie opens on its first frame, into "_self" or with no target
// at all, runs in the page, as Flash Player ran it there under the same grant.
TEST_P(ScriptAccessTest, MovieRunsAScriptAddressInThePageAsItsEmbedGrants)
{
    for (const char *target : {"_self", ""}) {
        SCOPED_TRACE(std::string("target \"") + target + "\"");
        const std::string report = *target ? "script-self" : "script-no-target";
        const QString name = QStringLiteral("script") + QString::fromLatin1(target);
        playOnPage(standin::HostileMovies::opensOnFirstFrame("javascript:pageReport('" + report + "')", target, text(markerFor(name))),
                   standin::HostileMovies::OpensOnFirstFrameColour, name);
        // The viewer has sent the page the script before the movie goes on to its marker.
        ASSERT_NO_FATAL_FAILURE(waitForTheMoviesAttempt(name));
        EXPECT_EQ(callsIn(form->WbBetPage), GetParam().reaches ? QStringList{QString::fromStdString(report)} : QStringList());
    }
}

const ScriptAccessCase scriptAccessCases[] = {
    {"Always", "always", true},
    {"SameDomainFromTheSameSite", "samedomain", true},
    {"Never", "never", false},
    {"NoGrant", nullptr, false},
};

INSTANTIATE_TEST_SUITE_P(Movies, ScriptAccessTest, ::testing::ValuesIn(scriptAccessCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The live player's markup grants script access: the video page's own function, defined in its head,
// which the rewrite keeps, is what the movie calls.
TEST_F(ConnectedMovieEndToEnd, LivePlayerCallsTheVideoPagesFunction)
{
    servePage(site::VideoPageUrl(), pageWithScripts(QStringLiteral("the video page")));
    ASSERT_TRUE(playInLivePlayer(ConnectedMovies::externalCaller("pageAnswer", "live", "pageReport"), ConnectedMovies::ExternalCallerColour));
    EXPECT_TRUE(waitUntil([&] { return callsIn(form->WbVideo) == QStringList{QStringLiteral("answer:live"), QStringLiteral("returned:live!")}; }))
        << callsIn(form->WbVideo).join(QLatin1Char(' ')).toStdString();
    form->grab().save(QDir::temp().filePath(QStringLiteral("xysc-calling-movie-window.png")));
}

struct StreamCase
{
    const char *name;
    void (*write)(const standin::HttpAnswer::ChunkWriter &write);
};

class LiveStreamTest : public ConnectedMovieEndToEnd, public ::testing::WithParamInterface<StreamCase>
{
};

// The live player's movie plays a stream from its own host through NetStream, as live players did; the
// host sends no CORS header, as video hosts of that time did not. The stream never ends. H.264 plays
// though the video page is plain http, which the engine's own decoder is not offered to.
TEST_P(LiveStreamTest, LivePlayerPlaysAnEndlessStreamFromItsOwnHost)
{
    const QString stream = videoAddress("/kuaiche/scsp/live.flv");
    standin::ServedAnswer answer;
    answer.contentType = "video/x-flv";
    answer.stream = GetParam().write;
    ViewerHarness::site().serve(text(stream), answer);
    ASSERT_TRUE(playInLivePlayer(ConnectedMovies::streamPlayer(text(stream)), ConnectedMovies::StreamPlayerColour));
    EXPECT_TRUE(waitUntil([&] { return showsOnStage(form->WbVideo, FlvStream::SteadyColour, ConnectedMovies::SteadyPoint); }, 10000))
        << "the stream's picture does not show";
    // The changing part of the picture shows each of its colours in turn.
    for (const standin::SwfColour colour : {FlvStream::ChangingColours[0], FlvStream::ChangingColours[1], FlvStream::ChangingColours[0]})
        EXPECT_TRUE(waitUntil([&] { return showsOnStage(form->WbVideo, colour, ConnectedMovies::ChangingPoint); }, 5000)) << "the picture does not move";
    // What a minute of the stream costs in memory is a figure of the benchmark (scripts/bench.sh --stream).
    EXPECT_EQ(requestsFor(stream), 1);
}

const StreamCase streamCases[] = {
    {"ScreenVideo", [](const standin::HttpAnswer::ChunkWriter &write) { FlvStream::writeEndless(write); }},
    {"H264", [](const standin::HttpAnswer::ChunkWriter &write) { standin::H264FlvStream().writeEndless(write); }},
};

INSTANTIATE_TEST_SUITE_P(Codecs, LiveStreamTest, ::testing::ValuesIn(streamCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The emulator keeps the whole of a stream it reads. A player whose memory has grown by the renewal
// size (here 8 MB, of a stream of about 8 Mbit/s) is renewed: a second player takes its place, the
// first one's stream ends with it, and the picture moves on across the change. A renewal given up
// ends the second player's stream instead, and the first one's picture moves on as well: only which
// stream ended tells the two apart.
TEST_F(ConnectedMovieEndToEnd, LivePlayerIsRenewedAsItsStreamFillsItsMemory)
{
    qputenv("XYSC_PLAYER_RENEWAL_MB", "8");
    const auto unset = qScopeGuard([] { qunsetenv("XYSC_PLAYER_RENEWAL_MB"); });
    const QString stream = videoAddress("/kuaiche/scsp/heavy.flv");
    const auto streams = serveHeavyStream(stream);
    ASSERT_TRUE(playInLivePlayer(ConnectedMovies::streamPlayer(text(stream)), ConnectedMovies::StreamPlayerColour));
    EXPECT_TRUE(waitUntil([&] { return showsOnStage(form->WbVideo, FlvStream::SteadyColour, ConnectedMovies::SteadyPoint); }, 10000));
    ASSERT_TRUE(waitUntil([&] { return requestsFor(stream) >= 2; }, 60000)) << "the player was not renewed";
    ASSERT_TRUE(waitUntil([&] { return streams->firstEnded && streams->streaming == 1; }, MovieStartMilliseconds))
        << "the first player's stream goes on: the second player did not take its place";
    EXPECT_TRUE(livePictureMoves()) << "the picture does not move after the renewal";
    EXPECT_TRUE(showsOnStage(form->WbVideo, FlvStream::SteadyColour, ConnectedMovies::SteadyPoint));
}

// The player scheme answered as the program answers it, but for the first player page asked for once
// the live player's stream has started, held unanswered: the page of the player that is to renew it.
class PlayerPageHolder : public QWebEngineUrlSchemeHandler
{
public:
    explicit PlayerPageHolder(std::shared_ptr<StreamsWritten> streams) : m_streams(std::move(streams)) {}

    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        if (!m_holding && m_streams->started > 0 && job->requestUrl().path() == QLatin1String("/player.html")) {
            m_holding = true;
            m_held = job;
            return;
        }
        m_files.requestStarted(job);
    }
    bool holding() const { return m_holding; }
    // The engine drops the held request with the frame that asked for it.
    bool dropped() const { return m_holding && m_held.isNull(); }
    void letGo()
    {
        if (m_held)
            m_held->fail(QWebEngineUrlRequestJob::RequestAborted);
    }

private:
    std::shared_ptr<StreamsWritten> m_streams;
    flash::FlashEmulatorFiles m_files;
    bool m_holding = false;
    QPointer<QWebEngineUrlRequestJob> m_held;
};

// A renewal given up, and a later one. The stand-in is told how long to wait for a renewing player when
// the program's browsers are made, so the fixture sets it before the window (after another test of the
// same test program, the default wait holds, and the test takes longer).
class LivePlayerRenewalEndToEnd : public ConnectedMovieEndToEnd
{
protected:
    void SetUp() override
    {
        qputenv("XYSC_PLAYER_RENEWAL_MB", "8");
        qputenv("XYSC_PLAYER_RENEWAL_TIMEOUT_S", "10");
        qputenv("XYSC_PLAYER_RENEWAL_RETRY_S", "5");
        ConnectedMovieEndToEnd::SetUp();
    }
    void TearDown() override
    {
        ConnectedMovieEndToEnd::TearDown();
        for (const char *setting : {"XYSC_PLAYER_RENEWAL_MB", "XYSC_PLAYER_RENEWAL_TIMEOUT_S", "XYSC_PLAYER_RENEWAL_RETRY_S"})
            qunsetenv(setting);
    }
    // What the video page's own call of the live player's IsPlaying() returns.
    QString pageAsksIsPlaying()
    {
        callMovie(form->WbVideo, "embed", "IsPlaying", "");
        const QStringList calls = callsIn(form->WbVideo);
        return calls.isEmpty() ? QString() : calls.last();
    }
};

// The renewing player's page never comes, and the renewal is given up: the first player plays on, its
// stream with it, and the element's methods still reach it. The player asks again, and that renewal
// takes the first one's place.
TEST_F(LivePlayerRenewalEndToEnd, PlaysOnWhenARenewalIsGivenUpAndIsRenewedLater)
{
    const QString stream = videoAddress("/kuaiche/scsp/heavy.flv");
    const auto streams = serveHeavyStream(stream);
    QWebEngineProfile *profile = pageOf(form->WbVideo)->profile();
    PlayerPageHolder holder(streams);
    profile->removeUrlScheme(flash::FlashEmulatorScheme::Name);
    profile->installUrlSchemeHandler(flash::FlashEmulatorScheme::Name, &holder);
    const auto restore = qScopeGuard([&] {
        holder.letGo();
        profile->removeUrlScheme(flash::FlashEmulatorScheme::Name);
        profile->installUrlSchemeHandler(flash::FlashEmulatorScheme::Name, new flash::FlashEmulatorFiles(profile));
    });
    servePage(site::VideoPageUrl(), pageWithScripts(QStringLiteral("the video page")));
    ASSERT_TRUE(playInLivePlayer(ConnectedMovies::streamPlayer(text(stream)), ConnectedMovies::StreamPlayerColour));
    ASSERT_TRUE(waitUntil([&] { return holder.holding(); }, HungTestMilliseconds)) << "the player did not ask to be renewed";
    EXPECT_EQ(pageAsksIsPlaying(), QStringLiteral("result:true")) << "while the renewing player is awaited";
    ASSERT_TRUE(waitUntil([&] { return holder.dropped(); }, HungTestMilliseconds)) << "the renewing player was not given up";

    // No second player has played, so what was held was the renewing player's page.
    EXPECT_EQ(requestsFor(stream), 1);
    EXPECT_FALSE(streams->firstEnded) << "the first player's stream ended with the renewal given up";
    EXPECT_EQ(pageAsksIsPlaying(), QStringLiteral("result:true")) << "after the renewal was given up";
    EXPECT_TRUE(livePictureMoves()) << "the first player's picture does not move after the renewal was given up";

    ASSERT_TRUE(waitUntil([&] { return requestsFor(stream) >= 2; }, HungTestMilliseconds))
        << "the player was not renewed after its renewal was given up";
    ASSERT_TRUE(waitUntil([&] { return streams->firstEnded && streams->streaming == 1; }, MovieStartMilliseconds))
        << "the first player's stream goes on: the second player did not take its place";
    EXPECT_TRUE(livePictureMoves()) << "the picture does not move after the renewal";
    EXPECT_EQ(pageAsksIsPlaying(), QStringLiteral("result:true")) << "after the renewal";
}

// A movie loads another movie from its own host into a level; again no CORS header.
TEST_F(ConnectedMovieEndToEnd, MovieLoadsAnotherMovieFromItsOwnHostIntoALevel)
{
    const QString other = videoAddress("/kuaiche/scsp/level.swf");
    serveMovie(other, ConnectedMovies::levelMovie());
    ASSERT_TRUE(playInLivePlayer(ConnectedMovies::levelLoader(text(other)), ConnectedMovies::LevelLoaderColour));
    EXPECT_TRUE(waitUntil([&] { return showsOnStage(form->WbVideo, ConnectedMovies::LevelMovieColour, ConnectedMovies::LevelMoviePoint); }, 10000));
}

// A movie from another host is shown without that host's leave, as an image or a video would be.
TEST_F(ConnectedMovieEndToEnd, MovieLoadsAMovieFromAnotherHostIntoALevel)
{
    const QString other = siteAddress("/connected/level.swf");
    serveMovie(other, ConnectedMovies::levelMovie());
    ASSERT_TRUE(playInLivePlayer(ConnectedMovies::levelLoader(text(other)), ConnectedMovies::LevelLoaderColour));
    EXPECT_TRUE(waitUntil([&] { return showsOnStage(form->WbVideo, ConnectedMovies::LevelMovieColour, ConnectedMovies::LevelMoviePoint); }, 10000));
}

struct DataLoadCase
{
    const char *name;
    bool otherHost;
    bool corsHeader;
    const char *policyGrants; // the host the other host's /crossdomain.xml grants ("video": the video host), or nullptr for none
    bool arrives;
};

class DataLoadTest : public ConnectedMovieEndToEnd, public ::testing::WithParamInterface<DataLoadCase>
{
};

// Variables a movie loads from its own host arrive; from another host, only as far as that host lets
// the page read them.
TEST_P(DataLoadTest, MovieReadsDataAsItsHostAllows)
{
    const DataLoadCase &row = GetParam();
    const QString data = (row.otherHost ? siteAddress("/connected/data.txt") : videoAddress("/connected/data.txt"));
    const QString report = videoAddress("/connected/report");
    standin::ServedAnswer answer;
    answer.contentType = "text/plain";
    answer.body = "value=fromdata";
    if (row.corsHeader)
        answer.headers = {{"Access-Control-Allow-Origin", "*"}};
    ViewerHarness::site().serve(text(data), answer);
    if (row.policyGrants) {
        const QString granted = qstrcmp(row.policyGrants, "video") == 0 ? site::VideoHost() : QLatin1String(row.policyGrants);
        serveAt(siteAddress("/crossdomain.xml"),
                text(QStringLiteral(R"(<?xml version="1.0"?><cross-domain-policy><allow-access-from domain="%1"/></cross-domain-policy>)").arg(granted)),
                "text/x-cross-domain-policy");
    }
    ASSERT_TRUE(playInLivePlayer(ConnectedMovies::dataLoader(text(data), text(report)), ConnectedMovies::DataLoaderColour));
    ASSERT_TRUE(waitUntil([&] { return requestsFor(data) > 0; }, MovieStartMilliseconds)) << "the movie did not ask for the data";
    if (row.arrives) {
        EXPECT_TRUE(waitUntil([&] { return requestsFor(report + QStringLiteral("?value=fromdata")) == 1; }, 10000));
        return;
    }
    runEventsFor(2000);
    EXPECT_EQ(ViewerHarness::site().log().countStartingWith(text(report)), 0);
}

const DataLoadCase dataLoadCases[] = {
    {"OwnHost", false, false, nullptr, true},
    {"OtherHostWithCorsHeader", true, true, nullptr, true},
    {"OtherHostWithPolicyFile", true, false, "video", true},
    {"OtherHostWithPolicyFileForAnotherHost", true, false, "elsewhere.invalid", false},
    {"OtherHostWithoutLeave", true, false, nullptr, false},
};

INSTANTIATE_TEST_SUITE_P(Movies, DataLoadTest, ::testing::ValuesIn(dataLoadCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
