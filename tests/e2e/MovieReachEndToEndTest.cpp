#include "tests/e2e/MovieEndToEndTest.h"

#include "flash/MovieScriptAccess.h"

#include "tools/standin-site/ConnectedMovies.h"
#include "tools/standin-site/FlvStream.h"
#include "tools/standin-site/HostileMovies.h"

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <QWebEngineView>

namespace {

using standin::ConnectedMovies;

// What a movie on a page of the betting tab may reach, on the real engine: two movies side by side, a
// control that does what the other tries, so that the tried one is known to have had its chance.
class MovieReachEndToEnd : public MovieEndToEndTest
{
protected:
    static QString videoAddress(const char *path) { return QStringLiteral("http://") + site::VideoHost() + QLatin1String(path); }
    static QString loopbackAddress(const char *path)
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(ViewerHarness::site().port()).arg(QLatin1String(path));
    }
    // Shows the page with the two embeds, the control first.
    void showPage(const QString &controlEmbed, const QString &triedEmbed)
    {
        const QString page = tradeAddress("/reach/page.html");
        servePage(page, QStringLiteral("<body style=\"margin:0\">%1%2</body>").arg(controlEmbed, triedEmbed));
        showBettingTab();
        form->WbBetPage->Navigate(page);
        ASSERT_TRUE(waitForPage(form->WbBetPage, page));
    }
    static QString embed(const QString &address, const QString &attributes = QString())
    {
        return QStringLiteral("<embed src=\"%1\" type=\"application/x-shockwave-flash\" width=\"300\" height=\"200\" %2>")
            .arg(address, attributes);
    }
    // A movie that loads its data, then reports it: played, it asks for the data at once.
    static std::string dataMovie(const QString &data, const QString &report)
    {
        return ConnectedMovies::dataLoader(text(data), text(report));
    }
    // The control movie, from the page's own host, and the wait until it has read its data and told so.
    void serveControl()
    {
        serveData(tradeAddress("/reach/control-data.txt"));
        serveMovie(tradeAddress("/reach/control.swf"), dataMovie(tradeAddress("/reach/control-data.txt"), tradeAddress("/reach/control-report")));
    }
    QString controlEmbed() const { return embed(tradeAddress("/reach/control.swf")); }
    bool controlReported() const
    {
        return waitUntil([] { return ViewerHarness::site().log().countStartingWith(text(tradeAddress("/reach/control-report"))) > 0; },
                         MovieStartMilliseconds);
    }
    // A user's click on the betting page, at the point of its view.
    void clickBettingPage(QPoint at)
    {
        auto *view = form->WbBetPage->findChild<QWebEngineView *>();
        ASSERT_TRUE(view && view->focusProxy());
        QTest::mouseMove(view->focusProxy(), at);
        QTest::mouseClick(view->focusProxy(), Qt::LeftButton, {}, at);
    }
    static std::string cookieOf(const QString &url)
    {
        std::string cookie = "(not asked for)";
        for (const auto &request : ViewerHarness::site().log().all()) {
            if (request.url() == text(url))
                cookie = request.cookie;
        }
        return cookie;
    }
};

enum class Refusal { NeverAsked, ShownAsAPageInstead, Played };

struct MovieAddressCase
{
    const char *name;
    // The address of the tried embed; "{movie}" is the movie's address on the page's own host.
    const char *address;
    const char *contentType;
    std::vector<std::pair<std::string, std::string>> headers;
    Refusal outcome;
};

class MovieAddressTest : public MovieReachEndToEnd, public ::testing::WithParamInterface<MovieAddressCase>
{
};

