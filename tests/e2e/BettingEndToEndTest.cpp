#include "tests/e2e/ViewerHarness.h"
#include "tests/support/Waiting.h"

#include "site/SiteEndpoints.h"

#include <QTest>

namespace {

class BettingEndToEnd : public EndToEndTest
{
protected:
    void openBettingHome()
    {
        showForm();
        ASSERT_TRUE(bettingBoxShown());
        clickTab(1);
        ASSERT_TRUE(waitForPage(form->WbBetPage, site::BetHomeUrl()));
        // The poll takes the box down at its next tick after the page completes.
        ASSERT_TRUE(waitUntil([&] { return !bettingBoxShown(); }, 1000));
        EXPECT_TRUE(form->btnReload->isHidden());
    }
    void followLink(const char *id)
    {
        runScript(form->WbBetPage, QStringLiteral("document.getElementById('%1').click(); true;").arg(QLatin1String(id)));
    }
};

TEST_F(BettingEndToEnd, FirstVisitLoadsTheHomeUnderTheBoxWhichThenGoesAway)
{
    openBettingHome();
}

TEST_F(BettingEndToEnd, LinkAwayShowsTheBoxThenTheBackButtonWhichBringsTheHomeBack)
{
    openBettingHome();
    bool boxShownOnNavigation = false;
    // Connected after the window's own handler, so it sees what the handler did.
    QObject::connect(form->WbBetPage, &TWebBrowser::beforeNavigate2Answered, form.get(),
                     [&](TWebBrowser *, QObject *pDisp, const QString &, bool) {
                         if (pDisp)
                             boxShownOnNavigation = bettingBoxShown();
                     });

    followLink("history");
    ASSERT_TRUE(waitForPage(form->WbBetPage, tradeAddress("/xysc/history.aspx")));
    EXPECT_TRUE(boxShownOnNavigation);
    ASSERT_TRUE(waitUntil([&] { return !bettingBoxShown(); }, 1000));
    EXPECT_FALSE(form->btnReload->isHidden());

    QTest::mouseClick(form->btnReload, Qt::LeftButton);
    ASSERT_TRUE(waitForPage(form->WbBetPage, site::BetHomeUrl()));
    ASSERT_TRUE(waitUntil([&] { return !bettingBoxShown(); }, 1000));
    EXPECT_TRUE(form->btnReload->isHidden());
    EXPECT_EQ(form->WbBetPage->LocationURL(), site::BetHomeUrl());
}

TEST_F(BettingEndToEnd, PageThatDoesNotFinishKeepsTheBoxUpAndItsButtonReloadsIt)
{
    openBettingHome();
    const QString slow = tradeAddress("/xysc/slow.aspx?seconds=3");
    form->WbBetPage->Navigate(slow);
    ASSERT_TRUE(waitUntil([&] { return requestsStartingWith(slow) == 1; }));
    // The site sends the page's head at once and holds the rest: the page is there, and unfinished.
    ASSERT_TRUE(waitUntil([&] { return form->WbBetPage->LocationURL() == slow; }));
    EXPECT_TRUE(bettingBoxShown());

    QTest::mouseClick(form->btnRefresh, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return requestsStartingWith(slow) == 2; }));
    // Up all the while the reloaded page loads, down once it has completed.
    bool hiddenWhileLoading = false;
    ASSERT_TRUE(waitUntil([&] {
        const bool completed = form->WbBetPage->ReadyState() == 4 && form->WbBetPage->LocationURL() == slow;
        hiddenWhileLoading |= !completed && !bettingBoxShown();
        return completed;
    }));
    EXPECT_FALSE(hiddenWhileLoading) << "the box went before the reloaded page had finished";
    ASSERT_TRUE(waitUntil([&] { return !bettingBoxShown(); }, 6000));
    EXPECT_EQ(form->WbBetPage->LocationURL(), slow);
    EXPECT_FALSE(form->btnReload->isHidden());
}

} // namespace
