#include "tests/e2e/ViewerHarness.h"
#include "tests/support/Waiting.h"

#include "FormMain/PlayerMarkup.h"
#include "flash/EmulatorModuleKeeper.h"
#include "flash/FlashEmulatorScheme.h"
#include "site/SiteEndpoints.h"
#include "tools/standin-site/SwfRaceMovie.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLoggingCategory>
#include <QTest>
#include <QWebEngineScript>


#include <QSet>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <thread>

#include <unistd.h>

namespace {

using standin::SwfColour;
using standin::SwfRaceMovie;

// What the player page says it made of its movie ("played", "refused"), in the order it said it. The
// page writes it to its console, which the browser hands to Qt's logging as the category "js", at the
// level that is off unless asked for.
class PlayerVerdicts
{
public:
    PlayerVerdicts()
    {
        seen().clear();
        QLoggingCategory::setFilterRules(QStringLiteral("js.info=true"));
        previous() = qInstallMessageHandler(&PlayerVerdicts::handle);
    }
    ~PlayerVerdicts()
    {
        qInstallMessageHandler(previous());
        QLoggingCategory::setFilterRules(QString());
    }
    const QStringList &all() const { return seen(); }

private:
    static QStringList &seen()
    {
        static QStringList verdicts;
        return verdicts;
    }
    static QtMessageHandler &previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        static const QString prefix = QStringLiteral("xysc-flash-player: ");
        if (qstrcmp(context.category, "js") == 0 && message.startsWith(prefix))
            seen().append(message.mid(prefix.size()));
        if (previous())
            previous()(type, context, message);
    }
};

// The live player when the movie address serves a real Flash movie: the stand-in site's race as a
// SWF, played by the bundled emulator on the real engine.
class FlashMovieEndToEnd : public EndToEndTest
{
protected:
    void SetUp() override
    {
        EndToEndTest::SetUp();
        ViewerHarness::site().setSwfMovie(true);
    }
    void TearDown() override
    {
        ViewerHarness::site().setSwfMovie(false);
        EndToEndTest::TearDown();
    }

    // Waits for the player page's first word on its movie; empty if it says nothing in the time a good
    // movie is given to show.
    QString playerVerdict() const
    {
        waitUntil([&] { return !verdicts.all().isEmpty(); }, MovieStartMilliseconds);
        return verdicts.all().value(0);
    }

    PlayerVerdicts verdicts;

    int movieFetches() const { return ViewerHarness::site().log().countFor(site::PlayerMovieUrl().toStdString()); }
    bool playerShown() const
    {
        return form->pnlLoginNotice->isHidden() && form->pnlLoading->isHidden() && !form->pnlBreakReload->isHidden();
    }
    void showThePlayer(int fetches)
    {
        ASSERT_TRUE(waitUntil([&] { return playerShown() && movieFetches() >= fetches; }));
        EXPECT_EQ(bodyHtml(form->WbVideo), PlayerMarkup(form->WbVideo->width(), form->WbVideo->height()))
            << "the page's document must keep exactly the player markup";
    }
    void signInAndShowThePlayer()
    {
        showForm();
        ASSERT_TRUE(waitForPage(form->WbVideo, site::LoginCheckUrl()));
        signIn(form->WbBetPage);
        QTest::mouseClick(form->btn1, Qt::LeftButton);
        showThePlayer(1);
    }
    QImage playerArea() const { return form->WbVideo->grab().toImage(); }
    // How many points of a grid over the image are not black.
    static int notBlack(const QImage &image)
    {
        int count = 0;
        for (int y = 0; y < image.height(); y += 7) {
            for (int x = 0; x < image.width(); x += 7) {
                const QColor colour = image.pixelColor(x, y);
                count += colour.red() > 16 || colour.green() > 16 || colour.blue() > 16;
            }
        }
        return count;
    }

