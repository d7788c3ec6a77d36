#include "tests/e2e/MovieEndToEndTest.h"

#include "tools/standin-site/ConnectedMovies.h"

namespace {

using standin::ConnectedMovies;

// Pages of Flash's day as they were written: they look for the plug-in, then write a movie in one of
// the markups Flash Player took. Played here by the bundled emulator, on the real engine.
class FlashMarkupEndToEnd : public MovieEndToEndTest
{
protected:
    // Looks for Flash as the detection libraries of that time did, and tells what it found.
    static QString detectingScript(const QString &reportPath)
    {
        return QStringLiteral(R"(<script>
            (function () {
                var plugin = navigator.plugins && navigator.plugins['Shockwave Flash'];
                var type = navigator.mimeTypes && navigator.mimeTypes['application/x-shockwave-flash'];
                var found = plugin && type && type.enabledPlugin ? /(\d+)\.(\d+)\s+r(\d+)/.exec(plugin.description) : null;
                window.flashVersion = found ? found[1] + '.' + found[2] + '.' + found[3] : 'none';
                new Image().src = '%1?' + window.flashVersion;
            })();
            </script>)")
            .arg(reportPath);
    }
};

// Every frame finds the plug-in before its own scripts run, with a version of Flash Player's.
TEST_F(FlashMarkupEndToEnd, PagesAndTheirFramesFindFlashBeforeTheirScriptsRun)
{
    const QString frame = tradeAddress("/markup/frame.html");
    servePage(frame, detectingScript(QStringLiteral("/markup/found-in-frame")));
    servePage(tradeAddress("/markup/detects.html"),
              QStringLiteral("<head>%1</head><body><iframe src=\"%2\"></iframe></body>")
                  .arg(detectingScript(QStringLiteral("/markup/found-in-page")), frame));
    showBettingTab();
    form->WbBetPage->Navigate(tradeAddress("/markup/detects.html"));
    EXPECT_TRUE(waitUntil([&] { return requestsFor(tradeAddress("/markup/found-in-page?32.0.0")) == 1; }))
        << "the page did not find Flash 32";
    EXPECT_TRUE(waitUntil([&] { return requestsFor(tradeAddress("/markup/found-in-frame?32.0.0")) == 1; }))
        << "the frame did not find Flash 32";
}

struct MarkupCase
{
    const char *name;
    // The markup, where {movie} is the movie's address and {other} another movie's that must not play.
    const char *markup;
    // Written by the page's script once it has found Flash, rather than in the document as it came.
    bool writtenOnceFound;
};

class MarkupTest : public FlashMarkupEndToEnd, public ::testing::WithParamInterface<MarkupCase>
{
};

// The movie plays in each markup Flash Player took, at the element's place and size; of two Flash
// elements nested in one another, the outer one plays.
TEST_P(MarkupTest, MoviePlaysAtTheElementsPlace)
{
    const MarkupCase &row = GetParam();
    const QString movie = tradeAddress("/markup/movie.swf");
    const QString other = tradeAddress("/markup/other.swf");
    const QString data = tradeAddress("/markup/data.txt");
    serveData(data);
    serveMovie(movie, ConnectedMovies::dataLoader(text(data), text(tradeAddress("/markup/report"))));
    serveMovie(other, ConnectedMovies::dataLoader(text(tradeAddress("/markup/other-data.txt")), text(tradeAddress("/markup/report"))));
    const QString markup = QString::fromLatin1(row.markup).replace(QLatin1String("{movie}"), movie).replace(QLatin1String("{other}"), other);
    const QString body = row.writtenOnceFound
        ? QStringLiteral("<div id=\"slot\"></div><script>if (window.flashVersion !== 'none') setTimeout(function () {"
                         " document.getElementById('slot').innerHTML = %1; }, 200);</script>")
              .arg(QStringLiteral("'") + QString(markup).replace(QLatin1Char('\''), QLatin1String("\\'")) + QStringLiteral("'"))
        : markup;
    servePage(tradeAddress("/markup/page.html"),
              QStringLiteral("<head>%1</head><body style=\"margin:0\">%2</body>").arg(detectingScript(QStringLiteral("/markup/found")), body));
    showBettingTab();
    form->WbBetPage->Navigate(tradeAddress("/markup/page.html"));
    EXPECT_TRUE(waitUntil([&] { return requestsFor(data) == 1; }, MovieStartMilliseconds)) << "the movie did not play";
    EXPECT_TRUE(waitUntil([&] { return shows(form->WbBetPage, ConnectedMovies::DataLoaderColour, {0.05, 0.05}); }, 10000))
        << "the movie does not show at its element's place";
    EXPECT_FALSE(shows(form->WbBetPage, ConnectedMovies::DataLoaderColour, {0.6, 0.6})) << "the movie shows beyond its element";
    EXPECT_EQ(requestsFor(other), 0) << "an inner element played";
}

const MarkupCase markups[] = {
    {"Embed", R"(<embed src="{movie}" type="application/x-shockwave-flash" width="300" height="200">)", false},
    {"ObjectWithData", R"(<object type="application/x-shockwave-flash" data="{movie}" width="300" height="200"></object>)", false},
    {"ObjectOfFlashPlayersClass",
     R"(<object classid="clsid:D27CDB6E-AE6D-11cf-96B8-444553540000" width="300" height="200"><param name="movie" value="{movie}"></object>)",
     false},
    {"NestedObjectsOuterPlays",
     R"(<object type="application/x-shockwave-flash" data="{movie}" width="300" height="200"><object type="application/x-shockwave-flash" data="{other}" width="300" height="200"></object></object>)",
     false},
    {"WrittenOnceFlashIsFound", R"(<object type="application/x-shockwave-flash" data="{movie}" width="300" height="200"><param name="allowscriptaccess" value="never"></object>)",
     true},
};

INSTANTIATE_TEST_SUITE_P(Markups, MarkupTest, ::testing::ValuesIn(markups),
                         [](const auto &info) { return std::string(info.param.name); });

struct FrameCase
{
    const char *name;
    int depth;
    // Whether the frames are of the video host, not the page's: the movie and its data are then theirs.
    bool otherHost;
};

class FramedMarkupTest : public FlashMarkupEndToEnd, public ::testing::WithParamInterface<FrameCase>
{
};

// A movie plays in a frame of any depth, of the page's host or another, at its element's place.
TEST_P(FramedMarkupTest, MoviePlaysInAFrame)
{
    const FrameCase &row = GetParam();
    const auto address = [&](const char *path) {
        return (row.otherHost ? QStringLiteral("http://") + site::VideoHost() : tradeAddress("")) + QLatin1String(path);
    };
    const QString data = address("/framed/data.txt");
    serveData(data);
    serveMovie(address("/framed/movie.swf"), ConnectedMovies::dataLoader(text(data), text(address("/framed/report"))));
    QString inner = QStringLiteral("<body style=\"margin:0\"><embed src=\"%1\" type=\"application/x-shockwave-flash\" width=\"300\" height=\"200\"></body>")
                        .arg(address("/framed/movie.swf"));
    for (int level = row.depth; level >= 1; --level) {
        const QString frame = address("/framed/frame") + QString::number(level) + QStringLiteral(".html");
        servePage(frame, inner);
        inner = QStringLiteral("<body style=\"margin:0\"><iframe src=\"%1\" style=\"border:0;width:400px;height:300px;display:block\"></iframe></body>")
                    .arg(frame);
    }
    servePage(tradeAddress("/framed/page.html"), inner);
    showBettingTab();
    form->WbBetPage->Navigate(tradeAddress("/framed/page.html"));
    EXPECT_TRUE(waitUntil([&] { return requestsFor(address("/framed/report?value=fromdata")) == 1; }, MovieStartMilliseconds)) << "the movie did not play";
    EXPECT_TRUE(waitUntil([&] { return shows(form->WbBetPage, ConnectedMovies::DataLoaderColour, {0.05, 0.05}); }, 10000))
        << "the movie does not show at its element's place";
    EXPECT_FALSE(shows(form->WbBetPage, ConnectedMovies::DataLoaderColour, {0.6, 0.6})) << "the movie shows beyond its element";
}

const FrameCase frames[] = {
    {"InAFrame", 1, false},
    {"InAFrameOfAFrame", 2, false},
    {"InAFrameOfAnotherHost", 1, true},
};

INSTANTIATE_TEST_SUITE_P(Frames, FramedMarkupTest, ::testing::ValuesIn(frames),
                         [](const auto &info) { return std::string(info.param.name); });

struct OutOfSightCase
{
    const char *name;
    const char *style;
};

class OutOfSightTest : public FlashMarkupEndToEnd, public ::testing::WithParamInterface<OutOfSightCase>
{
};

// A movie put out of sight, as sound players were, plays on as it did under Flash Player: it loads its
// data and goes on to its next frames, which request the report.
TEST_P(OutOfSightTest, MovieOutOfSightKeepsRunning)
{
    const QString data = tradeAddress("/unseen/data.txt");
    serveData(data);
    serveMovie(tradeAddress("/unseen/movie.swf"), ConnectedMovies::dataLoader(text(data), text(tradeAddress("/unseen/report"))));
    servePage(tradeAddress("/unseen/page.html"),
              QStringLiteral("<body style=\"margin:0\"><p>A page</p><embed src=\"%1\" type=\"application/x-shockwave-flash\" width=\"8\" height=\"8\" style=\"%2\"></body>")
                  .arg(tradeAddress("/unseen/movie.swf"), QLatin1String(GetParam().style)));
    showBettingTab();
    form->WbBetPage->Navigate(tradeAddress("/unseen/page.html"));
    EXPECT_TRUE(waitUntil([&] { return requestsFor(tradeAddress("/unseen/report?value=fromdata")) == 1; }, MovieStartMilliseconds))
        << "the movie stopped out of sight";
}

const OutOfSightCase outOfSight[] = {
    {"AboveThePage", "position:absolute;top:-9999px;left:0"},
    {"LeftOfThePage", "position:absolute;left:-9999px;top:0"},
    {"Hidden", "visibility:hidden"},
};

INSTANTIATE_TEST_SUITE_P(Places, OutOfSightTest, ::testing::ValuesIn(outOfSight),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
