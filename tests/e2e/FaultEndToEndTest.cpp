#include "tests/e2e/ViewerHarness.h"
#include "tests/support/Waiting.h"

#include "platform/HandlerQueue.h"
#include "site/SiteEndpoints.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <csignal>
#include <memory>

namespace {

class FaultEndToEnd : public EndToEndTest
{
protected:
    // Read from the site's log, so it tells what reached the server; a load the browser could not
    // deliver adds nothing.
    int requestsFor(const QString &url) const { return ViewerHarness::site().log().countFor(url.toStdString()); }
    void TearDown() override
    {
        // Done here rather than at the end of each test, because a failed ASSERT leaves the test
        // body early and the fault would otherwise still be set for whatever uses the site next.
        ViewerHarness::site().setFault(standin::SiteFault::None);
        EndToEndTest::TearDown();
    }
    // Returns void because the ASSERT macros return from the function they stand in. The betting
    // box must be gone before a fault is set, so that seeing it later is the fault's doing.
    void openBettingHome()
    {
        showForm();
        form->WbBetPage->Navigate(site::BetHomeUrl());
        ASSERT_TRUE(waitForPage(form->WbBetPage, site::BetHomeUrl()));
        ASSERT_TRUE(waitUntil([&] { return !bettingBoxShown(); }));
    }
    bool showsCrashPage(TWebBrowser *browser)
    {
        // getElementById gives null when the element is absent, and the double negation turns that
        // into a plain false for toBool().
        return runScript(browser, QStringLiteral("!!document.getElementById('renderer-crashed')")).toBool();
    }
    // The window gets to an event posted to it now: it has not stopped answering. The bound is only
    // there to end the test; a window that answers does so at once.
    bool windowAnswers()
    {
        // Shared, not a local captured by reference: if the wait gives up first, the timer's
        // lambda may still run after this function has returned.
        auto answered = std::make_shared<bool>(false);
        QTimer::singleShot(0, form.get(), [answered] { *answered = true; });
        return waitUntil([answered] { return *answered; }, 10000);
    }
    // Counts the loads that end in the browser from now on, whether they succeed or fail.
    std::shared_ptr<int> countLoadsEnded(TWebBrowser *browser)
    {
        auto ended = std::make_shared<int>(0);
        // The connection lasts as long as the form and the browser's page, so the lambda holds its
        // own share of the counter. Call this before Navigate, or a load that fails quickly is
        // missed.
        QObject::connect(pageOf(browser), &QWebEnginePage::loadFinished, form.get(), [ended](bool) { ++*ended; });
        return ended;
    }
};

TEST_F(FaultEndToEnd, TwoHundredPopUpsAllLandInTheBrowserThatAskedAndTheWindowStaysResponsive)
{
    showForm();
    form->WbBetPage->Navigate(site::BetHomeUrl());
    ASSERT_TRUE(waitForPage(form->WbBetPage, site::BetHomeUrl()));

    int routed = 0;
    int routedElsewhere = 0;
    QObject::connect(form->wbTmp, &TWebBrowser::beforeNavigate2Answered, form.get(),
                     [&](TWebBrowser *, QObject *, const QString &url, bool cancel) {
                         // Other navigations may pass through this browser too; the query marks
                         // the ones the script below opened.
                         if (!url.contains(QStringLiteral("popup=")))
                             return;
                         ++routed;
                         // Adds one for a pop-up that was not credited to the betting page or
                         // whose navigation was not cancelled, so 200 good ones leave the sum at
                         // 0.
                         routedElsewhere += NewWindowFromBet != 1 || !cancel;
                     });
    // Each window.open waits for the engine's answer to its new-window request: on X11 the 200 take
    // most of ten seconds. The window is asked to answer while they come.
    pageOf(form->WbBetPage)->runJavaScript(QStringLiteral("for (var i = 0; i < 200; ++i) window.open('/xysc/history.aspx?popup=' + i);"),
                                           QWebEngineScript::ApplicationWorld);
    // Waiting for the first pop-up puts the next check in the midst of the flood rather than
    // before it.
    ASSERT_TRUE(waitUntil([&] { return routed > 0; }));
    EXPECT_TRUE(windowAnswers()) << "the window stopped answering while the pop-ups came";
    EXPECT_TRUE(waitUntil([&] { return routed == 200; }, 30000)) << routed << " of 200 arrived";
    // The pop-ups are numbered from 0, so 199 is the last one; the betting page itself must end at
    // its address.
    ASSERT_TRUE(waitUntil([&] { return form->WbBetPage->LocationURL().contains(QStringLiteral("popup=199")); }, 15000))
        << form->WbBetPage->LocationURL().toStdString() << " ready " << form->WbBetPage->ReadyState();
    // Gives a stray window or a late navigation time to appear before the checks that there is
    // none.
    runEventsFor(300);
    EXPECT_EQ(routedElsewhere, 0);
    EXPECT_FALSE(form->WbVideo->LocationURL().contains(QStringLiteral("popup=")));
    EXPECT_EQ(form->PgeMain->activePage(), form->TabSheet1);
    int visible = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        visible += widget->isVisible();
    EXPECT_EQ(visible, 1);
}

// The site's one renderer holds the login check and the betting page alike: when it dies, each is
// loaded again once; a second crash soon after is left to the user, on each.
TEST_F(FaultEndToEnd, LiveRendererThatDiesIsReloadedOnceThenLeftToTheUser)
{
    showForm();
    ASSERT_TRUE(waitForPage(form->WbVideo, site::LoginCheckUrl()));
    form->WbBetPage->Navigate(site::BetHomeUrl());
    ASSERT_TRUE(waitForPage(form->WbBetPage, site::BetHomeUrl()));
    const QString checkAddress = form->WbVideo->LocationURL();
    // A baseline, so that the later checks ask for exactly one load more, however many came
    // before.
    const int homeLoads = requestsFor(site::BetHomeUrl());
    const qint64 liveRenderer = pageOf(form->WbVideo)->renderProcessPid();
    // A process id of 0 would make kill() signal the test's own process group, so it is ruled out
    // first.
    ASSERT_GT(liveRenderer, 0);
    // The test kills one process and expects both browsers to recover, which holds only if they
    // share it.
    ASSERT_EQ(pageOf(form->WbBetPage)->renderProcessPid(), liveRenderer) << "one renderer per site";

    ::kill(static_cast<pid_t>(liveRenderer), SIGKILL);
    // Two is the first load plus one reload of the same address.
    ASSERT_TRUE(waitUntil([&] { return requestsFor(checkAddress) == 2; })) << "the page was not loaded again";
    ASSERT_TRUE(waitForPage(form->WbVideo, checkAddress));
    EXPECT_FALSE(showsCrashPage(form->WbVideo));
    ASSERT_TRUE(waitUntil([&] { return requestsFor(site::BetHomeUrl()) == homeLoads + 1; })) << "the betting page was not loaded again";
    ASSERT_TRUE(waitForPage(form->WbBetPage, site::BetHomeUrl()));
    EXPECT_FALSE(showsCrashPage(form->WbBetPage));

    // Asked again because the reloaded page runs in a new process.
    const qint64 secondRenderer = pageOf(form->WbVideo)->renderProcessPid();
    ASSERT_GT(secondRenderer, 0);
    ::kill(static_cast<pid_t>(secondRenderer), SIGKILL);
    // ReadyState may still be 4 from the page that died, so the process id must have changed as
    // well.
    ASSERT_TRUE(waitUntil([&] {
        return pageOf(form->WbVideo)->renderProcessPid() != secondRenderer && form->WbVideo->ReadyState() == 4;
    }));
    EXPECT_TRUE(showsCrashPage(form->WbVideo));
    // Time for an unwanted reload to reach the site; without it the unchanged count would prove
    // little.
    runEventsFor(500);
    EXPECT_EQ(requestsFor(checkAddress), 2) << "a second crash soon after is left to the user";
    EXPECT_FALSE(form->pnlLoginNotice->isHidden()) << "the notice's button is there to start again";

    EXPECT_TRUE(waitUntil([&] { return form->WbBetPage->ReadyState() == 4 && showsCrashPage(form->WbBetPage); }));
    EXPECT_EQ(requestsFor(site::BetHomeUrl()), homeLoads + 1);

    // The user's button starts the chain again.
    const int checksBefore = requestsStartingWith(site::LoginCheckUrl());
    QTest::mouseClick(form->btn1, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] {
        return requestsStartingWith(site::LoginCheckUrl()) > checksBefore;
    }));
}