    // Where a point of the movie's stage shows in the player: the emulator scales the stage to fit
    // the player, keeping its proportions, and centres it.
    QPoint onScreen(const QImage &image, int stageX, int stageY) const
    {
        const double scale = std::min(double(image.width()) / SwfRaceMovie::StageWidth,
                                      double(image.height()) / SwfRaceMovie::StageHeight);
        const double left = (image.width() - scale * SwfRaceMovie::StageWidth) / 2;
        const double top = (image.height() - scale * SwfRaceMovie::StageHeight) / 2;
        return QPoint(int(left + scale * stageX), int(top + scale * stageY));
    }
    static bool near(QColor seen, SwfColour expected)
    {
        return std::abs(seen.red() - expected.red) <= 12 && std::abs(seen.green() - expected.green) <= 12
            && std::abs(seen.blue() - expected.blue) <= 12;
    }
    // The middle of a lane, in the stage's rows.
    static int laneMiddle(int lane) { return SwfRaceMovie::laneTop(lane) + SwfRaceMovie::LaneHeight / 2; }

    // The movie as it draws: the track's green behind the finish line in every lane, the finish line,
    // and each lane's car in its own colour somewhere along the lane.
    std::string whatTheMovieDoesNotShow(const QImage &image) const
    {
        std::string missing;
        for (int lane = 0; lane < 10; ++lane) {
            const int y = laneMiddle(lane);
            const int behindTheFinish = (SwfRaceMovie::FinishX + SwfRaceMovie::StageWidth) / 2 + SwfRaceMovie::FinishLineWidth;
            if (!near(image.pixelColor(onScreen(image, behindTheFinish, y)), SwfRaceMovie::TrackColour))
                missing += " track-in-lane-" + std::to_string(lane + 1);
            const int onTheFinish = SwfRaceMovie::FinishX + SwfRaceMovie::FinishLineWidth / 2;
            if (!near(image.pixelColor(onScreen(image, onTheFinish, y)), SwfColour{0xff, 0xff, 0xff}))
                missing += " finish-line-in-lane-" + std::to_string(lane + 1);
            bool car = false;
            for (int x = 0; x < SwfRaceMovie::FinishX && !car; x += 4)
                car = near(image.pixelColor(onScreen(image, x, y - 8)), standin::CarColours[lane]);
            if (!car)
                missing += " car-" + std::to_string(lane + 1);
        }
        return missing;
    }

    // Waits for the player to show the movie, and fails the test, naming what is missing, if it does not.
    QImage playerShowingTheMovie() const
    {
        QImage image;
        EXPECT_TRUE(waitUntil([&] {
            image = playerArea();
            return whatTheMovieDoesNotShow(image).empty();
        }, MovieStartMilliseconds)) << "the player does not show the movie; missing:" << whatTheMovieDoesNotShow(image);
        return image;
    }
};

TEST_F(FlashMovieEndToEnd, SwfMoviePlaysInThePlayerAndComesFromTheServerAgainOnRefresh)
{
    signInAndShowThePlayer();

    EXPECT_EQ(playerVerdict(), QStringLiteral("played"));
    const QImage first = playerShowingTheMovie();
    form->grab().save(QDir::temp().filePath(QStringLiteral("xysc-swf-player-window.png")));
    EXPECT_TRUE(waitUntil([&] { return playerArea() != first; }, 3000)) << "the movie does not move";
    EXPECT_EQ(movieFetches(), 1) << "the movie's address is asked once";

    const int checksBefore = requestsStartingWith(site::LoginCheckUrl());
    QTest::mouseClick(form->btn3, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return requestsStartingWith(site::LoginCheckUrl()) > checksBefore; }));
    showThePlayer(2);
    playerShowingTheMovie();
    runEventsFor(500);
    EXPECT_EQ(movieFetches(), 2) << "the movie must come from the server again, not from the cache";
}

