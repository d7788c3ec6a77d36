#include "tests/e2e/ViewerHarness.h"
#include "tests/support/AwaitTask.h"
#include "tests/support/Waiting.h"

#include "FormMain/PlayerMarkup.h"
#include "platform/HandlerQueue.h"
#include "site/SiteEndpoints.h"

#include <QDir>
#include <QImage>
#include <QTest>

namespace {

class LiveVideoEndToEnd : public EndToEndTest
{
protected:

    // Streamed after a failed assertion, so the log is read only then, as it stands at the
    // timeout.
    static std::string requestsSeen()
    {
        std::string seen = "requests seen:";
        for (const auto &request : ViewerHarness::site().log().all())
            seen += "\n  " + request.method + " " + request.url();
        return seen;
    }
    int movieFetches() const { return ViewerHarness::site().log().countFor(site::PlayerMovieUrl().toStdString()); }
    bool playerShown() const
    {
        // isHidden reads each panel's own state, whereas isVisible would also depend on the
        // widgets around it being shown.
        return form->pnlLoginNotice->isHidden() && form->pnlLoading->isHidden() && !form->pnlBreakReload->isHidden();
    }
    // Waits until the player shows and has been fetched the given number of times, then a little longer
    // so that a late completion (a frame, the player's own page) would have had its chance to interfere.
    void waitForPlayer(int fetches)
    {
        // Both conditions count: after a refresh the earlier player may still be showing, and only
        // a higher fetch count tells the new one from it. A failure here returns from this helper,
        // not from the calling test.
        ASSERT_TRUE(waitUntil([&] { return playerShown() && movieFetches() >= fetches; })) << requestsSeen();
        runEventsFor(500);
        ASSERT_TRUE(playerShown());
    }
};

class AnonymousRoadTest : public LiveVideoEndToEnd,
                          public ::testing::WithParamInterface<standin::AnonymousCheckAnswer>
{
};

TEST_P(AnonymousRoadTest, VisitorWhoIsNotSignedInKeepsTheNotice)
{
    ViewerHarness::site().setAnonymousCheckAnswer(GetParam());
    const QString landing = GetParam() == standin::AnonymousCheckAnswer::RedirectToLogin ? site::LoginPageUrl()
                                                                                         : site::LoginCheckUrl();
    auto landed = std::make_shared<bool>(false);
    // Connected before the form is shown so that the first completion is not missed. The flag
    // stays true once set, and the prefix match accepts an address with a query after it.
    QObject::connect(form->WbVideo, &TWebBrowser::documentComplete, form.get(),
                     [landed, landing](TWebBrowser *, QObject *, const QString &url) { *landed |= url.startsWith(landing); });
    showForm();
    // The completion's handler has read the answer and ended.
    ASSERT_TRUE(waitUntil([&] { return *landed && platform::HandlerQueue::isIdle(); }));
    EXPECT_FALSE(form->pnlLoginNotice->isHidden());
    EXPECT_TRUE(form->pnlLoading->isHidden());
    EXPECT_TRUE(form->pnlBreakReload->isHidden());
    EXPECT_FALSE(VideoAuthorized);
    EXPECT_EQ(movieFetches(), 0);
}

INSTANTIATE_TEST_SUITE_P(Roads, AnonymousRoadTest,
                         ::testing::Values(standin::AnonymousCheckAnswer::PlainAnswer,
                                           standin::AnonymousCheckAnswer::RedirectToLogin),
                         [](const auto &info) {
                             // Becomes the last part of the test's name, as in
                             // Roads/AnonymousRoadTest.VisitorWhoIsNotSignedInKeepsTheNotice/PlainAnswer.
                             return info.param == standin::AnonymousCheckAnswer::PlainAnswer ? "PlainAnswer"
                                                                                             : "RedirectToLogin";
                         });

TEST_F(LiveVideoEndToEnd, SignedInUserGetsThePlayerAndRefreshRunsTheWholeChainAgain)
{
    showForm();
    ASSERT_TRUE(waitForPage(form->WbVideo, site::LoginCheckUrl()));

    // Signing in on the betting tab's browser is seen by the live browser's check.
    signIn(form->WbBetPage);
    QTest::mouseClick(form->btn1, Qt::LeftButton);
    waitForPlayer(1);

    EXPECT_TRUE(VideoAuthorized);
    EXPECT_EQ(form->WbVideo->LocationURL(), site::VideoPageUrl());
    // The expected markup is built from the browser's present size, so nothing may resize the
    // window before this comparison.
    EXPECT_EQ(bodyHtml(form->WbVideo), PlayerMarkup(form->WbVideo->width(), form->WbVideo->height()));
    const browser::DomObject document = form->WbVideo->OleObject()["Document"];
    EXPECT_EQ(awaitTask(document["documentElement"]["style"].get(QStringLiteral("overflow"))), QStringLiteral("hidden"))
        << "the page must have no scroll bars";
    EXPECT_EQ(awaitTask(document["body"].get(QStringLiteral("bgColor"))), QStringLiteral("#000000"));
    EXPECT_EQ(awaitTask(document["body"]["style"].get(QStringLiteral("margin"))), QStringLiteral("0px"));

    // The running player draws a race on a green track, and it moves.
    runEventsFor(1000);
    const QImage first = form->WbVideo->grab().toImage();
    runEventsFor(500);
    const QImage second = form->WbVideo->grab().toImage();
    form->grab().save(QDir::temp().filePath(QStringLiteral("xysc-player-window.png")));
    int track = 0;
    int samples = 0;
    int changed = 0;
    // Samples every fifth pixel of the middle three quarters each way, leaving out the edges. At
    // 800 by 600 that is 120 columns by 90 rows, 10800 samples, of which more than 3600 must be
    // green. Both grabs must have the same size, as they are compared pixel by pixel.
    for (int y = first.height() / 8; y < first.height() * 7 / 8; y += 5) {
        for (int x = first.width() / 8; x < first.width() * 7 / 8; x += 5, ++samples) {
            const QColor colour = first.pixelColor(x, y);
            track += colour.green() > 90 && colour.red() < 60 && colour.blue() < 60;
            changed += first.pixel(x, y) != second.pixel(x, y);
        }
    }
    EXPECT_GT(track, samples / 3) << "the player area does not show the race";
    EXPECT_GT(changed, 0) << "the player is not moving";

    // Earlier checks are already in the log, so the refresh is recognised by growth over this
    // count.
    const int checksBefore = requestsStartingWith(site::LoginCheckUrl());
    QTest::mouseClick(form->btn3, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return requestsStartingWith(site::LoginCheckUrl()) > checksBefore; }));
    waitForPlayer(2);
    // waitForPlayer also accepts more than two fetches; this rules out a third.
    EXPECT_EQ(movieFetches(), 2) << "the player must come from the server again, not from the cache";
}

TEST_F(LiveVideoEndToEnd, SigningInFromTheLiveBrowserComesBackToTheCheckAndThePlayer)
{
    showForm();
    ASSERT_TRUE(waitForPage(form->WbVideo, site::LoginCheckUrl()));
    runScript(form->WbVideo, QStringLiteral("document.getElementById('login').click(); true;"));
    ASSERT_TRUE(waitForPage(form->WbVideo, site::LoginPageUrl()));
    // Reaching the login page alone must leave the notice up.
    EXPECT_FALSE(form->pnlLoginNotice->isHidden());

    submitLoginForm(form->WbVideo);
    // The login page sends the browser back to the check, which now passes.
    waitForPlayer(1);
    EXPECT_TRUE(VideoAuthorized);
}

} // namespace
