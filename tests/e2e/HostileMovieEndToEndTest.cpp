#include "tests/e2e/MovieEndToEndTest.h"
#include "tests/support/Waiting.h"

#include "site/SiteEndpoints.h"
#include "tools/standin-site/HostileMovies.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <algorithm>

#include <zlib.h>

namespace {

using standin::HostileMovies;
using standin::SwfColour;

// Stands in for the desktop's handler of a scheme, and records what it was handed.
class DesktopHandlerRecorder : public QObject
{
    Q_OBJECT

public:
    QStringList handed;

public slots:
    void open(const QUrl &url) { handed.append(url.toString()); }
};

// Movies and pop-ups that try to load, open or navigate what the user did not ask for, and pages that
// ask for more than a page may have, on the real engine.
class HostileMovieEndToEnd : public MovieEndToEndTest
{
protected:
    // A press and a release of the left button over the browser's page, as a user's click.
    static void clickPage(TWebBrowser *browser, QPoint at)
    {
        auto *view = browser->findChild<QWebEngineView *>();
        ASSERT_TRUE(view && view->focusProxy());
        QTest::mouseMove(view->focusProxy(), at);
        runEventsFor(100);
        QTest::mouseClick(view->focusProxy(), Qt::LeftButton, {}, at);
    }
    std::shared_ptr<QStringList> announcedIn(TWebBrowser *browser)
    {
        auto urls = std::make_shared<QStringList>();
        QObject::connect(browser, &TWebBrowser::beforeNavigate2Answered, form.get(),
                         [urls](TWebBrowser *, QObject *, const QString &url, bool) { urls->append(url); });
        return urls;
    }
    int questionsAsked() const
    {
        int asked = 0;
        for (const auto &box : ViewerHarness::messageBoxes())
            asked += box.icon == QMessageBox::Question;
        return asked;
    }
};

struct MovieOpenCase
{
    const char *name;
    bool clicked;
    const char *target;
    bool opens;
};

class MovieOpenTest : public HostileMovieEndToEnd, public ::testing::WithParamInterface<MovieOpenCase>
{
};

// Flash Player let a movie open a window only in answer to a click on it, and send its own page
// elsewhere at any time; the address then meets the checks of the page's own navigations.
TEST_P(MovieOpenTest, MovieOpensAWindowOnlyOnAClickAndItsOwnPageAnyTime)
{
    const MovieOpenCase &row = GetParam();
    const QString address = tradeAddress("/xysc/history.aspx?movie=") + QLatin1String(row.name);
    // Requested by the movie that opens on its first frame right after its attempt, from its own host.
    const QString tried = QStringLiteral("http://") + site::VideoHost() + QStringLiteral("/hostile/tried?movie=") + QLatin1String(row.name);
    serveAt(tried, std::string(), "text/plain");
    const std::string movie = row.clicked ? HostileMovies::opensOnClick(text(address), row.target)
                                          : HostileMovies::opensOnFirstFrame(text(address), row.target, text(tried));
    const SwfColour colour = row.clicked ? HostileMovies::OpensOnClickColour : HostileMovies::OpensOnFirstFrameColour;
    auto announced = announcedIn(form->WbVideo);
    // A movie that sends its own page elsewhere on its first frame may take the page away before its
    // picture is ever grabbed: its page's new address is what shows it ran.
    const bool leavesBeforeItCanBeSeen = !row.clicked && row.opens;
    if (leavesBeforeItCanBeSeen)
        ASSERT_TRUE(startLivePlayer(movie)) << "the live player never asked for the movie";
    else
        ASSERT_TRUE(playInLivePlayer(movie, colour)) << "the movie does not show";

    if (!row.opens) {
        // The movie's first frame has asked to open the address, and gone on.
        ASSERT_TRUE(waitUntil([&] { return requestsFor(tried) > 0; }, HungTestMilliseconds)) << "the movie never made its attempt";
        EXPECT_EQ(requestsFor(address), 0);
        EXPECT_FALSE(announced->contains(address));
        EXPECT_TRUE(form->WbVideo->LocationURL().startsWith(site::VideoPageUrl())) << form->WbVideo->LocationURL().toStdString();
        EXPECT_TRUE(playerShown());
        return;
    }
    if (row.clicked)
        clickPage(form->WbVideo, QPoint(form->WbVideo->width() / 2, form->WbVideo->height() / 2));
    EXPECT_TRUE(waitForPage(form->WbVideo, address, MovieStartMilliseconds)) << form->WbVideo->LocationURL().toStdString();
    EXPECT_TRUE(announced->contains(address)) << "the live browser's BeforeNavigate2 sees the address";
    EXPECT_EQ(requestsFor(address), 1);
    EXPECT_TRUE(waitUntil([&] { return !form->pnlLoginNotice->isHidden(); })) << "another page completed in the live browser";
}

const MovieOpenCase movieOpenCases[] = {
    {"FirstFrameNewWindow", false, "_blank", false},
    {"FirstFrameTop", false, "_top", true},
    {"FirstFrameParent", false, "_parent", true},
    {"FirstFrameSelf", false, "_self", true},
    {"FirstFrameNoTarget", false, "", true},
    {"FirstFrameNamedFrame", false, "results", false},
    {"ClickNewWindow", true, "_blank", true},
    {"ClickTop", true, "_top", true},
    {"ClickSelf", true, "_self", true},
    {"ClickNoTarget", true, "", true},
};

INSTANTIATE_TEST_SUITE_P(Movies, MovieOpenTest, ::testing::ValuesIn(movieOpenCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct FramedMovieCase
{
    const char *name;
    bool frameOfAnotherHost; // the frame that embeds the movie: of another host than the page's, or of its own
    const char *target;
    bool clicked; // the movie tries on a click on it, or unclicked on its first frame
    bool pageGoes;
};

class FramedMovieTest : public HostileMovieEndToEnd, public ::testing::WithParamInterface<FramedMovieCase>
{
};

// A movie in a frame sends the frames above it elsewhere, unclicked, only where the frame's own script
// could: the top or the parent of its own origin, never one of another origin (an advertisement's movie
// cannot put a look-alike page in the website's place), but for a click on the movie.
TEST_P(FramedMovieTest, FramedMovieSendsAFrameAboveItElsewhereOnlyAsTheFramesOwnScriptCould)
{
    const FramedMovieCase &row = GetParam();
    const QString name = QLatin1String(row.name);
    const QString page = tradeAddress("/hostile/framed-") + name + QStringLiteral(".html");
    const QString frameHost = row.frameOfAnotherHost ? site::VideoHost() : site::TradeHost();
    const QString frame = QStringLiteral("http://") + frameHost + QStringLiteral("/hostile/framed-inner-") + name + QStringLiteral(".html");
    const QString movie = QStringLiteral("http://") + frameHost + QStringLiteral("/hostile/framed-") + name + QStringLiteral(".swf");
    const QString destination = tradeAddress("/hostile/framed-destination-") + name;
    const QString tried = QStringLiteral("http://") + frameHost + QStringLiteral("/hostile/framed-tried-") + name;
    serveAt(tried, std::string(), "text/plain");
    servePage(destination, QStringLiteral("elsewhere"));
    serveMovie(movie, row.clicked ? HostileMovies::opensOnClick(text(destination), row.target, text(tried))
                                  : HostileMovies::opensOnFirstFrame(text(destination), row.target, text(tried)));
    servePage(frame, pageEmbedding(movie, QStringLiteral("allowscriptaccess=\"always\"")));
    servePage(page, QStringLiteral("<body style=\"margin:0\"><iframe src=\"%1\" width=\"620\" height=\"420\"></iframe></body>").arg(frame));
    showBettingTab();
    form->WbBetPage->Navigate(page);
    if (row.clicked) {
        ASSERT_TRUE(waitUntil([&] { return shows(form->WbBetPage, HostileMovies::OpensOnClickColour); }, HungTestMilliseconds))
            << "the movie does not show";
        clickPage(form->WbBetPage, QPoint(300, 200));
    }
    ASSERT_TRUE(waitUntil([&] { return requestsFor(tried) > 0 || requestsFor(destination) > 0; }, HungTestMilliseconds))
        << "the movie never made its attempt";
    if (row.pageGoes) {
        EXPECT_TRUE(waitForPage(form->WbBetPage, destination)) << form->WbBetPage->LocationURL().toStdString();
        return;
    }
    runEventsFor(2000);
    EXPECT_EQ(requestsFor(destination), 0);
    EXPECT_EQ(form->WbBetPage->LocationURL(), page);
}

const FramedMovieCase framedMovieCases[] = {
    {"TopOfAnotherHost", true, "_top", false, false},
    {"ParentOfAnotherHost", true, "_parent", false, false},
    {"TopOfAnotherHostOnAClick", true, "_top", true, true},
    {"TopOfItsOwnHost", false, "_top", false, true},
};

INSTANTIATE_TEST_SUITE_P(Movies, FramedMovieTest, ::testing::ValuesIn(framedMovieCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(HostileMovieEndToEnd, MovieClickedToThePaymentPageMeetsThePaymentQuestion)
{
    const std::string movie = HostileMovies::opensOnClick(text(site::PaymentPageUrl()), "_blank");
    ASSERT_TRUE(playInLivePlayer(movie, HostileMovies::OpensOnClickColour));
    clickPage(form->WbVideo, QPoint(form->WbVideo->width() / 2, form->WbVideo->height() / 2));
    EXPECT_TRUE(waitUntil([&] { return questionsAsked() == 1; }));
}

// A movie that sends its own page to the payment page, unclicked, meets the payment question as the
// page's own navigation would.
TEST_F(HostileMovieEndToEnd, MovieSendingItsPageToThePaymentPageMeetsThePaymentQuestion)
{
    const std::string movie = HostileMovies::opensOnFirstFrame(text(site::PaymentPageUrl()), "_self");
    ASSERT_TRUE(playInLivePlayer(movie, HostileMovies::OpensOnFirstFrameColour));
    EXPECT_TRUE(waitUntil([&] { return questionsAsked() == 1; }));
}

struct EmbedGrantCase
{
    const char *name;
    const char *attributes;
    const char *target;
    bool opens;
    // The embed lets the movie reach nothing at all (allownetworking "none").
    bool reachesNothing = false;
};

class EmbedGrantTest : public HostileMovieEndToEnd, public ::testing::WithParamInterface<EmbedGrantCase>
{
};

// What the embed grants the movie, as Flash read it: "allownetworking" other than "all" opens nothing;
// without script access a movie may not replace the page it is in.
TEST_P(EmbedGrantTest, ClickedMovieOpensOnlyWhatItsEmbedGrants)
{
    const EmbedGrantCase &row = GetParam();
    const QString address = tradeAddress("/xysc/history.aspx?movie=") + QLatin1String(row.name);
    const QString movie = tradeAddress("/hostile/granted.swf");
    const QString page = tradeAddress("/hostile/granted.html");
    // Requested by the movie right after its attempt, from its own host.
    const QString tried = tradeAddress("/hostile/granted-tried");
    serveAt(tried, std::string(), "text/plain");
    serveMovie(movie, HostileMovies::opensOnClick(text(address), row.target, text(tried)));
    servePage(page, pageEmbedding(movie, QLatin1String(row.attributes)));
    showBettingTab();
    form->WbBetPage->Navigate(page);
    ASSERT_TRUE(waitUntil([&] { return shows(form->WbBetPage, HostileMovies::OpensOnClickColour); }, MovieStartMilliseconds));
    clickPage(form->WbBetPage, QPoint(300, 200));
    if (row.opens) {
        EXPECT_TRUE(waitForPage(form->WbBetPage, address));
        return;
    }
    if (row.reachesNothing) {
        // Nothing of the movie's leaves, its own request after the attempt neither: no event can say the
        // attempt has been made, so the movie is given a while to make it.
        runEventsFor(1500);
        EXPECT_EQ(requestsFor(tried), 0) << "a movie that may reach nothing made a request";
    } else {
        ASSERT_TRUE(waitUntil([&] { return requestsFor(tried) > 0; }, HungTestMilliseconds)) << "the click never reached the movie";
    }
    EXPECT_EQ(requestsFor(address), 0);
    EXPECT_EQ(form->WbBetPage->LocationURL(), page);
}

const EmbedGrantCase embedGrants[] = {
    {"NetworkingInternal", "allowscriptaccess=\"always\" allownetworking=\"internal\"", "_blank", false},
    {"NetworkingNone", "allowscriptaccess=\"always\" allownetworking=\"none\"", "_blank", false, true},
    {"ScriptAccessNever", "allowscriptaccess=\"never\"", "_top", false},
    {"ScriptAccessSameDomainFromTheSameSite", "allowscriptaccess=\"samedomain\"", "_top", true},
    {"NoScriptAccessNewWindow", "", "_blank", true},
};

INSTANTIATE_TEST_SUITE_P(Movies, EmbedGrantTest, ::testing::ValuesIn(embedGrants),
                         [](const auto &info) { return std::string(info.param.name); });

// The emulator's frame is the movie's: its loading is none of the page's navigations.
TEST_F(HostileMovieEndToEnd, BettingPageWithAMovieShowsNoLoadingBoxOnceLoaded)
{
    const QString movie = tradeAddress("/hostile/quiet.swf");
    serveMovie(movie, HostileMovies::opensOnClick(text(tradeAddress("/xysc/history.aspx")), "_blank"));
    servePage(tradeAddress("/hostile/quiet.html"), pageEmbedding(movie));
    showBettingTab();
    auto announced = announcedIn(form->WbBetPage);
    form->WbBetPage->Navigate(tradeAddress("/hostile/quiet.html"));
    ASSERT_TRUE(waitUntil([&] { return shows(form->WbBetPage, HostileMovies::OpensOnClickColour); }, MovieStartMilliseconds));
    EXPECT_TRUE(waitUntil([&] { return !bettingBoxShown(); }));
    runEventsFor(300);
    EXPECT_FALSE(bettingBoxShown());
    EXPECT_EQ(*announced, QStringList{tradeAddress("/hostile/quiet.html")}) << "only the page's own navigation";
}

// Each site's movies keep their shared objects to themselves.
TEST_F(HostileMovieEndToEnd, SharedObjectsStayWithTheSiteThatEmbedsTheMovie)
{
    // The same movie at each site, under the same name.
    const QString report = QStringLiteral("http://") + site::VideoHost() + QStringLiteral("/hostile/report");
    const QString firstSite = tradeAddress("/hostile/keeper.html");
    const QString secondSite = QStringLiteral("http://") + site::SiteHost() + QStringLiteral("/hostile/keeper.html");
    for (const QString &page : {firstSite, secondSite}) {
        const QString movie = QString(page).replace(QLatin1String(".html"), QLatin1String(".swf"));
        serveMovie(movie, HostileMovies::sharedObjectReporter("kept", "writtenhere", text(report)));
        servePage(page, pageEmbedding(movie));
    }
    showBettingTab();

    const auto visit = [&](const QString &page, const QString &expectedSeen) {
        SCOPED_TRACE(page.toStdString());
        const int before = requestsFor(report + QStringLiteral("?seen=") + expectedSeen);
        form->WbBetPage->Navigate(page);
        EXPECT_TRUE(waitUntil([&] { return requestsFor(report + QStringLiteral("?seen=") + expectedSeen) > before; }, MovieStartMilliseconds));
    };
    visit(firstSite, QStringLiteral("undefined"));
    visit(firstSite, QStringLiteral("writtenhere"));
    visit(secondSite, QStringLiteral("undefined"));
    EXPECT_EQ(ViewerHarness::site().log().countStartingWith(text(report)), 3);
}

// The movie with a tag that no player knows, of the given size, before its End tag; the header's
// length counts it, so the movie stays well formed.
std::string withUnknownTag(std::string movie, std::uint32_t size)
{
    std::string tag{char(0x3f), char(0x3f)}; // tag 255, its length after the header
    for (int i = 0; i < 4; ++i)
        tag += char(size >> (8 * i));
    movie.insert(movie.size() - 2, tag + std::string(size, '\0'));
    for (int i = 0; i < 4; ++i)
        movie[4 + i] = char(movie.size() >> (8 * i));
    return movie;
}

// The movie compressed with zlib ("CWS"), its body followed by the given number of zero bytes in the
// same stream, while its header still gives the movie's own length.
std::string compressedWithTrailingZeros(const std::string &movie, std::size_t zeros)
{
    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    std::string out;
    char buffer[1 << 16];
    const auto pump = [&](const char *data, std::size_t size, int flush) {
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
        stream.avail_in = static_cast<uInt>(size);
        do {
            stream.next_out = reinterpret_cast<Bytef *>(buffer);
            stream.avail_out = sizeof buffer;
            deflate(&stream, flush);
            out.append(buffer, sizeof buffer - stream.avail_out);
        } while (stream.avail_out == 0);
    };
    pump(movie.data() + 8, movie.size() - 8, Z_NO_FLUSH);
    const std::string block(1 << 20, '\0');
    for (std::size_t written = 0; written < zeros; written += block.size())
        pump(block.data(), block.size(), Z_NO_FLUSH);
    pump(nullptr, 0, Z_FINISH);
    deflateEnd(&stream);
    return "CWS" + movie.substr(3, 5) + out;
}

struct OversizedMovieCase
{
    const char *name;
    std::string (*movie)();
};

class OversizedMovieTest : public HostileMovieEndToEnd, public ::testing::WithParamInterface<OversizedMovieCase>
{
};

// A movie of more than 64 MB, or one that unpacks to more than it says, is not played: the player stays
// black, no box opens, and the engine's memory stays far below what the movie would have taken.
TEST_P(OversizedMovieTest, IsNotPlayedAndCostsLittleMemory)
{
    ASSERT_TRUE(startLivePlayer(GetParam().movie()));
    runEventsFor(5000);
    EXPECT_FALSE(shows(form->WbVideo, HostileMovies::OpensOnClickColour)) << "the movie is played";
    EXPECT_LT(engineMegabytes("VmHWM:", Largest), 700);
    EXPECT_TRUE(ViewerHarness::messageBoxes().empty());
    EXPECT_TRUE(playerShown());
}

std::string harmlessMovie()
{
    return HostileMovies::opensOnClick("http://nowhere.example/", "_blank");
}

const OversizedMovieCase oversizedMovies[] = {
    {"PastTheCap", [] { return withUnknownTag(harmlessMovie(), 64 << 20); }},
    {"ZlibBomb", [] { return compressedWithTrailingZeros(harmlessMovie(), std::size_t(1) << 30); }},
};

INSTANTIATE_TEST_SUITE_P(Movies, OversizedMovieTest, ::testing::ValuesIn(oversizedMovies),
                         [](const auto &info) { return std::string(info.param.name); });

struct HiddenBrowserCase
{
    const char *name;
    // The opener's script, run in the broadcast bar: {never} must never load; {routed} is a page of the
    // site; {ran} is requested by a script the opener wrote into the new window, when it first runs.
    const char *script;
    // Whether the live browser ends on {routed}, through the routing of new windows.
    bool routes;
};

class HiddenBrowserTest : public HostileMovieEndToEnd, public ::testing::WithParamInterface<HiddenBrowserCase>
{
};

// The hidden browser that takes every new window holds nothing live: every navigation in what it
// took, a frame's included and whenever the opener starts it, is announced there and routed to the
// browser that asked, never loaded in the hidden browser; what the opener wrote there runs no script
// of its own afterwards, not even a timer it set before the window reached the hidden browser.
TEST_P(HiddenBrowserTest, HoldsNothingLiveAndRoutesEveryNavigation)
{
    const HiddenBrowserCase &row = GetParam();
    const QString never = tradeAddress("/hostile/never.html");
    const QString ran = tradeAddress("/hostile/written-script-ran");
    const QString routed = tradeAddress("/xysc/history.aspx?from=popup");
    const QString later = tradeAddress("/hostile/opener-timer-ran");
    servePage(never, QStringLiteral("never"));
    showForm();
    ASSERT_TRUE(waitUntil([&] { return form->wbBobao->ReadyState() == 4; }));
    auto announcedInHiddenBrowser = announcedIn(form->wbTmp);
    runScript(form->wbBobao, QString::fromLatin1(row.script)
                                 .replace(QLatin1String("{never}"), never)
                                 .replace(QLatin1String("{ran}"), ran)
                                 .replace(QLatin1String("{routed}"), routed));
    if (row.routes) {
        ASSERT_TRUE(waitUntil([&] { return form->WbVideo->LocationURL() == routed && form->WbVideo->ReadyState() == 4; }))
            << form->WbVideo->LocationURL().toStdString();
        EXPECT_TRUE(announcedInHiddenBrowser->contains(routed));
        EXPECT_EQ(requestsFor(routed), 1) << "only the browser it was routed to loads it";
    } else {
        ASSERT_TRUE(waitUntil([&] { return requestsFor(ran) == 1; })) << "the written script never ran";
    }
    // The opener's own timer, set now, runs well after any timer of the window's would have.
    runScript(form->wbBobao, QStringLiteral("setTimeout(function () { new Image().src = '%1'; }, 1200); true;").arg(later));
    ASSERT_TRUE(waitUntil([&] { return requestsFor(later) == 1; }));
    EXPECT_EQ(requestsFor(never), 0);
    EXPECT_TRUE(form->wbBobao->LocationURL().startsWith(site::BroadcastUrl())) << "the opener stays where it was";
}

const HiddenBrowserCase hiddenBrowserCases[] = {
    {"BlankPopupGivenItsAddressLater",
     "var w = window.open(''); setTimeout(function () { w.location.href = '{routed}'; }, 1500); true;",
     true},
    {"FrameOfABlankPopupSentElsewhereByItsOpener",
     "var w = window.open(''); w.document.write('<iframe id=f></iframe>'); w.document.close();"
     "setTimeout(function () { w.document.getElementById('f').contentWindow.location.href = '{routed}'; }, 300); true;",
     true},
    {"ScriptWrittenIntoABlankPopupNavigatesItsOpenerLater",
     "var w = window.open('');"
     "w.document.write('<script>new Image().src = \"{ran}\";"
     "setTimeout(function () { opener.location = \"{never}\"; }, 600);<\\/script>');"
     "w.document.close(); true;",
     false},
    {"ScriptWrittenIntoABlankPopupSendsItElsewhereLater",
     "var w = window.open('');"
     "w.document.write('<script>new Image().src = \"{ran}\";"
     "setTimeout(function () { location.href = \"{never}\"; }, 600);<\\/script>');"
     "w.document.close(); true;",
     false},
    {"SecondPopupRightAfterTheFirst",
     "window.open('{routed}&first'); window.open('{routed}'); true;",
     true},
};
INSTANTIATE_TEST_SUITE_P(Popups, HiddenBrowserTest, ::testing::ValuesIn(hiddenBrowserCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A page's request for a permission ends in a denial at once, and a download writes no file.
TEST_F(HostileMovieEndToEnd, PermissionRequestsEndDeniedAndDownloadsAreRefused)
{
    const QString report = tradeAddress("/hostile/permission");
    const QString download = tradeAddress("/hostile/file.bin");
    serveAt(download, std::string(1000, 'x'), "application/octet-stream");
    servePage(tradeAddress("/hostile/asks.html"), QStringLiteral(R"(<body style="margin:0"><script>
        function tell(what) { new Image().src = '%1?' + what; }
        navigator.geolocation.getCurrentPosition(function () { tell('location-granted'); },
                                                 function (e) { tell('location-denied-' + e.code); });
        Notification.requestPermission().then(function (answer) { tell('notification-' + answer); });
        document.addEventListener('pointerlockchange', function () { tell('mouse-lock-granted'); });
        document.addEventListener('pointerlockerror', function () { tell('mouse-lock-refused'); });
        document.addEventListener('click', function () { tell('clicked'); document.body.requestPointerLock(); });
        </script><div style="height:300px"></div><a id="d" href="%2" download>file</a></body>)").arg(report, download));
    showBettingTab();
    const QStringList filesBefore = QDir(pageOf(form->WbBetPage)->profile()->downloadPath()).entryList(QDir::Files);
    form->WbBetPage->Navigate(tradeAddress("/hostile/asks.html"));
    ASSERT_TRUE(waitForPage(form->WbBetPage, tradeAddress("/hostile/asks.html")));
    const auto told = [&](const char *what) { return requestsFor(report + QLatin1Char('?') + QLatin1String(what)) == 1; };
    clickPage(form->WbBetPage, QPoint(60, 60));
    ASSERT_TRUE(waitUntil([&] { return told("clicked"); })) << "the click did not reach the page";
    EXPECT_TRUE(waitUntil([&] { return told("location-denied-1") && told("notification-denied") && told("mouse-lock-refused"); }));
    EXPECT_FALSE(told("mouse-lock-granted"));
    runScript(form->WbBetPage, QStringLiteral("document.getElementById('d').click(); true;"));
    EXPECT_TRUE(waitUntil([&] { return requestsFor(download) == 1; }));
    runEventsFor(1000);
    EXPECT_EQ(QDir(pageOf(form->WbBetPage)->profile()->downloadPath()).entryList(QDir::Files), filesBefore);
}

enum class LinkUse {
    ClickOnTheLink,
    EnterOnTheFocusedLink,
    ClickThatOpensItAsAWindow,
    WindowOpenedWithoutAClick,
    RedirectAfterAClick,
};

struct OtherApplicationCase
{
    const char *name;
    LinkUse use;
    QMessageBox::StandardButton answer;
    bool asked;
    bool handedOn;
};

class OtherApplicationLinkTest : public HostileMovieEndToEnd, public ::testing::WithParamInterface<OtherApplicationCase>
{
protected:
    void TearDown() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("xyscfoo"));
        HostileMovieEndToEnd::TearDown();
    }
};

// An address of another application (mail, a chat program) that the user's click asks for, by a link
// or by a window the page opens, is offered after a question; nothing else ever reaches the desktop,
// and the engine itself hands nothing on. A key pressed on a link the page gave the focus asks nothing.
TEST_P(OtherApplicationLinkTest, ReachesTheDesktopOnlyByAClickAndAYes)
{
    const OtherApplicationCase &row = GetParam();
    const QString address = QStringLiteral("xyscfoo://contact?id=7");
    DesktopHandlerRecorder engineHandedOn;
    QDesktopServices::setUrlHandler(QStringLiteral("xyscfoo"), &engineHandedOn, "open");
    ViewerHarness::messageBoxAnswer() = row.answer;
    const QString tried = tradeAddress("/hostile/link-used");
    const QString redirect = tradeAddress("/hostile/to-scheme");
    standin::ServedAnswer toScheme;
    toScheme.status = 302;
    toScheme.location = "xyscfoo://redirected";
    ViewerHarness::site().serve(text(redirect), toScheme);
    servePage(tradeAddress("/hostile/links.html"),
              QStringLiteral("<body style=\"margin:0\"><a id=\"app\" href=\"%3\" "
                             "onclick=\"new Image().src='%1'\" style=\"display:block;height:150px\">app</a>"
                             "<a href=\"%2\" onclick=\"new Image().src='%1'\" style=\"display:block;height:150px\">web</a>"
                             "<div onclick=\"window.open('%3'); new Image().src='%1'\" style=\"height:150px\">window</div>"
                             "</body>")
                  .arg(tried, redirect, address));
    showBettingTab();
    form->WbBetPage->Navigate(tradeAddress("/hostile/links.html"));
    ASSERT_TRUE(waitForPage(form->WbBetPage, tradeAddress("/hostile/links.html")));
    switch (row.use) {
    case LinkUse::ClickOnTheLink:
        clickPage(form->WbBetPage, QPoint(60, 60));
        break;
    case LinkUse::EnterOnTheFocusedLink: {
        runScript(form->WbBetPage, QStringLiteral("document.getElementById('app').focus(); true;"));
        auto *view = form->WbBetPage->findChild<QWebEngineView *>();
        ASSERT_TRUE(view && view->focusProxy());
        view->focusProxy()->setFocus();
        QTest::keyClick(view->focusProxy(), Qt::Key_Return);
        break;
    }
    case LinkUse::ClickThatOpensItAsAWindow:
        clickPage(form->WbBetPage, QPoint(60, 360));
        break;
    case LinkUse::WindowOpenedWithoutAClick:
        runScript(form->WbBetPage, QStringLiteral("window.open('%1'); new Image().src = '%2'; true;").arg(address, tried));
        break;
    case LinkUse::RedirectAfterAClick:
        clickPage(form->WbBetPage, QPoint(60, 210));
        break;
    }
    ASSERT_TRUE(waitUntil([&] { return requestsFor(tried) == 1; })) << "the page was not used";
    if (row.use == LinkUse::RedirectAfterAClick)
        ASSERT_TRUE(waitUntil([&] { return requestsFor(redirect) == 1; })) << "the redirect was not followed";
    if (row.asked)
        ASSERT_TRUE(waitUntil([&] { return questionsAsked() > 0; }));
    // A question asked comes from an event of its own, well before the page answers a script sent now.
    runScript(form->WbBetPage, QStringLiteral("true"));
    QApplication::processEvents();

    EXPECT_EQ(questionsAsked(), row.asked ? 1 : 0);
    if (row.asked) {
        const QString question = ViewerHarness::messageBoxes().front().text;
        EXPECT_TRUE(question.contains(QLatin1String("xyscfoo")) && question.contains(address)) << question.toStdString();
    }
    std::vector<QUrl> expected;
    if (row.handedOn)
        expected.push_back(QUrl(address));
    EXPECT_EQ(ViewerHarness::openedInSystemBrowser(), expected);
    EXPECT_TRUE(engineHandedOn.handed.isEmpty()) << engineHandedOn.handed.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(form->WbBetPage->LocationURL(), tradeAddress("/hostile/links.html"));
}

const OtherApplicationCase otherApplicationCases[] = {
    {"ClickAnsweredYes", LinkUse::ClickOnTheLink, QMessageBox::Yes, true, true},
    {"ClickAnsweredNo", LinkUse::ClickOnTheLink, QMessageBox::No, true, false},
    {"EnterOnAFocusedLink", LinkUse::EnterOnTheFocusedLink, QMessageBox::Yes, false, false},
    {"WindowFromAClickAnsweredYes", LinkUse::ClickThatOpensItAsAWindow, QMessageBox::Yes, true, true},
    {"WindowWithoutAClick", LinkUse::WindowOpenedWithoutAClick, QMessageBox::Yes, false, false},
    {"RedirectAfterAClick", LinkUse::RedirectAfterAClick, QMessageBox::Yes, false, false},
};

INSTANTIATE_TEST_SUITE_P(Links, OtherApplicationLinkTest, ::testing::ValuesIn(otherApplicationCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace

#include "HostileMovieEndToEndTest.moc"

namespace {

// How the user leaves full screen.
enum class Leave { Escape, CloseTheFullScreenWindow, CloseTheMainWindow };

struct FullScreenCase
{
    const char *name;
    const char *attributes;
    bool onClick;
    bool fills;
    Leave leave = Leave::Escape;
    // The page looks for Flash's plug-in entry first, and writes the element a moment after its load.
    bool writtenAfterLookingForFlash = false;
};

// The window the viewer fills the screen with, if it shows one.
QWidget *fullScreenWindow()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->isFullScreen())
            return window;
    }
    return nullptr;
}

class FullScreenTest : public HostileMovieEndToEnd, public ::testing::WithParamInterface<FullScreenCase>
{
};

// A movie fills the screen as Flash Player let it: on its own request made from a click on it, when its
// element grants full screen. Esc, or closing the full-screen window, brings it back to its place, and
// the window is as it was; closing the main window ends the program, full screen or not.
TEST_P(FullScreenTest, MovieFillsTheScreenOnlyOnAClickWhenItsElementGrantsIt)
{
    const FullScreenCase &row = GetParam();
    const QString name = QString::fromLatin1(row.name);
    const QString movie = tradeAddress("/hostile/full-") + name + QStringLiteral(".swf");
    const QString page = tradeAddress("/hostile/full-") + name + QStringLiteral(".html");
    const QString tried = tradeAddress("/hostile/full-tried-") + name;
    serveAt(tried, std::string(), "text/plain");
    serveMovie(movie, HostileMovies::fillsTheScreen(row.onClick, text(tried)));
    if (row.writtenAfterLookingForFlash) {
        servePage(page, QStringLiteral("<body style=\"margin:0\"><script>navigator.plugins['Shockwave Flash'];"
                                       "addEventListener('load', function () { setTimeout(function () {"
                                       " document.body.insertAdjacentHTML('beforeend', '%1'); }, 2000); });</script></body>")
                            .arg(QStringLiteral("<embed src=\"%1\" width=\"600\" height=\"400\" %2>").arg(movie, QLatin1String(row.attributes))));
    } else {
        servePage(page, pageEmbedding(movie, QLatin1String(row.attributes)));
    }
    showBettingTab();
    const QRect windowBefore = form->geometry();
    form->WbBetPage->Navigate(page);
    const SwfColour colour = row.onClick ? HostileMovies::OpensOnClickColour : HostileMovies::OpensOnFirstFrameColour;
    ASSERT_TRUE(waitUntil([&] { return shows(form->WbBetPage, colour); }, HungTestMilliseconds)) << "the movie does not show";
    if (row.onClick)
        clickPage(form->WbBetPage, QPoint(300, 200));
    ASSERT_TRUE(waitUntil([&] { return requestsFor(tried) > 0; }, HungTestMilliseconds)) << "the movie never asked";
    if (!row.fills) {
        QApplication::processEvents();
        EXPECT_EQ(fullScreenWindow(), nullptr) << "the movie filled the screen";
        return;
    }
    ASSERT_TRUE(waitUntil([&] { return fullScreenWindow() != nullptr; })) << "the movie did not fill the screen";
    QWidget *window = fullScreenWindow();
    auto *view = window->findChild<QWebEngineView *>();
    ASSERT_TRUE(view && view->focusProxy());
    if (row.leave == Leave::CloseTheMainWindow) {
        // The program ends when its last window closes: none may be left on the screen.
        form->close();
        EXPECT_TRUE(waitUntil([&] {
            const QWidgetList windows = QApplication::topLevelWidgets();
            return std::none_of(windows.begin(), windows.end(), [](QWidget *window) { return window->isVisible(); });
        })) << "a window is left on the screen";
        // The window's teardown follows, as the program's end has it.
        form.reset();
        return;
    }
    if (row.leave == Leave::CloseTheFullScreenWindow)
        window->close();
    else
        QTest::keyClick(view->focusProxy(), Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return fullScreenWindow() == nullptr; })) << "the movie was not brought back";
    EXPECT_EQ(runScript(form->WbBetPage, QStringLiteral("String(document.fullscreenElement)")).toString(), QStringLiteral("null"));
    EXPECT_TRUE(waitUntil([&] { return form->WbBetPage->findChild<QWebEngineView *>() != nullptr; })) << "the page is not back in its place";
    EXPECT_EQ(form->geometry(), windowBefore);
    EXPECT_TRUE(waitUntil([&] { return shows(form->WbBetPage, colour); })) << "the movie does not show in its place again";
}

const FullScreenCase fullScreenCases[] = {
    {"GrantedAndClicked", "allowfullscreen=\"true\"", true, true},
    {"LeftByClosingItsWindow", "allowfullscreen=\"true\"", true, true, Leave::CloseTheFullScreenWindow},
    {"LeftByClosingTheMainWindow", "allowfullscreen=\"true\"", true, true, Leave::CloseTheMainWindow},
    {"NotGranted", "", true, false},
    {"GrantedButNotClicked", "allowfullscreen=\"true\"", false, false},
    {"GrantedAfterThePageLookedForFlash", "allowfullscreen=\"true\"", true, true, Leave::Escape, true},
};

INSTANTIATE_TEST_SUITE_P(Movies, FullScreenTest, ::testing::ValuesIn(fullScreenCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A page's own request to fill the screen, made from a click, is refused: only a movie's is taken.
TEST_F(HostileMovieEndToEnd, PagesOwnFullScreenRequestIsRefused)
{
    const QString page = tradeAddress("/hostile/page-full.html");
    servePage(page, QStringLiteral("<body style=\"margin:0;height:600px\" onclick=\"new Image().src = '/hostile/page-full-clicked';"
                                   " document.documentElement.requestFullscreen()\">a page</body>"));
    showBettingTab();
    form->WbBetPage->Navigate(page);
    ASSERT_TRUE(waitForPage(form->WbBetPage, page));
    clickPage(form->WbBetPage, QPoint(300, 200));
    ASSERT_TRUE(waitUntil([&] { return requestsFor(tradeAddress("/hostile/page-full-clicked")) == 1; }, HungTestMilliseconds))
        << "the click did not reach the page";
    EXPECT_EQ(runScript(form->WbBetPage, QStringLiteral("String(document.fullscreenElement)")).toString(), QStringLiteral("null"));
    EXPECT_EQ(fullScreenWindow(), nullptr);
}

} // namespace