// Once the movie has played, a hidden page of its player origin holds the emulator's compiled module, so
// that the player a refresh writes there does not compile it again. It is no window, goes nowhere else,
// outlives the refresh, and the refreshed player plays.
TEST_F(FlashMovieEndToEnd, PlayedMovieLeavesItsEmulatorModuleCompiledForTheNextRefresh)
{
    signInAndShowThePlayer();
    EXPECT_EQ(playerVerdict(), QStringLiteral("played"));
    playerShowingTheMovie();

    const auto keepers = [&] { return pageOf(form->WbVideo)->findChildren<flash::EmulatorModuleKeeper *>(); };
    // Asked in the page's own world, where its script keeps the module.
    const auto holdsTheModule = [](flash::EmulatorModuleKeeper *keeper) {
        auto answer = std::make_shared<QVariant>();
        keeper->runJavaScript(QStringLiteral("window.xyscKeptModule instanceof WebAssembly.Module"), QWebEngineScript::MainWorld,
                              [answer](const QVariant &value) { *answer = value; });
        return waitUntil([answer] { return answer->isValid(); }, 5000) && answer->toBool();
    };
    ASSERT_TRUE(waitUntil([&] { return keepers().size() == 1 && holdsTheModule(keepers().first()); }, MovieStartMilliseconds));
    QPointer<flash::EmulatorModuleKeeper> keeper = keepers().first();
    EXPECT_EQ(keeper->playerHost(), flash::FlashEmulatorScheme::playerHostFor(QStringLiteral("http://") + site::VideoHost()));
    EXPECT_EQ(keeper->url(), flash::EmulatorModuleKeeper::addressFor(keeper->playerHost()));
    int visible = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        visible += widget->isVisible();
    EXPECT_EQ(visible, 1) << "the keeper shows nothing";

    const auto homeRequests = [] { return ViewerHarness::site().log().countFor(site::BetHomeUrl().toStdString()); };
    const int homeRequestsBefore = homeRequests();
    keeper->runJavaScript(QStringLiteral("location.href = '%1';").arg(site::BetHomeUrl()));
    runEventsFor(1000);
    EXPECT_EQ(keeper->url(), flash::EmulatorModuleKeeper::addressFor(keeper->playerHost())) << "the keeper goes nowhere else";
    EXPECT_EQ(homeRequests(), homeRequestsBefore);

    QTest::mouseClick(form->btn3, Qt::LeftButton);
    showThePlayer(2);
    playerShowingTheMovie();
    EXPECT_TRUE(keeper) << "the keeper outlives the refresh";
    EXPECT_EQ(keepers().size(), 1);
}

// Most movies come compressed with zlib ("CWS"): the same race, served in that form, plays too.
TEST_F(FlashMovieEndToEnd, CompressedSwfMoviePlays)
{
    const std::string plain = SwfRaceMovie::movie(standin::RaceDraw::current(std::time(nullptr)));
    const QByteArray zlib = qCompress(QByteArray::fromStdString(plain.substr(8))).mid(4); // without Qt's length
    standin::ServedAnswer movie;
    movie.contentType = "application/x-shockwave-flash";
    movie.body = "CWS" + plain.substr(3, 5) + zlib.toStdString();
    ViewerHarness::site().serve(site::PlayerMovieUrl().toStdString(), movie);
    signInAndShowThePlayer();

    playerShowingTheMovie();
}

// While the movie is on its way the player is black, as Flash Player's was: the engine's own box for a
// plug-in it lacks never shows through.
TEST_F(FlashMovieEndToEnd, PlayerIsBlackWhileItsMovieIsOnItsWay)
{
    standin::ServedAnswer slowMovie;
    slowMovie.contentType = "application/x-shockwave-flash";
    slowMovie.stream = [](const standin::HttpAnswer::ChunkWriter &write) {
        std::this_thread::sleep_for(std::chrono::seconds(4));
        write(SwfRaceMovie::movie(standin::RaceDraw::current(std::time(nullptr))));
    };
    ViewerHarness::site().serve(site::PlayerMovieUrl().toStdString(), slowMovie);
    signInAndShowThePlayer();

    // The window shows what the page draws a little after the page has drawn it.
    int notBlackSeen = 0;
    ASSERT_TRUE(waitUntil([&] { return (notBlackSeen = notBlack(playerArea())) == 0; }, 1500))
        << "the player area is not all black: " << notBlackSeen << " points are not";
    QElapsedTimer waiting;
    waiting.start();
    while (waiting.elapsed() < 1500) {
        runEventsFor(100);
        ASSERT_EQ(notBlack(playerArea()), 0) << "something shows through the player while its movie loads";
    }
    playerShowingTheMovie();
}

