/*
 * Tests the betting tab: when btnReload shows, when the box pnlLoadXysc comes and goes, and which
 * calls the buttons make to the browser. The tests set what the fake engine behind WbBetPage
 * reports, then raise an event, run the poll or click a button, and check the widgets and the
 * OperationLog. Since the log is shared and keeps growing, it is cleared before a step whose calls
 * are compared.
 */
#include "tests/support/OperationLog.h"
#include "tests/support/SiteAddresses.h"
#include "tests/support/Waiting.h"
#include "tests/unit/FormFixture.h"

#include "site/SiteEndpoints.h"

#include <QTimer>

namespace {

class BettingTabTest : public FormFixture
{
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        // The poll is driven by hand here.
        form->tmrBetPage->stop();
        showForm();
    }
    FakeBrowserEngine *bet() const { return engine(form->WbBetPage); }
};

// shown tells whether btnReload must be visible once a page has completed at this location.
struct BackButtonCase
{
    const char *name;
    QString location;
    bool shown;
};

TEST_F(BettingTabTest, BackButtonShowsAwayFromTheBettingHome)
{
    const QString home = site::BetHomeUrl();
    // The home address counts in any letter case and with or without its query, but a further
    // parameter or a fragment makes it another page.
    const BackButtonCase cases[] = {
        {"the betting home", home, false},
        {"the betting home without its query", tradeAddress("/xysc/"), false},
        {"the trading host's root", tradeAddress("/"), true},
        {"the betting home with a further parameter", home + QStringLiteral("&tab=2"), true},
        {"the betting home with a fragment", home + QStringLiteral("#draw"), true},
        {"another page below /xysc/", tradeAddress("/xysc/history.aspx"), true},
        {"another host", QStringLiteral("http://") + site::UserCenterHost() + QStringLiteral("/xysc/"), true},
        {"an empty location", QString(), true},
        {"the betting home in other letter case", home.toUpper(), true},
    };
    for (const BackButtonCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from the opposite of the expected state, so a handler that does nothing fails in
        // every case.
        form->btnReload->setVisible(!c.shown);
        bet()->location = c.location;
        // The event's own address is not what counts.
        bet()->raiseDocumentComplete(site::BetHomeUrl());
        // isHidden() looks at the button's own flag; isVisible() would also be false whenever the
        // tab around it is not showing.
        EXPECT_EQ(!form->btnReload->isHidden(), c.shown);
    }
}

// queries lists what one tick may ask the browser, in order, and so shows where the poll stops
// asking.
struct PollCase
{
    const char *name;
    bool boxShown;
    QString location;
    int readyState;
    bool boxShownAfter;
    QStringList queries;
};

TEST_F(BettingTabTest, PollTakesTheBoxDownOnlyOnceAPageIsComplete)
{
    const QString home = site::BetHomeUrl();
    const QString location = QStringLiteral("WbBetPage.LocationURL");
    const QString ready = QStringLiteral("WbBetPage.ReadyState");
    // An empty location ends the tick before ReadyState is asked, even though it would report 4.
    // With a location, 3 keeps the box and 4 takes it down.
    const PollCase cases[] = {
        {"box already hidden: the browser is not asked", false, home, 4, false, {}},
        {"nothing loaded yet", true, QString(), 4, true, {location}},
        {"page still loading", true, home, 3, true, {location, ready}},
        {"page complete", true, home, 4, false, {location, ready}},
    };
    for (const PollCase &c : cases) {
        SCOPED_TRACE(c.name);
        form->pnlLoadXysc->setVisible(c.boxShown);
        bet()->location = c.location;
        bet()->ready = c.readyState;
        OperationLog::clear();
        // Calling the handler directly gives exactly one tick, so the log holds that tick's
        // queries alone.
        form->tmrBetPageTimer(nullptr);
        EXPECT_EQ(!form->pnlLoadXysc->isHidden(), c.boxShownAfter);
        EXPECT_EQ(OperationLog::entries(), c.queries);
    }
}

TEST_F(BettingTabTest, PollRunsFromCreationWhicheverTabShows)
{
    bet()->location = site::BetHomeUrl();
    bet()->ready = 4;
    ASSERT_EQ(form->PgeMain->activePage(), form->TabSheet1);
    // SetUp() stopped the timer; here it runs at its own interval while the other tab is the
    // active one.
    form->tmrBetPage->start();
    EXPECT_TRUE(waitUntil([&] { return form->pnlLoadXysc->isHidden(); }, 2000));
}

TEST_F(BettingTabTest, EveryNavigationShowsTheBoxAndGoesAhead)
{
    QObject frame;
    const std::pair<QString, QObject *> navigations[] = {
        {site::BetHomeUrl(), nullptr},
        {tradeAddress("/xysc/frame.aspx"), &frame},
        {QString(), nullptr},
        {QStringLiteral("about:blank"), &frame},
    };
    for (const auto &[url, pDisp] : navigations) {
        // Hidden again each round, so the box can only be showing because of this navigation.
        form->pnlLoadXysc->setVisible(false);
        EXPECT_FALSE(bet()->raiseBeforeNavigate2(url, pDisp)) << "the navigation must not be cancelled";
        EXPECT_FALSE(form->pnlLoadXysc->isHidden()) << url.toStdString();
    }
}

TEST_F(BettingTabTest, JumpButtonSwitchesTabsAndLoadsOnlyOnTheFirstVisit)
{
    form->btnRedirecBet->click();
    EXPECT_EQ(form->PgeMain->activePage(), form->TabSheet2);
    EXPECT_EQ(navigationsOf(form->WbBetPage), QStringList{site::BetHomeUrl()});

    form->PgeMain->setActivePageIndex(0);
    OperationLog::clear();
    // The fake's navigate() does not change its location, so the test sets one to make the page
    // look loaded before the second click.
    bet()->location = tradeAddress("/xysc/history.aspx");
    form->btnRedirecBet->click();
    EXPECT_EQ(form->PgeMain->activePage(), form->TabSheet2);
    EXPECT_TRUE(navigationsOf(form->WbBetPage).isEmpty());
}

TEST_F(BettingTabTest, ReloadButtonOnlyRefreshesAndBackButtonGoesHome)
{
    bet()->location = tradeAddress("/xysc/slow.aspx");
    // The box is the browser's to show, when the refresh's navigation comes; the click leaves it as it is.
    for (const bool boxShown : {true, false}) {
        SCOPED_TRACE(boxShown ? "box shown" : "box hidden");
        form->pnlLoadXysc->setVisible(boxShown);
        OperationLog::clear();
        form->btnRefresh->click();
        // Comparing the whole log shows that the click makes no other logged call, such as a
        // Navigate or a query of the location.
        EXPECT_EQ(OperationLog::entries(), QStringList{QStringLiteral("WbBetPage.Refresh")});
        EXPECT_EQ(!form->pnlLoadXysc->isHidden(), boxShown);
    }

    // Removes the Refresh entry of the last round, which would make the final check fail.
    OperationLog::clear();
    form->btnReload->click();
    EXPECT_EQ(navigationsOf(form->WbBetPage), QStringList{site::BetHomeUrl()});
    EXPECT_TRUE(OperationLog::matching(QStringLiteral("WbBetPage.Refresh")).isEmpty());
}

} // namespace