class SiteFaultTest : public FaultEndToEnd, public ::testing::WithParamInterface<standin::SiteFault>
{
};

TEST_P(SiteFaultTest, BettingBoxStaysUpUntilTheSiteAnswersAgainAndItsButtonReloads)
{
    openBettingHome();
    // Set only after the home page has loaded, so the fault falls on the history page.
    ViewerHarness::site().setFault(GetParam());
    const QString history = tradeAddress("/xysc/history.aspx");
    auto loadsEnded = countLoadsEnded(form->WbBetPage);
    form->WbBetPage->Navigate(history);
    // The site has had the request; it answers with its fault at once, or holds it.
    ASSERT_TRUE(waitUntil([&] {
        // A held request ends no load, so its arrival is all there is to wait for; the other
        // faults must also have ended theirs before the window is judged.
        return requestsFor(history) > 0 && (GetParam() == standin::SiteFault::Hold || *loadsEnded > 0);
    }));
    EXPECT_TRUE(windowAnswers());
    EXPECT_TRUE(bettingBoxShown());
    EXPECT_NE(form->WbBetPage->ReadyState(), 4);

    ViewerHarness::site().setFault(standin::SiteFault::None);
    // A held request is let go, with an error, and its load ends.
    ASSERT_TRUE(waitUntil([&] { return *loadsEnded > 0; }));
    // Clicked only after the faulty load has ended, so the page that arrives comes from the
    // button.
    QTest::mouseClick(form->btnRefresh, Qt::LeftButton);
    ASSERT_TRUE(waitForPage(form->WbBetPage, history));
    EXPECT_TRUE(waitUntil([&] { return !bettingBoxShown(); }));
}

