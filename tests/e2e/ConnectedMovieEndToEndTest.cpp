#include "tests/e2e/MovieEndToEndTest.h"

#include "tools/standin-site/ConnectedMovies.h"
#include "tools/standin-site/FlvStream.h"
#include "tools/standin-site/H264FlvStream.h"
#include "tools/standin-site/HostileMovies.h"

#include <QDir>
#include <QScopeGuard>

#include <atomic>


namespace {

using standin::ConnectedMovies;
using standin::FlvStream;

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
    // The streams being written: each player holds one for as long as it plays.
    static std::atomic<int> streaming{0};
    static std::atomic<int> started{0};
    static std::atomic<bool> firstEnded{false};
    streaming = 0;
    started = 0;
    firstEnded = false;
    standin::ServedAnswer answer;
    answer.contentType = "video/x-flv";
    answer.stream = [](const standin::HttpAnswer::ChunkWriter &write) {
        ++streaming;
        const bool first = ++started == 1;
        const auto ended = qScopeGuard([first] {
            if (first)
                firstEnded = true;
            --streaming;
        });
        standin::H264FlvStream(100000).writeEndless(write);
    };
    ViewerHarness::site().serve(text(stream), answer);
    ASSERT_TRUE(playInLivePlayer(ConnectedMovies::streamPlayer(text(stream)), ConnectedMovies::StreamPlayerColour));
    EXPECT_TRUE(waitUntil([&] { return showsOnStage(form->WbVideo, FlvStream::SteadyColour, ConnectedMovies::SteadyPoint); }, 10000));
    ASSERT_TRUE(waitUntil([&] { return requestsFor(stream) >= 2; }, 60000)) << "the player was not renewed";
    ASSERT_TRUE(waitUntil([&] { return firstEnded && streaming == 1; }, MovieStartMilliseconds))
        << "the first player's stream goes on: the second player did not take its place";
    for (const standin::SwfColour colour : {FlvStream::ChangingColours[0], FlvStream::ChangingColours[1], FlvStream::ChangingColours[0]})
        EXPECT_TRUE(waitUntil([&] { return showsOnStage(form->WbVideo, colour, ConnectedMovies::ChangingPoint); }, 5000))
            << "the picture does not move after the renewal";
    EXPECT_TRUE(showsOnStage(form->WbVideo, FlvStream::SteadyColour, ConnectedMovies::SteadyPoint));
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
