#include "tests/e2e/ViewerHarness.h"
#include "tests/support/Waiting.h"

#include "browser/NewWindowReceiver.h"
#include "browser/WebEnginePage.h"
#include "flash/EmulatorModuleKeeper.h"
#include "flash/FlashEmulatorScheme.h"
#include "site/SiteEndpoints.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <csignal>

namespace {

// Pages that try to get past the checks every navigation meets, served by the stand-in site.
class HostilePageEndToEnd : public EndToEndTest
{
protected:
    static void serve(const char *path, const QString &html)
    {
        standin::ServedAnswer answer;
        answer.body = html.toStdString();
        ViewerHarness::site().serve(tradeAddress(path).toStdString(), answer);
    }
    static void serveRedirect(const char *path, const QString &location)
    {
        standin::ServedAnswer answer;
        answer.status = 302;
        answer.location = location.toStdString();
        ViewerHarness::site().serve(tradeAddress(path).toStdString(), answer);
    }
    int questionsAsked() const
    {
        int asked = 0;
        for (const auto &box : ViewerHarness::messageBoxes())
            asked += box.icon == QMessageBox::Question;
        return asked;
    }
    int requestsFor(const QString &url) const { return ViewerHarness::site().log().countFor(url.toStdString()); }
    // Counts the navigations a browser announces whose address contains the text.
    std::shared_ptr<int> countNavigations(TWebBrowser *browser, const QString &text)
    {
        auto count = std::make_shared<int>(0);
        QObject::connect(browser, &TWebBrowser::beforeNavigate2Answered, form.get(),
                         [count, text](TWebBrowser *, QObject *, const QString &url, bool) { *count += url.contains(text); });
        return count;
    }
    void showTheBar()
    {
        showForm();
        ASSERT_TRUE(waitUntil([&] { return form->wbBobao->ReadyState() == 4; }));
    }
};

struct RoadCase
{
    const char *name;
    QString html;          // the page the betting browser is sent to (empty: a server's redirect)
    int eventsForTarget;   // navigations announced for the page it ends on
};

TEST_F(HostilePageEndToEnd, OnlyAServersRedirectContinuesANavigationWithoutAnEvent)
{
    showForm();
    const QString landing = tradeAddress("/xysc/history.aspx?road=");
    const RoadCase roads[] = {
        {"server redirect", QString(), 0},
        {"meta refresh", QStringLiteral("<meta http-equiv=\"refresh\" content=\"0;url=%1\">"), 1},
        {"script during the load", QStringLiteral("<script>location.replace('%1');</script>"), 1},
        {"script after the load", QStringLiteral("<script>onload = function () { setTimeout(function () { "
                                                 "location.href = '%1'; }, 50); };</script>"), 1},
    };
    for (const RoadCase &road : roads) {
        SCOPED_TRACE(road.name);
        const QString target = landing + QString::fromLatin1(road.name).replace(QLatin1Char(' '), QLatin1Char('-'));
        if (road.html.isEmpty())
            serveRedirect("/hostile/road.html", target);
        else
            serve("/hostile/road.html", road.html.arg(target));
        auto events = countNavigations(form->WbBetPage, target);
        form->pnlLoadXysc->setVisible(false);
        form->WbBetPage->Navigate(tradeAddress("/hostile/road.html"));
        ASSERT_TRUE(waitForPage(form->WbBetPage, target));
        // An event for the target would have come before the page answers a script sent once it is there.
        runScript(form->WbBetPage, QStringLiteral("true"));
        QApplication::processEvents();
        EXPECT_EQ(*events, road.eventsForTarget);
        EXPECT_EQ(requestsFor(target), 1);
    }
}

TEST_F(HostilePageEndToEnd, MetaRefreshToThePaymentPageAsksTheQuestionAndGoesOn)
{
    showForm();
    serve("/hostile/to-pay.html", QStringLiteral("<meta http-equiv=\"refresh\" content=\"0;url=%1\">").arg(site::PaymentPageUrl()));
    form->WbBetPage->Navigate(tradeAddress("/hostile/to-pay.html"));
    ASSERT_TRUE(waitForPage(form->WbBetPage, site::PaymentPageUrl()));
    EXPECT_TRUE(waitUntil([&] { return questionsAsked() == 1; }, 3000));
}

// A refresh written into a blank window is the window's own timed navigation: once the hidden browser
// holds the window it is stilled, timers and all, and the refresh may never come. Should it come before,
// it is routed. Either way the hidden browser itself loads nothing.
TEST_F(HostilePageEndToEnd, MetaRefreshWrittenIntoABlankWindowLoadsNothingInTheHiddenBrowser)
{
    showTheBar();
    const QString routed = tradeAddress("/xysc/history.aspx?from=refresh");
    const QString later = tradeAddress("/hostile/opener-timer-ran");
    int announcedThere = 0;
    QObject::connect(form->wbTmp, &TWebBrowser::beforeNavigate2Answered, form.get(),
                     [&](TWebBrowser *, QObject *, const QString &url, bool cancel) {
                         announcedThere += url == routed;
                         EXPECT_TRUE(cancel) << "the hidden browser let a navigation go on";
                     });
    runScript(form->wbBobao, QStringLiteral("var w = window.open(''); w.document.write('<meta http-equiv=\"refresh\" "
                                            "content=\"0;url=%1\">'); w.document.close();"
                                            "setTimeout(function () { new Image().src = '%2'; }, 1200); true;")
                                 .arg(routed, later));
    ASSERT_TRUE(waitUntil([&] { return requestsFor(later) == 1; }));
    if (announcedThere > 0) {
        ASSERT_TRUE(waitForPage(form->WbVideo, routed));
        EXPECT_EQ(requestsFor(routed), 1) << "only the browser it was sent on to loads it";
    } else {
        EXPECT_EQ(requestsFor(routed), 0);
    }
    EXPECT_NE(form->wbTmp->LocationURL(), routed);
}

// The opener keeps a handle to the window the hidden browser holds, and may use it for as long as its
// own document lives: what it writes there fetches nothing, and a navigation it starts there is routed,
// as the first was. The hidden browser holds one window at a time, and lets it go with the opener.
TEST_F(HostilePageEndToEnd, HeldWindowRoutesWhatItsOpenerStartsThereUntilTheOpenerLeaves)
{
    showTheBar();
    const QString first = tradeAddress("/xysc/history.aspx?from=first");
    const QString later = tradeAddress("/xysc/history.aspx?from=held");
    const QString picture = tradeAddress("/hostile/written-picture.gif");
    runScript(form->wbBobao, QStringLiteral("window.kept = window.open('%1'); true;").arg(first));
    ASSERT_TRUE(waitForPage(form->WbVideo, first));

    runScript(form->wbBobao, QStringLiteral(R"JS(
        var d = window.kept.document;
        d.body.innerHTML = '<img src="%1"><a id="x" href="%2">x</a>';
        d.getElementById('x').click();
        true;)JS").arg(picture, later));
    ASSERT_TRUE(waitForPage(form->WbVideo, later));
    EXPECT_EQ(requestsFor(later), 1) << "only the browser it was routed to loads it";
    EXPECT_EQ(requestsFor(picture), 0) << "the held window fetched what its opener wrote there";

    auto *hidden = static_cast<browser::WebEnginePage *>(pageOf(form->wbTmp));
    ASSERT_TRUE(hidden->newWindowReceiver()->holdsAdoptedContents());
    runScript(form->wbBobao, QStringLiteral("window.next = window.open(''); true;"));
    EXPECT_TRUE(waitUntil([&] { return runScript(form->wbBobao, QStringLiteral("window.kept.closed")).toBool(); }))
        << "the next window did not take the first one's place";

    form->NavigateBobao();
    EXPECT_TRUE(waitUntil([&] {
        auto *now = static_cast<browser::WebEnginePage *>(pageOf(form->wbTmp));
        return now != hidden && !now->newWindowReceiver()->holdsAdoptedContents();
    })) << "the window outlived the document that opened it";
}

// Counts the pages a browser makes from now on: it makes a blank one each time it lets go of a window.
class PagesMade : public QObject
{
public:
    explicit PagesMade(TWebBrowser *browser) : m_engine(browser->engine()) { m_engine->installEventFilter(this); }
    ~PagesMade() override
    {
        if (m_engine)
            m_engine->removeEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        count += watched == m_engine && event->type() == QEvent::ChildAdded;
        return false;
    }

private:
    QPointer<QObject> m_engine;
};

// The opener's renderer dies, and with it the window the hidden browser holds: each tells the hidden
// browser to let the window go, and it does so once. A second time would throw away the blank page that
// took the window's place, and any window it had just taken.
TEST_F(HostilePageEndToEnd, HeldWindowWhoseOpenerDiesIsLetGoOnce)
{
    showTheBar();
    runScript(form->wbBobao, QStringLiteral("window.kept = window.open(''); true;"));
    auto *held = static_cast<browser::WebEnginePage *>(pageOf(form->wbTmp));
    ASSERT_TRUE(waitUntil([&] { return held->newWindowReceiver()->holdsAdoptedContents() && held->renderProcessPid() > 0; }));
    PagesMade made(form->wbTmp);
    const qint64 opener = pageOf(form->wbBobao)->renderProcessPid();
    ASSERT_EQ(held->renderProcessPid(), opener) << "the window lives in its opener's renderer";
    ::kill(static_cast<pid_t>(opener), SIGKILL);
    ASSERT_TRUE(waitUntil([&] { return pageOf(form->wbTmp) != held; }));
    // The bar is loaded again once its renderer died; by then every word of the dead renderer was heard.
    ASSERT_TRUE(waitUntil([&] { return pageOf(form->wbBobao)->renderProcessPid() != opener && form->wbBobao->ReadyState() == 4; }));
    runScript(form->wbBobao, QStringLiteral("true"));
    QApplication::processEvents();
    EXPECT_EQ(made.count, 1);
}

TEST_F(HostilePageEndToEnd, MovieThatForgesFrameCompletionsRaisesNoEvent)
{
    standin::ServedAnswer movie;
    movie.body = QStringLiteral(R"(<body style="background:#205020"><script>
        var guesses = [window.name, 'xysc-flash-standin', ''];
        var rounds = 0;
        setInterval(function () {
            guesses.forEach(function (secret) {
                console.log('xysc-report:' + secret + ':frame-complete:%1?forged');
            });
            if (++rounds === 5)
                new Image().src = '/hostile/forged-sent';
        }, 100);
        </script></body>)")
                     .arg(site::VideoPageUrl())
                     .toStdString();
    // Asked for by the movie once it has sent five rounds of forgeries.
    const QString forgeriesSent = QStringLiteral("http://") + site::VideoHost() + QStringLiteral("/hostile/forged-sent");
    ViewerHarness::site().serve(site::PlayerMovieUrl().toStdString(), movie);
    int forged = 0;
    QObject::connect(form->WbVideo, &TWebBrowser::documentComplete, form.get(),
                     [&](TWebBrowser *, QObject *, const QString &url) { forged += url.contains(QStringLiteral("forged")); });

    showForm();
    ASSERT_TRUE(waitForPage(form->WbVideo, site::LoginCheckUrl()));
    signIn(form->WbBetPage);
    QTest::mouseClick(form->btn1, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return requestsFor(forgeriesSent) > 0; })) << "the movie's script did not run";
    EXPECT_EQ(forged, 0);
    EXPECT_FALSE(form->pnlBreakReload->isHidden()) << "the player should be running";
}

