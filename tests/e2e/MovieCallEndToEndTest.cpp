#include "tests/e2e/MovieEndToEndTest.h"

#include "flash/MovieScriptAccess.h"
#include "tools/standin-site/ConnectedMovies.h"

#include <QThread>

namespace {

using standin::ConnectedMovies;

// Pages that call their movies, and are called by them, as the Flash-era libraries did: from their
// first moment, from inside a movie's call, and across two movies.
class MovieCallEndToEnd : public MovieEndToEndTest
{
protected:
    // A page whose scripts record what reaches them (recordingScript()), with the script given; an error
    // that reaches the window is recorded as "error:" and its message.
    static QString pageWithScripts(const QString &head, const QString &body)
    {
        return QStringLiteral(R"(<html><head><script>%1
window.addEventListener('error', function (event) { record('error:' + (event.error ? event.error.message : event.message)); });
%2
</script></head><body style="margin:0">%3</body></html>)")
            .arg(recordingScript(), head, body);
    }
    std::string callsText() { return callsIn(form->WbBetPage).join(QLatin1Char(' ')).toStdString(); }
    static QString movieAddress(const QString &name) { return tradeAddress("/calls/") + name + QStringLiteral(".swf"); }
    // Shows the page on the betting tab.
    void openPage(const QString &name, const QString &html)
    {
        const QString page = tradeAddress("/calls/") + name + QStringLiteral(".html");
        servePage(page, html);
        showBettingTab();
        form->WbBetPage->Navigate(page);
        ASSERT_TRUE(waitForPage(form->WbBetPage, page, HungTestMilliseconds)) << form->WbBetPage->LocationURL().toStdString();
    }
    static QString embedOf(const QString &id, const QString &movie)
    {
        return QStringLiteral("<embed id=\"%1\" src=\"%2\" width=\"300\" height=\"200\" allowscriptaccess=\"always\">").arg(id, movie);
    }
};

// A page that asks its movie's element how far the movie has loaded from its first moment, while the
// movie still arrives, is answered at once each time, as Flash Player answered: a number that grows to
// 100; and the movie plays all the same.
TEST_F(MovieCallEndToEnd, PercentLoadedAnswersAtOnceWhileTheMovieArrivesSlowly)
{
    const std::string movie = ConnectedMovies::callbackOffer("movieEcho", "pageReport");
    standin::ServedAnswer answer;
    answer.contentType = "application/x-shockwave-flash";
    answer.stream = [movie](const standin::HttpAnswer::ChunkWriter &write) {
        if (!write(std::string_view(movie).substr(0, movie.size() / 2)))
            return;
        QThread::msleep(1500);
        write(std::string_view(movie).substr(movie.size() / 2));
    };
    ViewerHarness::site().serve(text(movieAddress(QStringLiteral("slow"))), answer);
    // Each answer that differs from the one before is recorded.
    ASSERT_NO_FATAL_FAILURE(openPage(QStringLiteral("percent"), pageWithScripts(QStringLiteral(R"(
var last = null;
setInterval(function () {
    var element = document.getElementById('movie');
    var value = element && typeof element.PercentLoaded === 'function' ? String(element.PercentLoaded()) : 'none';
    if (value !== last && value !== 'none')
        record(last = value);
}, 20);)"), embedOf(QStringLiteral("movie"), movieAddress(QStringLiteral("slow"))))));
    ASSERT_TRUE(waitUntil([&] { return shows(form->WbBetPage, ConnectedMovies::CallbackOfferColour, {0.1, 0.1}); }, MovieStartMilliseconds))
        << "the movie does not show";
    ASSERT_TRUE(waitUntil([&] { return callsIn(form->WbBetPage).endsWith(QStringLiteral("100")); })) << callsText();
    int before = -1;
    for (const QString &value : callsIn(form->WbBetPage)) {
        bool number = false;
        const int percent = value.toInt(&number);
        EXPECT_TRUE(number && percent >= before && percent <= 100) << "answered " << value.toStdString() << " in " << callsText();
        before = percent;
    }
}

// The page calls its movie, which offers a callback and at once calls the page, whose function calls
// that callback: the callback is the element's method before the movie's call runs in the page, though
// the page has waited in its own call all the while.
TEST_F(MovieCallEndToEnd, CallbackOfferedJustBeforeACallIsThereWhenItRuns)
{
    serveMovie(movieAddress(QStringLiteral("offer-then-call")),
               ConnectedMovies::offerOnCall("startCalls", "movieEcho", "pageReport", {{"pageCallsBack", "x"}}));
    ASSERT_NO_FATAL_FAILURE(openPage(QStringLiteral("offer-then-call"), pageWithScripts(QStringLiteral(R"(
function pageCallsBack(x) {
    var element = document.getElementById('movie');
    return typeof element.movieEcho === 'function' ? element.movieEcho(x) : 'no callback';
}
var starting = setInterval(function () {
    var element = document.getElementById('movie');
    if (element && typeof element.startCalls === 'function') {
        clearInterval(starting);
        element.startCalls('x');
    }
}, 50);)"), embedOf(QStringLiteral("movie"), movieAddress(QStringLiteral("offer-then-call"))))));
    ASSERT_TRUE(waitUntil([&] { return callsIn(form->WbBetPage).join(QLatin1Char(' ')).contains(QLatin1String("returned:")); },
                          MovieStartMilliseconds))
        << callsText();
    EXPECT_EQ(callsIn(form->WbBetPage), (QStringList{QStringLiteral("called:x"), QStringLiteral("returned:back:x")}));
}

struct PageFunctionCase
{
    const char *name;
    const char *expression; // what the movie's ExternalInterface.call names
    const char *expected;   // what the page records
};

class PageFunctionTest : public MovieCallEndToEnd, public ::testing::WithParamInterface<PageFunctionCase>
{
};

// A movie's call reaches the page's function as Flash Player called it, (expression)(...arguments): a
// member expression keeps its object; a function's error shows in the page, and the movie goes on with
// nothing for an answer.
TEST_P(PageFunctionTest, MovieCallsThePageAsFlashPlayerDid)
{
    serveMovie(movieAddress(GetParam().name), ConnectedMovies::externalCaller(GetParam().expression, "x", "pageReport"));
    ASSERT_NO_FATAL_FAILURE(openPage(GetParam().name, pageWithScripts(QStringLiteral(R"(
var library = { make: function () { return { name: 'made', greet: function (x) { return this.name + ':' + x; } }; } };
function pageThrows(x) { throw new Error('broken by ' + x); })"), embedOf(QStringLiteral("movie"), movieAddress(GetParam().name)))));
    EXPECT_TRUE(waitUntil([&] { return callsIn(form->WbBetPage).join(QLatin1Char(' ')).contains(QLatin1String(GetParam().expected)); },
                          MovieStartMilliseconds))
        << callsText();
    // The movie has its answer, whatever it was, and goes on to report it.
    EXPECT_TRUE(waitUntil([&] { return callsIn(form->WbBetPage).join(QLatin1Char(' ')).contains(QLatin1String("returned:")); })) << callsText();
}

const PageFunctionCase pageFunctionCases[] = {
    {"MemberOfAnExpressionKeepsItsObject", "library.make().greet", "returned:made:x"},
    {"ErrorShowsInThePage", "pageThrows", "error:broken by x"},
};

INSTANTIATE_TEST_SUITE_P(Calls, PageFunctionTest, ::testing::ValuesIn(pageFunctionCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The page's function runs past the time a movie waits for it: the movie's call is given up, and the
// late answer is dropped rather than taken for the answer to the movie's next call.
TEST_F(MovieCallEndToEnd, LateAnswerIsNotTakenForTheNextCallsAnswer)
{
    serveMovie(movieAddress(QStringLiteral("late")),
               ConnectedMovies::externalCalls({{"pageSlow", "first"}, {"pageAnswer", "next"}}, "pageReport"));
    ASSERT_NO_FATAL_FAILURE(openPage(QStringLiteral("late"), pageWithScripts(QStringLiteral(R"(
function pageSlow(x) { var until = Date.now() + 11000; while (Date.now() < until) {} return 'late'; })"),
                                                                         embedOf(QStringLiteral("movie"), movieAddress(QStringLiteral("late"))))));
    // The page answers nothing while its function runs, the tests' scripts included.
    runEventsFor(12000);
    ASSERT_TRUE(waitUntil([&] { return callsIn(form->WbBetPage).join(QLatin1Char(' ')).contains(QLatin1String("returned:")); },
                          MovieStartMilliseconds))
        << callsText();
    EXPECT_TRUE(callsIn(form->WbBetPage).contains(QStringLiteral("returned:next!"))) << callsText();
}

// Two movies of one page: a page function called by the first calls the second's callback, and gets
// its answer, though both movies' players share one renderer's thread, which the first holds.
TEST_F(MovieCallEndToEnd, MoviesCallEachOtherThroughThePage)
{
    serveMovie(movieAddress(QStringLiteral("first")), ConnectedMovies::callbackOffer("start", "relay"));
    serveMovie(movieAddress(QStringLiteral("second")), ConnectedMovies::callbackOffer("movieEcho", "pageReport"));
    ASSERT_NO_FATAL_FAILURE(openPage(QStringLiteral("two"), pageWithScripts(QStringLiteral(R"(
function relay(x) { var answer = document.getElementById('second').movieEcho(x); record('relayed:' + answer); return answer; }
var starting = setInterval(function () {
    var first = document.getElementById('first'), second = document.getElementById('second');
    if (typeof first.start === 'function' && typeof second.movieEcho === 'function') {
        clearInterval(starting);
        record('first:' + first.start('x'));
    }
}, 50);)"),
                                                                        embedOf(QStringLiteral("first"), movieAddress(QStringLiteral("first")))
                                                                            + embedOf(QStringLiteral("second"), movieAddress(QStringLiteral("second"))))));
    ASSERT_TRUE(waitUntil([&] { return callsIn(form->WbBetPage).join(QLatin1Char(' ')).contains(QLatin1String("first:")); }, MovieStartMilliseconds))
        << callsText();
    EXPECT_EQ(callsIn(form->WbBetPage), (QStringList{QStringLiteral("called:called:x"), QStringLiteral("relayed:back:called:x"),
                                                     QStringLiteral("first:back:x")}));
}

// A page that keeps adding Flash elements and dropping them leaves no line open behind them: each
// element's line ends with it, whether its movie had come or not.
TEST_F(MovieCallEndToEnd, LineEndsWithItsElement)
{
    serveMovie(movieAddress(QStringLiteral("churn")), ConnectedMovies::callbackOffer("movieEcho", "pageReport"));
    ASSERT_NO_FATAL_FAILURE(openPage(QStringLiteral("churn"), pageWithScripts(QStringLiteral(R"(
var added = 0;
var churn = setInterval(function () {
    var element = document.createElement('embed');
    element.src = '%1';
    element.width = 100;
    element.height = 100;
    document.body.appendChild(element);
    setTimeout(function () { element.remove(); }, added % 2 ? 50 : 1500);
    if (++added === 30) {
        clearInterval(churn);
        setTimeout(function () { record('dropped'); }, 1600);
    }
}, 100);)").arg(movieAddress(QStringLiteral("churn"))), QString())));
    ASSERT_TRUE(waitUntil([&] { return callsIn(form->WbBetPage).contains(QStringLiteral("dropped")); }, HungTestMilliseconds)) << callsText();
    EXPECT_TRUE(waitUntil([&] { return flash::MovieScriptAccess::instance().linesOpen() == 0; }, 10000))
        << flash::MovieScriptAccess::instance().linesOpen() << " lines open";
}

// A Flash object that asks for all of its container, holding fallback text, is the container's size, as
// a plug-in's box was, and its movie covers all of it.
TEST_F(MovieCallEndToEnd, ObjectAtAllOfItsContainerIsPlayedOverAllOfIt)
{
    serveMovie(movieAddress(QStringLiteral("boxed")), ConnectedMovies::callbackOffer("movieEcho", "pageReport"));
    ASSERT_NO_FATAL_FAILURE(openPage(
        QStringLiteral("boxed"),
        pageWithScripts(QString(), QStringLiteral("<div style=\"position:absolute;left:40px;top:40px;width:240px;height:60px\">"
                                                  "<object type=\"application/x-shockwave-flash\" data=\"%1\" width=\"100%\" height=\"100%\">"
                                                  "Copy to the clipboard</object></div>")
                                       .arg(movieAddress(QStringLiteral("boxed"))))));
    // The stage, 400 by 300, is shown at the container's height, 80 by 60, in its middle.
    const QSizeF size = form->WbBetPage->size();
    const auto at = [&](double x, double y) { return QPointF(x / size.width(), y / size.height()); };
    ASSERT_TRUE(waitUntil([&] { return shows(form->WbBetPage, ConnectedMovies::CallbackOfferColour, at(160, 50)); }, MovieStartMilliseconds))
        << "the movie does not show";
    EXPECT_TRUE(shows(form->WbBetPage, ConnectedMovies::CallbackOfferColour, at(160, 92))) << "the movie does not cover the container's lower half";
}

struct ReadyPlayerCase
{
    const char *name;
    int firstAfterMs;  // after the page's load, the first movie is written
    int secondAfterMs; // after the first movie's call, the second is written; -1 for none
};

class ReadyPlayerTest : public MovieCallEndToEnd, public ::testing::WithParamInterface<ReadyPlayerCase>
{
};

// A page looks for Flash's plug-in entry as it starts, as the libraries of Flash's day did, and writes
// its movies later: each plays in the player made ready for it, the second with the emulator the first
// one's player compiled, whenever it comes.
TEST_P(ReadyPlayerTest, MoviesWrittenAfterThePageLooksForFlashPlayAndCallIt)
{
    const ReadyPlayerCase &row = GetParam();
    const QString name = QLatin1String(row.name);
    const QString first = movieAddress(name + QStringLiteral("-first"));
    const QString second = movieAddress(name + QStringLiteral("-second"));
    serveMovie(first, ConnectedMovies::externalCaller("pageFirst", "1", "pageReport"));
    serveMovie(second, ConnectedMovies::externalCaller("pageAnswer", "2", "pageReport"));
    ASSERT_NO_FATAL_FAILURE(openPage(name, pageWithScripts(QStringLiteral(R"(
var hasFlash = !!(navigator.plugins['Shockwave Flash'] && navigator.mimeTypes['application/x-shockwave-flash'].enabledPlugin);
record('flash:' + hasFlash);
function write(movie) {
    var box = document.createElement('div');
    box.innerHTML = '<object type="application/x-shockwave-flash" data="' + movie + '" width="200" height="150">'
        + '<param name="allowscriptaccess" value="always"></object>';
    document.body.appendChild(box);
}
function pageFirst(x) {
    record('first:' + x);
    if (%3 >= 0)
        setTimeout(function () { write('%2'); }, %3);
    return 'ok';
}
window.addEventListener('load', function () { setTimeout(function () { write('%1'); }, %4); });)")
                                                                .arg(first, second)
                                                                .arg(row.secondAfterMs)
                                                                .arg(row.firstAfterMs),
                                                            QString())));
    ASSERT_TRUE(waitUntil([&] { return callsIn(form->WbBetPage).contains(QStringLiteral("returned:ok")); }, MovieStartMilliseconds))
        << callsText();
    EXPECT_EQ(callsIn(form->WbBetPage).mid(0, 2), (QStringList{QStringLiteral("flash:true"), QStringLiteral("first:1")})) << callsText();
    // Each movie shows over its element, 200 by 150, one under the other: a quarter of the way into its stage.
    const QSizeF size = form->WbBetPage->size();
    const auto quarterInto = [&](int element) { return QPointF(50 / size.width(), (150 * element + 37.5) / size.height()); };
    EXPECT_TRUE(waitUntil([&] { return shows(form->WbBetPage, ConnectedMovies::ExternalCallerColour, quarterInto(0)); }))
        << "the first movie does not show over its element";
    if (row.secondAfterMs < 0)
        return;
    EXPECT_TRUE(waitUntil([&] { return callsIn(form->WbBetPage).contains(QStringLiteral("returned:2!")); }, MovieStartMilliseconds))
        << callsText();
    EXPECT_TRUE(waitUntil([&] { return shows(form->WbBetPage, ConnectedMovies::ExternalCallerColour, quarterInto(1)); }))
        << "the second movie does not show over its element";
}

const ReadyPlayerCase readyPlayerCases[] = {
    {"AtOnce", 0, -1},
    {"WhenItsPlayerIsReady", 3000, -1},
    {"SecondOnTheFirstsCall", 0, 0},
    {"SecondWhenItsPlayerIsReady", 0, 3000},
};

INSTANTIATE_TEST_SUITE_P(Calls, ReadyPlayerTest, ::testing::ValuesIn(readyPlayerCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