INSTANTIATE_TEST_SUITE_P(Faults, SiteFaultTest,
                         ::testing::Values(standin::SiteFault::ServerError, standin::SiteFault::Garbage,
                                           standin::SiteFault::Hold),
                         [](const auto &info) {
                             // These become part of the test names, which must be unique within
                             // the suite: a fault added to the values needs its own case, or it
                             // would be named Hold a second time.
                             switch (info.param) {
                             case standin::SiteFault::ServerError:
                                 return "ServerError";
                             case standin::SiteFault::Garbage:
                                 return "Garbage";
                             default:
                                 return "Hold";
                             }
                         });

TEST_F(FaultEndToEnd, SiteThatStopsAndComesBackIsLoadedAgainAtTheNextTick)
{
    openBettingHome();
    ASSERT_TRUE(waitUntil([&] { return form->wbBobao->ReadyState() == 4; }));
    // Half a second between ticks lets the bar's reload fail, and later succeed, within the waits
    // below.
    form->tmrBobao->setInterval(500);

    ViewerHarness::site().stop();
    auto bettingLoadsEnded = countLoadsEnded(form->WbBetPage);
    auto barLoadsEnded = countLoadsEnded(form->wbBobao);
    form->WbBetPage->Navigate(tradeAddress("/xysc/history.aspx"));
    ASSERT_TRUE(waitUntil([&] { return *bettingLoadsEnded > 0 && *barLoadsEnded > 0; }))
        << "the betting page's load and the bar's reload should end, unanswered";
    EXPECT_TRUE(bettingBoxShown());
    EXPECT_NE(form->wbBobao->ReadyState(), 4) << "the bar's reload failed while the site was away";
    EXPECT_TRUE(windowAnswers());
    QTest::mouseClick(form->btnRefresh, Qt::LeftButton);
    // The navigation's failure was the first load to end, so the refresh has to bring the count
    // above one.
    ASSERT_TRUE(waitUntil([&] { return *bettingLoadsEnded > 1; })) << "the refresh should end, unanswered";
    EXPECT_TRUE(bettingBoxShown());

    // The same port is asked for again, because the addresses the pages hold must still lead to
    // the site.
    ASSERT_EQ(ViewerHarness::site().start(ViewerHarness::site().port()), ViewerHarness::site().port());
    // Nothing is clicked for the bar, whose timer brings it back; the betting page waits for the
    // button below.
    EXPECT_TRUE(waitUntil([&] {
        return form->wbBobao->ReadyState() == 4 && requestsStartingWith(site::BroadcastUrl()) > 0;
    }));
    QTest::mouseClick(form->btnRefresh, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return !bettingBoxShown(); }, 15000));
}