// The Flash player's words once its movie shows keep the emulator's module compiled for its origin. A
// page's own script saying them keeps nothing; one that names a player's script as its source gets one
// hidden page at most, for the last player origin it named.
TEST_F(HostilePageEndToEnd, PageThatSaysAMovieHasPlayedGetsOneModuleKeeperAtMost)
{
    const QString first = flash::FlashEmulatorScheme::playerHostFor(QStringLiteral("http://first.example"));
    const QString last = flash::FlashEmulatorScheme::playerHostFor(QStringLiteral("http://last.example"));
    const auto saidFrom = [](const QString &source) {
        return QStringLiteral("eval(\"console.log('xysc-flash-player: played')\\n//# sourceURL=%1\");").arg(source);
    };
    serve("/hostile/played", QStringLiteral("<body><script>console.log('xysc-flash-player: played');%1%2%3%4"
                                            "new Image().src = '/hostile/played-said';</script></body>")
                                 .arg(saidFrom(QStringLiteral("xysc-flash://zz/player.js")),
                                      saidFrom(QStringLiteral("http://%1/player.js").arg(first)),
                                      saidFrom(QStringLiteral("xysc-flash://%1/player.js").arg(first)),
                                      saidFrom(QStringLiteral("xysc-flash://%1/player.js").arg(last))));
    showForm();
    form->WbBetPage->Navigate(tradeAddress("/hostile/played"));
    ASSERT_TRUE(waitUntil([&] { return requestsFor(tradeAddress("/hostile/played-said")) > 0; })) << "the page's script did not run";
    // The page's messages reach the viewer before its answer to a script sent after them; the viewer
    // takes each up from an event of its own.
    runScript(form->WbBetPage, QStringLiteral("true"));
    QApplication::processEvents();

    const auto keepers = pageOf(form->WbBetPage)->findChildren<flash::EmulatorModuleKeeper *>();
    ASSERT_EQ(keepers.size(), 1);
    EXPECT_EQ(keepers.first()->playerHost(), last);
    EXPECT_TRUE(pageOf(form->WbVideo)->findChildren<flash::EmulatorModuleKeeper *>().isEmpty());
}

