#include "tests/e2e/MovieEndToEndTest.h"

#include "flash/FlashEmulatorScheme.h"
#include "flash/MovieHostGate.h"
#include "flash/MovieScriptAccess.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

using flash::MovieHostGate;

// The host gate makes a movie's requests to other hosts for the stand-in of the page that embeds it,
// and for nothing else on the real engine: a request must name the token of a line opened for that
// page and come from the page's own origin, and a line holds a bounded number of requests open. The
// tests open the lines themselves, as a page's stand-in opens one for each movie, and ask the gate from
// the page's own script as the stand-in asks it.
class MovieHostGateEndToEnd : public MovieEndToEndTest
{
protected:
    static constexpr const char *OwnToken = "0123456789abcdef0123456789abcdef";
    static constexpr const char *OtherToken = "fedcba9876543210fedcba9876543210";

    static QString pageOrigin() { return QStringLiteral("http://") + site::TradeHost(); }
    // Data on another host than the page's, which only the gate may fetch for the page's movies.
    static QString dataAddress(const QString &query)
    {
        return QStringLiteral("http://") + site::VideoHost() + QStringLiteral("/gate/data.txt?") + query;
    }

    // Shows a page of the trading site in the betting tab, the gate's data served on the video host.
    void showPage(const char *path, const QString &body)
    {
        serveData(QStringLiteral("http://") + site::VideoHost() + QStringLiteral("/gate/data.txt"));
        const QString page = tradeAddress(path);
        servePage(page, body);
        showBettingTab();
        form->WbBetPage->Navigate(page);
        ASSERT_TRUE(waitForPage(form->WbBetPage, page));
    }
    // Such a page with the lines of two of its movies.
    void showPageWithTwoLines()
    {
        ASSERT_NO_FATAL_FAILURE(showPage("/gate/page.html", QStringLiteral("<body>two movies</body>")));
        for (const char *token : {OwnToken, OtherToken})
            openLine(token);
    }
    // Opens a line for a movie of the page the betting browser shows, as its stand-in would.
    void openLine(const char *token)
    {
        const QJsonObject opening{{QStringLiteral("token"), QLatin1String(token)},
                                  {QStringLiteral("line"), QStringLiteral("line-") + QLatin1String(token)},
                                  {QStringLiteral("origin"), pageOrigin()},
                                  {QStringLiteral("access"), false}};
        flash::MovieScriptAccess::instance().open(pageOf(form->WbBetPage), QString::fromUtf8(QJsonDocument(opening).toJson()));
    }
    // An address of the gate, at the player host of the origin.
    static QString gateAddress(const QString &origin, const char *path)
    {
        return QStringLiteral("%1://%2%3").arg(QLatin1String(flash::FlashEmulatorScheme::CallsName),
                                               flash::FlashEmulatorScheme::playerHostFor(origin), QLatin1String(path));
    }

    // Asks the gate for the page the browser shows, from that page's own script, and returns the answer
    // as text: JSON, or the bytes of a chunk read.
    QString askGate(TWebBrowser *browser, const char *path, const QJsonObject &fields)
    {
        const QString address = gateAddress(pageOrigin(), path);
        return runScript(browser, QStringLiteral("(function () {"
                                                 "  var request = new XMLHttpRequest();"
                                                 "  request.open('GET', '%1?' + new URLSearchParams(%2).toString(), false);"
                                                 "  try { request.send(); } catch (e) { return 'not sent: ' + e; }"
                                                 "  return request.responseText;"
                                                 "})()")
                                      .arg(address, QString::fromUtf8(QJsonDocument(fields).toJson(QJsonDocument::Compact))))
            .toString();
    }
    QString fetch(TWebBrowser *browser, const QString &token, const QString &url)
    {
        return askGate(browser, "/fetch", {{QStringLiteral("token"), token}, {QStringLiteral("url"), url},
                                           {QStringLiteral("method"), QStringLiteral("GET")},
                                           {QStringLiteral("headers"), QStringLiteral("[]")}, {QStringLiteral("body"), QString()}});
    }
    // The gate's request id in an answer that took the request, or 0.
    static int takenId(const QString &answer)
    {
        const QJsonObject taken = QJsonDocument::fromJson(answer.toUtf8()).object();
        return taken.value(QStringLiteral("head")).toObject().value(QStringLiteral("status")).toInt() == 200
            ? taken.value(QStringLiteral("id")).toInt()
            : 0;
    }
    static QString refused() { return QStringLiteral(R"({"failed":true})"); }
};