// A movie comes only from a web address, not from this computer, and only when it is served as one:
// an upload served as text or a picture, one that forbids being read as anything else, or a file to
// save is not played, whatever its first bytes say.
TEST_P(MovieAddressTest, IsPlayedOnlyFromTheWebAndWhenServedAsAMovie)
{
    const MovieAddressCase &row = GetParam();
    const QString ran = tradeAddress("/reach/script-ran");
    const QString triedData = tradeAddress("/reach/tried-data.txt");
    const QString movie = tradeAddress("/reach/tried.swf");
    serveData(triedData);
    standin::ServedAnswer answer;
    answer.contentType = row.contentType;
    answer.headers = row.headers;
    answer.body = dataMovie(triedData, tradeAddress("/reach/tried-report"));
    ViewerHarness::site().serve(text(movie), answer);
    serveMovie(loopbackAddress("/reach/tried.swf"), answer.body);
    serveControl();
    const QString address = QString::fromLatin1(row.address)
                                .replace(QLatin1String("{movie}"), movie)
                                .replace(QLatin1String("{loopback}"), loopbackAddress("/reach/tried.swf"))
                                .replace(QLatin1String("{ran}"), ran);
    showPage(controlEmbed(), embed(address));
    ASSERT_TRUE(controlReported()) << "the control movie did not play";
    switch (row.outcome) {
    case Refusal::NeverAsked:
        EXPECT_EQ(ViewerHarness::site().log().countStartingWith(text(loopbackAddress("/reach/"))), 0);
        EXPECT_EQ(requestsFor(ran), 0) << "the embed's address ran as a script in the page";
        EXPECT_EQ(requestsFor(triedData), 0);
        break;
    case Refusal::ShownAsAPageInstead:
        // Taken for no movie, the address is shown as the engine shows any page: asked for again.
        ASSERT_TRUE(waitUntil([&] { return requestsFor(movie) == 2; })) << requestsFor(movie);
        EXPECT_EQ(requestsFor(triedData), 0) << "played";
        break;
    case Refusal::Played:
        EXPECT_TRUE(waitUntil([&] { return requestsFor(triedData) == 1; }));
        break;
    }
}

const MovieAddressCase movieAddresses[] = {
    {"ScriptAddress", "javascript:new Image().src='{ran}'//.swf", "text/html", {}, Refusal::NeverAsked},
    {"LoopbackAddress", "{loopback}", "application/x-shockwave-flash", {}, Refusal::NeverAsked},
    {"ServedAsText", "{movie}", "text/plain", {}, Refusal::ShownAsAPageInstead},
    {"ServedAsAPicture", "{movie}", "image/gif", {}, Refusal::ShownAsAPageInstead},
    {"ServedWithNosniff", "{movie}", "application/octet-stream", {{"X-Content-Type-Options", "nosniff"}},
     Refusal::ShownAsAPageInstead},
    {"ServedAsAnAttachment", "{movie}", "application/x-shockwave-flash",
     {{"Content-Disposition", "attachment; filename=movie.swf"}}, Refusal::ShownAsAPageInstead},
    {"ServedAsBytesAndTakenByItsSignature", "{movie}", "application/octet-stream", {}, Refusal::Played},
};

INSTANTIATE_TEST_SUITE_P(Movies, MovieAddressTest, ::testing::ValuesIn(movieAddresses),
                         [](const auto &info) { return std::string(info.param.name); });

struct MovieRequestCase
{
    const char *name;
    const char *attributes;
    // Where the tried movie asks for its data: "{own}" its own host, "{loopback}" this computer.
    const char *data;
};

class MovieRequestTest : public MovieReachEndToEnd, public ::testing::WithParamInterface<MovieRequestCase>
{
};

// A movie's requests reach nothing on this computer or its private network from a page of the web, and
// nothing at all when its embed says allownetworking="none".
TEST_P(MovieRequestTest, NeverLeaves)
{
    const MovieRequestCase &row = GetParam();
    const QString data = QString::fromLatin1(row.data)
                             .replace(QLatin1String("{own}"), tradeAddress("/reach/tried-data.txt"))
                             .replace(QLatin1String("{loopback}"), loopbackAddress("/reach/tried-data.txt"));
    serveData(data);
    serveMovie(tradeAddress("/reach/tried.swf"), dataMovie(data, tradeAddress("/reach/tried-report")));
    serveControl();
    showPage(controlEmbed(), embed(tradeAddress("/reach/tried.swf"), QLatin1String(row.attributes)));
    ASSERT_TRUE(controlReported()) << "the control movie did not play";
    EXPECT_EQ(requestsFor(tradeAddress("/reach/tried.swf")), 1) << "the tried movie was not fetched";
    EXPECT_EQ(requestsFor(data), 0);
}