struct BrokenMovieCase
{
    const char *name;
    const char *contentType;
    std::string body;
};

class BrokenMovieTest : public FlashMovieEndToEnd, public ::testing::WithParamInterface<BrokenMovieCase>
{
};

TEST_P(BrokenMovieTest, ShowsAnEmptyBlackPlayerAndNoErrorBox)
{
    standin::ServedAnswer movie;
    movie.contentType = GetParam().contentType;
    movie.body = GetParam().body;
    ViewerHarness::site().serve(site::PlayerMovieUrl().toStdString(), movie);
    signInAndShowThePlayer();

    ASSERT_FALSE(playerVerdict().isEmpty()) << "the player page never judged the movie";
    EXPECT_EQ(verdicts.all(), QStringList{QStringLiteral("refused")});
    // The window shows what the page draws a little after the page has drawn it.
    int notBlackSeen = 0;
    EXPECT_TRUE(waitUntil([&] { return (notBlackSeen = notBlack(playerArea())) == 0; }, 10000))
        << "the player area is not all black: " << notBlackSeen << " points are not";
    form->grab().save(QDir::temp().filePath(QStringLiteral("xysc-broken-swf-window.png")));
    EXPECT_TRUE(ViewerHarness::messageBoxes().empty());
    EXPECT_TRUE(playerShown());
    int windows = 0;
    for (const QWidget *widget : QApplication::topLevelWidgets())
        windows += widget->isVisible();
    EXPECT_EQ(windows, 1) << "only the main window may show";
}

template<size_t N>
std::string garbageAfter(const char (&start)[N], size_t size)
{
    std::string body(start, N - 1);
    for (size_t i = body.size(); i < size; ++i)
        body += char(i * 7 + 3);
    return body;
}

const BrokenMovieCase brokenMovies[] = {
    {"GarbageWithTheFlashType", "application/x-shockwave-flash", garbageAfter("", 4000)},
    // Known by its signature alone.
    {"UncompressedSignatureThenGarbage", "application/octet-stream", garbageAfter("FWS\x0a", 4000)},
    {"ZlibSignatureThenNoStream", "application/x-shockwave-flash", garbageAfter("CWS\x0a\x40\x00\x00\x00", 4000)},
    {"LzmaSignatureThenNoStream", "application/x-shockwave-flash", garbageAfter("ZWS\x0d\x40\x00\x00\x00", 4000)},
    {"SignatureAndLengthOnly", "application/x-shockwave-flash", garbageAfter("FWS\x0a\xff\xff\x00\x00", 8)},
    {"EmptyWithTheFlashType", "application/x-shockwave-flash", ""},
};

INSTANTIATE_TEST_SUITE_P(Movies, BrokenMovieTest, ::testing::ValuesIn(brokenMovies),
                         [](const auto &info) { return std::string(info.param.name); });

enum class Dies { EveryRenderer, ThePlayers, ThePages };

struct PlayerCrashCase
{
    const char *name;
    bool swf;
    Dies dies;
};