struct GateRequestCase
{
    const char *name;
    // Asked from the page the lines were opened for, or from a page of another site.
    bool fromThePagesOwnOrigin;
    const char *token;
    bool taken;
};

// Only the page the line was opened for, naming the line's token, has the gate fetch; a request of
// another origin with the token, or of the page with a wrong token or none, reaches no host.
TEST_F(MovieHostGateEndToEnd, FetchesOnlyForTheLinesOwnPageWithItsToken)
{
    showPageWithTwoLines();
    const QString otherPage = QStringLiteral("http://") + site::SiteHost() + QStringLiteral("/gate/other.html");
    servePage(otherPage, QStringLiteral("<body>another site</body>"));
    form->WbVideo->Navigate(otherPage);
    ASSERT_TRUE(waitForPage(form->WbVideo, otherPage));

    const GateRequestCase cases[] = {
        {"TheLinesToken", true, OwnToken, true},
        {"UnknownToken", true, "00000000000000000000000000000000", false},
        {"NoToken", true, "", false},
        {"TheLinesTokenFromAnotherOrigin", false, OwnToken, false},
    };
    for (const GateRequestCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString data = dataAddress(QStringLiteral("case=") + QLatin1String(c.name));
        const QString answer = fetch(c.fromThePagesOwnOrigin ? form->WbBetPage : form->WbVideo, QLatin1String(c.token), data);
        if (c.taken)
            EXPECT_NE(takenId(answer), 0) << answer.toStdString();
        else
            EXPECT_EQ(answer, refused());
        EXPECT_EQ(requestsFor(data), c.taken ? 1 : 0);
    }
}

// A request's answer is read only over the line that made it: another movie of the same page, with
// a line of its own, cannot read it.
TEST_F(MovieHostGateEndToEnd, AnswerIsReadOnlyOverTheLineThatAskedForIt)
{
    showPageWithTwoLines();
    const int id = takenId(fetch(form->WbBetPage, QLatin1String(OwnToken), dataAddress(QStringLiteral("read"))));
    ASSERT_NE(id, 0);
    const auto read = [&](const char *token) {
        return askGate(form->WbBetPage, "/read", {{QStringLiteral("token"), QLatin1String(token)}, {QStringLiteral("id"), id}});
    };
    EXPECT_EQ(read(OtherToken), refused());
    EXPECT_EQ(read(OwnToken), QStringLiteral("value=fromdata"));
}

// A line holds at most MostRequestsPerLine requests open: one more is refused before it leaves, while
// another line of the page still asks, and a request cancelled makes room again.
TEST_F(MovieHostGateEndToEnd, LineHoldsABoundedNumberOfRequestsOpen)
{
    showPageWithTwoLines();
    QList<int> open;
    for (int n = 1; n <= MovieHostGate::MostRequestsPerLine; ++n) {
        const int id = takenId(fetch(form->WbBetPage, QLatin1String(OwnToken), dataAddress(QStringLiteral("n=%1").arg(n))));
        ASSERT_NE(id, 0) << "request " << n << " was refused";
        open.append(id);
    }
    const QString oneMore = dataAddress(QStringLiteral("n=one-more"));
    EXPECT_EQ(fetch(form->WbBetPage, QLatin1String(OwnToken), oneMore), refused());
    EXPECT_EQ(requestsFor(oneMore), 0);

    EXPECT_NE(takenId(fetch(form->WbBetPage, QLatin1String(OtherToken), dataAddress(QStringLiteral("line=other")))), 0)
        << "another line's request was refused";

    askGate(form->WbBetPage, "/cancel", {{QStringLiteral("token"), QLatin1String(OwnToken)}, {QStringLiteral("id"), open.first()}});
    EXPECT_NE(takenId(fetch(form->WbBetPage, QLatin1String(OwnToken), oneMore)), 0) << "no room after a cancel";
    EXPECT_EQ(requestsFor(oneMore), 1);
}