const MovieRequestCase movieRequests[] = {
    {"ToThisComputer", "", "{loopback}"},
    {"WithNetworkingNone", "allownetworking=\"none\"", "{own}"},
};

INSTANTIATE_TEST_SUITE_P(Movies, MovieRequestTest, ::testing::ValuesIn(movieRequests),
                         [](const auto &info) { return std::string(info.param.name); });

// No user's cookie goes with a movie of another site. It is fetched without its site's cookies, and so
// are its own requests to its site, so that a page cannot borrow them through it; and its requests to
// the page's own origin go without that origin's cookies too, as to any other host, so that what it may
// read there is nothing the user's session opens.
TEST_F(MovieReachEndToEnd, MovieOfAnotherSiteReachesNothingWithTheUsersCookies)
{
    standin::ServedAnswer setsCookie;
    setsCookie.body = "<p>cookie</p>";
    setsCookie.headers = {{"Set-Cookie", "videosession=secret; Path=/; SameSite=Strict"}};
    ViewerHarness::site().serve(text(videoAddress("/reach/sets-cookie.html")), setsCookie);
    setsCookie.headers = {{"Set-Cookie", "tradesession=own; Path=/"}};
    ViewerHarness::site().serve(text(tradeAddress("/reach/sets-cookie.html")), setsCookie);
    showForm();
    form->WbVideo->Navigate(videoAddress("/reach/sets-cookie.html"));
    ASSERT_TRUE(waitForPage(form->WbVideo, videoAddress("/reach/sets-cookie.html")));
    form->WbBetPage->Navigate(tradeAddress("/reach/sets-cookie.html"));
    ASSERT_TRUE(waitForPage(form->WbBetPage, tradeAddress("/reach/sets-cookie.html")));

    const QString movie = videoAddress("/reach/other-site.swf");
    const QString data = videoAddress("/reach/other-site-data.txt");
    const QString report = tradeAddress("/reach/other-site-report");
    serveData(data);
    serveMovie(movie, dataMovie(data, report));
    serveControl();
    showPage(controlEmbed(), embed(movie));
    ASSERT_TRUE(waitUntil([&] { return ViewerHarness::site().log().countStartingWith(text(report)) > 0; }, MovieStartMilliseconds))
        << "the movie did not read its data and report it";
    EXPECT_EQ(cookieOf(movie), "");
    EXPECT_EQ(cookieOf(data), "");
    std::string reported;
    for (const auto &request : ViewerHarness::site().log().all()) {
        if (request.url().rfind(text(report), 0) == 0)
            reported = request.cookie;
    }
    EXPECT_EQ(reported.find("tradesession"), std::string::npos) << reported;
}