TEST_F(HostilePageEndToEnd, FrameThatKeepsGoingToThePaymentPageGetsOneQuestionAtATime)
{
    int open = 0;
    int mostOpen = 0;
    int asked = 0;
    seams().messageBox = [&](const platform::MessageBoxRequest &request) {
        if (request.icon != QMessageBox::Question)
            return QMessageBox::Ok;
        ++asked;
        mostOpen = std::max(mostOpen, ++open);
        // The user takes a while to answer; the box's own loop goes on meanwhile.
        runEventsFor(1500);
        --open;
        return QMessageBox::No;
    };
    showForm();
    serve("/hostile/pay-loop.html", QStringLiteral("<iframe id=\"f\"></iframe><script>var n = 0;"
                                                   "var t = setInterval(function () {"
                                                   "  document.getElementById('f').src = '%1?n=' + n;"
                                                   "  if (++n === 10) { clearInterval(t); new Image().src = '%2'; } }, 100);</script>")
                                        .arg(site::PaymentPageUrl(), tradeAddress("/hostile/pay-loop-done")));
    form->WbBetPage->Navigate(tradeAddress("/hostile/pay-loop.html"));
    ASSERT_TRUE(waitUntil([&] { return asked > 0; }));
    // The page has sent its frame to the payment page ten times, and no question is open.
    ASSERT_TRUE(waitUntil([&] { return requestsFor(tradeAddress("/hostile/pay-loop-done")) == 1 && open == 0; }, HungTestMilliseconds));
    EXPECT_EQ(mostOpen, 1);
    EXPECT_LT(asked, 10);
    EXPECT_GE(requestsStartingWith(site::PaymentPageUrl()), 5) << "the frame's navigations are not cancelled";
}

} // namespace