// Requests that come before their line's opening wait for it, but a page cannot fill that wait for
// every other: a page of another site that sends hundreds of requests naming lines never opened leaves
// room for a movie of the betting page whose request comes just before its line opens.
TEST_F(MovieHostGateEndToEnd, RequestsWaitingForTheirLineAreBoundedForEachOrigin)
{
    const QString flooding = QStringLiteral("http://") + site::SiteHost() + QStringLiteral("/gate/flood.html");
    const QString gate = gateAddress(QStringLiteral("http://") + site::SiteHost(), "/fetch");
    servePage(flooding, QStringLiteral(R"(<body><script>
for (var n = 0; n < 300; ++n) {
    var request = new XMLHttpRequest();
    var token = Array.from(crypto.getRandomValues(new Uint8Array(16)), function (b) { return (b < 16 ? '0' : '') + b.toString(16); }).join('');
    request.open('GET', '%1?' + new URLSearchParams({ token: token, url: 'http://%2/gate/data.txt', method: 'GET', headers: '[]', body: '' }));
    request.send();
}
document.title = 'sent';
</script></body>)").arg(gate, site::VideoHost()));
    form->WbVideo->Navigate(flooding);
    ASSERT_TRUE(waitUntil([&] { return runScript(form->WbVideo, QStringLiteral("document.title")).toString() == QStringLiteral("sent"); }));
    runEventsFor(500);

    ASSERT_NO_FATAL_FAILURE(showPage("/gate/late-opening.html", QStringLiteral("<body>a movie whose line opens late</body>")));
    const QString address = gateAddress(pageOrigin(), "/fetch");
    runScript(form->WbBetPage, QStringLiteral("var request = new XMLHttpRequest();"
                                              "request.open('GET', '%1?' + new URLSearchParams({ token: '%2', url: '%3', method: 'GET', headers: '[]', body: '' }));"
                                              "request.onloadend = function () { document.title = 'answered:' + request.responseText; };"
                                              "request.send(); true")
                                   .arg(address, QLatin1String(OwnToken), dataAddress(QStringLiteral("late"))));
    runEventsFor(200);
    openLine(OwnToken);
    QString title;
    ASSERT_TRUE(waitUntil([&] { return (title = runScript(form->WbBetPage, QStringLiteral("document.title")).toString()).startsWith(QLatin1String("answered:")); }));
    EXPECT_NE(takenId(title.mid(int(qstrlen("answered:")))), 0) << title.toStdString();
}

// A redirect to where a movie may not go is refused, and the movie learns nothing of it: not even where
// it pointed.
TEST_F(MovieHostGateEndToEnd, RefusedRedirectShowsTheMovieNothing)
{
    showPageWithTwoLines();
    const QString redirecting = QStringLiteral("http://") + site::VideoHost() + QStringLiteral("/gate/redirecting.txt");
    standin::ServedAnswer redirect;
    redirect.status = 302;
    redirect.location = "http://127.0.0.1:1/where-the-redirect-points";
    ViewerHarness::site().serve(text(redirecting), redirect);
    const QString answer = fetch(form->WbBetPage, QLatin1String(OwnToken), redirecting);
    EXPECT_EQ(answer, refused());
    EXPECT_FALSE(answer.contains(QLatin1String("where-the-redirect-points"))) << answer.toStdString();
}

// A redirect the gate follows shows the movie the answer of its target, and where that came from.
TEST_F(MovieHostGateEndToEnd, FollowedRedirectTellsTheMovieWhereTheAnswerCameFrom)
{
    showPageWithTwoLines();
    const QString redirecting = QStringLiteral("http://") + site::VideoHost() + QStringLiteral("/gate/moved.txt");
    const QString target = dataAddress(QStringLiteral("moved=1"));
    standin::ServedAnswer redirect;
    redirect.status = 302;
    redirect.location = text(target);
    ViewerHarness::site().serve(text(redirecting), redirect);
    const QJsonObject head = QJsonDocument::fromJson(fetch(form->WbBetPage, QLatin1String(OwnToken), redirecting).toUtf8())
                                 .object()
                                 .value(QStringLiteral("head"))
                                 .toObject();
    EXPECT_EQ(head.value(QStringLiteral("status")).toInt(), 200);
    EXPECT_EQ(head.value(QStringLiteral("url")).toString(), target);
    EXPECT_TRUE(head.value(QStringLiteral("redirected")).toBool());
}

} // namespace