struct CheckAnswerCase
{
    const char *name;
    standin::SiteFault fault;
    bool passes;
};

TEST_F(FaultEndToEnd, OversizedOrPictureCheckAnswersAreJudgedAndTheProgramGoesOn)
{
    auto checksCompleted = std::make_shared<int>(0);
    QObject::connect(form->WbVideo, &TWebBrowser::documentComplete, form.get(),
                     [checksCompleted](TWebBrowser *, QObject *, const QString &url) {
                         *checksCompleted += url.startsWith(site::LoginCheckUrl());
                     });
    showForm();
    // The check made at startup must be over, its handler included, or its completion could be
    // taken for the first case's.
    ASSERT_TRUE(waitUntil([&] { return *checksCompleted > 0 && platform::HandlerQueue::isIdle(); }));
    // The picture comes first and leaves VideoAuthorized false, so the true expected afterwards
    // can only come from the 20 MB answer.
    const CheckAnswerCase cases[] = {
        {"a picture", standin::SiteFault::ImageCheckAnswer, false},
        // The pass text stands at the very end of 20 MB.
        {"a 20 MB answer", standin::SiteFault::HugeCheckAnswer, true},
    };
    for (const CheckAnswerCase &c : cases) {
        SCOPED_TRACE(c.name);
        ViewerHarness::site().setFault(c.fault);
        ViewerHarness::site().log().clear();
        const int completedBefore = *checksCompleted;
        form->PlayXysc();
        // The answer's completion has come, and its handler has begun reading the page.
        ASSERT_TRUE(waitUntil([&] { return *checksCompleted > completedBefore; }, 30000));
        EXPECT_TRUE(windowAnswers()) << "the window stopped answering while the answer was read";
        // A pass has something to wait for, the panel shown with the player; a refusal changes
        // nothing that could be awaited, so the handler queue falling idle marks its end.
        if (c.passes) {
            // Reading 20 MB out of the page takes its time on a busy machine: wait for the player.
            EXPECT_TRUE(waitUntil([&] { return !form->pnlBreakReload->isHidden(); }, 30000));
        } else {
            // The answer has been read and judged.
            EXPECT_TRUE(waitUntil([&] { return platform::HandlerQueue::isIdle(); }, 30000));
        }
        // The flag and the login notice must agree: a pass sets the one and hides the other, a
        // refusal does the reverse.
        EXPECT_EQ(VideoAuthorized, c.passes);
        EXPECT_EQ(form->pnlLoginNotice->isHidden(), c.passes);
        ViewerHarness::site().setFault(standin::SiteFault::None);
    }
    EXPECT_TRUE(form->isVisible());
}

} // namespace