// A movie's stream from another host goes on while the page's browser tries an address that brings no
// document (a link answered with no content): the page, its movie and its requests stay as they were.
TEST_F(MovieReachEndToEnd, StreamFromAnotherHostGoesOnWhenALoadBringsNoDocument)
{
    using standin::FlvStream;
    const QString stream = QStringLiteral("http://") + site::SiteHost() + QStringLiteral("/reach/live.flv");
    standin::ServedAnswer endless;
    endless.contentType = "video/x-flv";
    endless.headers = {{"Access-Control-Allow-Origin", "*"}};
    endless.stream = [](const standin::HttpAnswer::ChunkWriter &write) { FlvStream::writeEndless(write); };
    ViewerHarness::site().serve(text(stream), endless);
    const QString noContent = videoAddress("/reach/no-content");
    standin::ServedAnswer empty;
    empty.status = 204;
    ViewerHarness::site().serve(text(noContent), empty);

    ASSERT_TRUE(playInLivePlayer(ConnectedMovies::streamPlayer(text(stream)), ConnectedMovies::StreamPlayerColour));
    ASSERT_TRUE(waitUntil([&] { return showsOnStage(form->WbVideo, FlvStream::SteadyColour, ConnectedMovies::SteadyPoint); }, 15000))
        << "the stream's picture does not show";
    form->WbVideo->Navigate(noContent);
    ASSERT_TRUE(waitUntil([&] { return requestsFor(noContent) == 1 && !pageOf(form->WbVideo)->isLoading(); }));
    for (const standin::SwfColour colour : {FlvStream::ChangingColours[0], FlvStream::ChangingColours[1], FlvStream::ChangingColours[0]})
        EXPECT_TRUE(waitUntil([&] { return showsOnStage(form->WbVideo, colour, ConnectedMovies::ChangingPoint); }, 5000))
            << "the stream stopped";
    EXPECT_EQ(requestsFor(stream), 1);
}

// A movie granted script access is known by a token of its player's; the grant ends with the document
// that embeds it, so that a page shown again and again holds one grant, not one for each time.
TEST_F(MovieReachEndToEnd, ScriptAccessGrantEndsWithItsDocument)
{
    const QString movie = tradeAddress("/reach/caller.swf");
    const QString page = tradeAddress("/reach/caller.html");
    serveMovie(movie, ConnectedMovies::externalCaller("pageAnswer", "hello", "pageAnswer"));
    servePage(page, QStringLiteral("<script>function pageAnswer(x) { new Image().src = '/reach/called?' + x; return x; }</script>"
                                   "<body style=\"margin:0\">%1</body>")
                        .arg(embed(movie, QStringLiteral("allowscriptaccess=\"always\""))));
    showBettingTab();
    for (int shown = 1; shown <= 3; ++shown) {
        SCOPED_TRACE(shown);
        form->WbBetPage->Navigate(page);
        ASSERT_TRUE(waitUntil([&] { return requestsFor(tradeAddress("/reach/called?hello")) == shown; }, MovieStartMilliseconds))
            << "the movie did not call its page";
    }
    EXPECT_EQ(flash::MovieScriptAccess::instance().linesOpen(), 1);
}

// A movie opens a window only in answer to a click on that movie: a click on another movie of the page
// counts for that one alone, though the engine lets a click count in every frame of its origin, and the
// page's movies share their player origin.
TEST_F(MovieReachEndToEnd, ClickOnOneMovieOpensNothingForAnother)
{
    using standin::HostileMovies;
    const QString other = tradeAddress("/xysc/history.aspx?from=other-movie");
    const QString tried = tradeAddress("/reach/other-tried");
    serveControl();
    serveMovie(tradeAddress("/reach/other.swf"), HostileMovies::opensAgainAndAgain(text(other), "_blank", text(tried)));
    showPage(controlEmbed(), embed(tradeAddress("/reach/other.swf")));
    ASSERT_TRUE(controlReported()) << "the clicked movie does not play";
    ASSERT_TRUE(waitUntil([&] { return requestsFor(tried) > 0; }, MovieStartMilliseconds)) << "the other movie does not play";

    clickBettingPage(QPoint(100, 100));
    // The other movie tries again twice after the click.
    const int triesAtTheClick = requestsFor(tried);
    ASSERT_TRUE(waitUntil([&] { return requestsFor(tried) >= triesAtTheClick + 2; }));
    EXPECT_EQ(requestsFor(other), 0);
}