class PlayerCrashTest : public FlashMovieEndToEnd, public ::testing::WithParamInterface<PlayerCrashCase>
{
protected:
    void SetUp() override
    {
        FlashMovieEndToEnd::SetUp();
        ViewerHarness::site().setSwfMovie(GetParam().swf);
    }
    // The movie's own picture: the SWF's track, finish line and cars; the page movie's green track over
    // most of the player.
    bool showsTheMovie() const
    {
        const QImage image = playerArea();
        if (GetParam().swf)
            return whatTheMovieDoesNotShow(image).empty();
        int track = 0;
        int samples = 0;
        for (int y = image.height() / 8; y < image.height() * 7 / 8; y += 9) {
            for (int x = image.width() / 8; x < image.width() * 7 / 8; x += 9, ++samples) {
                const QColor colour = image.pixelColor(x, y);
                track += colour.green() > 90 && colour.red() < 60 && colour.blue() < 60;
            }
        }
        return track > samples / 3;
    }
    // The engine's renderer processes of this test program: those its zygote forked.
    static QSet<qint64> renderers()
    {
        QSet<qint64> found;
        for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool isPid = false;
            const qint64 pid = entry.toLongLong(&isPid);
            const qint64 parent = isPid ? parentOf(pid) : 0;
            if (parent > 1 && parentOf(parent) == ::getpid() && commandLineOf(parent).contains("--type=zygote"))
                found.insert(pid);
        }
        return found;
    }
    static qint64 parentOf(qint64 pid)
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray line = stat.readAll();
        // The parent is the second field after the command's closing bracket.
        return line.mid(line.lastIndexOf(')') + 2).split(' ').value(1).toLongLong();
    }
    static QByteArray commandLineOf(qint64 pid)
    {
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(pid));
        return commandLine.open(QIODevice::ReadOnly) ? commandLine.readAll() : QByteArray();
    }
};

// The player comes back with its movie whichever of the engine's renderers die while it plays: all
// of them, only the players' (the emulator runs in a renderer of its own), or only the page's.
TEST_P(PlayerCrashTest, PlayerComesBackWithItsMovie)
{
    const PlayerCrashCase &row = GetParam();
    showForm();
    ASSERT_TRUE(waitForPage(form->WbVideo, site::LoginCheckUrl()));
    signIn(form->WbBetPage);
    QTest::mouseClick(form->btn1, Qt::LeftButton);
    showThePlayer(1);
    ASSERT_TRUE(waitUntil([&] { return showsTheMovie(); }, MovieStartMilliseconds)) << "the movie does not show at first";
    // Once the movie has played, the page keeps a hidden page in its players' renderer (the module keeper),
    // which is how the viewer learns that the renderer died.
    if (row.swf) {
        ASSERT_TRUE(waitUntil([&] {
            const auto keepers = pageOf(form->WbVideo)->findChildren<flash::EmulatorModuleKeeper *>();
            return !keepers.isEmpty() && keepers.first()->renderProcessPid() > 0 && keepers.first()->isLoading() == false;
        }));
    }

    const qint64 page = pageOf(form->WbVideo)->renderProcessPid();
    QSet<qint64> dying;
    switch (row.dies) {
    case Dies::EveryRenderer:
        dying = renderers();
        break;
    case Dies::ThePlayers: {
        // The players' renderer: the one a player made since the page showed, which the keeper shares.
        const qint64 keeper = pageOf(form->WbVideo)->findChildren<flash::EmulatorModuleKeeper *>().first()->renderProcessPid();
        ASSERT_NE(keeper, page) << "the movie's player has no renderer of its own";
        ASSERT_TRUE(renderers().contains(keeper));
        dying = {keeper};
        break;
    }
    case Dies::ThePages:
        dying = {page};
        break;
    }
    for (const qint64 pid : dying)
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    ASSERT_TRUE(waitUntil([&] { return !showsTheMovie(); }, 10000)) << "the picture did not go with its renderer";
    EXPECT_TRUE(waitUntil([&] { return showsTheMovie(); }, MovieStartMilliseconds)) << "the player did not come back";
    EXPECT_TRUE(playerShown());
    form->grab().save(QDir::temp().filePath(QStringLiteral("xysc-player-after-crash-%1.png").arg(QLatin1String(row.name))));
}

const PlayerCrashCase playerCrashes[] = {
    {"PageMovieEveryRenderer", false, Dies::EveryRenderer},
    {"PageMovieThePages", false, Dies::ThePages},
    {"SwfEveryRenderer", true, Dies::EveryRenderer},
    {"SwfThePlayers", true, Dies::ThePlayers},
    {"SwfThePages", true, Dies::ThePages},
};

INSTANTIATE_TEST_SUITE_P(Crashes, PlayerCrashTest, ::testing::ValuesIn(playerCrashes),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