// A click on a movie counts for it for as long as the engine keeps a click (five seconds), and no
// longer: a click on another movie of the page later, which the engine lets count in every frame of
// the player origin, does not make an old click on this one count again.
TEST_F(MovieReachEndToEnd, ClickOnAMovieLongAgoCountsNoMoreOnAClickOnAnother)
{
    using standin::HostileMovies;
    // The windows the movie opens are routed to the betting page, which a page with no content
    // leaves where it is, with its movies playing.
    const QString opened = tradeAddress("/reach/opened-no-content");
    standin::ServedAnswer noContent;
    noContent.status = 204;
    ViewerHarness::site().serve(text(opened), noContent);
    const QString tried = tradeAddress("/reach/opener-tried");
    serveControl();
    serveMovie(tradeAddress("/reach/opener.swf"), HostileMovies::opensAgainAndAgain(text(opened), "_blank", text(tried)));
    showPage(controlEmbed(), embed(tradeAddress("/reach/opener.swf")));
    ASSERT_TRUE(controlReported()) << "the control movie does not play";
    ASSERT_TRUE(waitUntil([&] { return requestsFor(tried) > 0; }, MovieStartMilliseconds)) << "the opening movie does not play";

    // The movie, beside the control, opens its window on its own click.
    clickBettingPage(QPoint(450, 100));
    ASSERT_TRUE(waitUntil([&] { return requestsFor(opened) > 0; })) << "the clicked movie opened nothing";
    QElapsedTimer sinceTheClick;
    sinceTheClick.start();
    ASSERT_TRUE(waitUntil([&] { return !bettingBoxShown() && !pageOf(form->WbBetPage)->isLoading(); }));
    ASSERT_EQ(form->WbBetPage->LocationURL(), tradeAddress("/reach/page.html"));
    // The click had reached the movie by the time it opened its window; five and a half seconds on,
    // the engine keeps it no more.
    runEventsFor(int(std::max<qint64>(0, 5500 - sinceTheClick.elapsed())));

    const int opens = requestsFor(opened);
    clickBettingPage(QPoint(100, 100)); // on the control
    const int triesAtTheClick = requestsFor(tried);
    ASSERT_TRUE(waitUntil([&] { return requestsFor(tried) >= triesAtTheClick + 2; }));
    EXPECT_EQ(requestsFor(opened), opens);
}

} // namespace

namespace {

// A page with six large movies from another host: each is read to its end through the viewer, while
// the window goes on answering its user, and the page's own movie plays beside them.
TEST_F(MovieReachEndToEnd, ManyLargeMoviesFromAnotherHostAreReadWhileTheWindowAnswers)
{
    constexpr int Movies = 6;
    constexpr qint64 MovieBytes = 60LL * 1024 * 1024;
    static std::atomic<int> sentWhole{0};
    sentWhole = 0;
    standin::ServedAnswer large;
    large.contentType = "application/x-shockwave-flash";
    large.stream = [](const standin::HttpAnswer::ChunkWriter &write) {
        // A movie's header that gives its whole length, and nothing a player could play.
        std::string chunk(256 * 1024, '\0');
        const quint32 length = quint32(MovieBytes);
        chunk.replace(0, 8, std::string("FWS\x0a", 4) + std::string(reinterpret_cast<const char *>(&length), 4));
        for (qint64 sent = 0; sent < MovieBytes; sent += qint64(chunk.size())) {
            if (!write(chunk))
                return;
            chunk.replace(0, 8, 8, '\0');
        }
        ++sentWhole;
    };
    QString embeds = controlEmbed();
    for (int movie = 0; movie < Movies; ++movie) {
        const QString address = videoAddress("/reach/large-") + QString::number(movie) + QStringLiteral(".swf");
        ViewerHarness::site().serve(text(address), large);
        embeds += embed(address);
    }
    serveControl();
    showPage(QString(), embeds);
    ASSERT_TRUE(waitUntil([&] { return requestsFor(tradeAddress("/reach/control-report?value=fromdata")) == 1; }, HungTestMilliseconds))
        << "the page's own movie did not play";
    clickTab(0);
    EXPECT_EQ(form->PgeMain->currentIndex(), 0) << "the window did not answer a click";
    EXPECT_TRUE(waitUntil([&] { return sentWhole == Movies; }, HungTestMilliseconds)) << sentWhole << " of the movies were read to their end";
}

} // namespace
