/*
 * Tests what the main window loads when its tab changes. Each test starts from a shown form with
 * the live tab active. Where a change should count as the user's, the tab bar gets real clicks or
 * keys, since a change made by code loads nothing. The result is read from the recorded
 * navigations of the video and the betting browser.
 */
#include "tests/support/OperationLog.h"
#include "tests/unit/FormFixture.h"

#include "site/LocalUnixSeconds.h"
#include "site/SiteEndpoints.h"

#include <QTabBar>
#include <QTest>

namespace {

class TabChangeTest : public FormFixture
{
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        showForm();
    }

    void clickTab(int index)
    {
        QTabBar *bar = form->PgeMain->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    }
};

TEST_F(TabChangeTest, FirstVisitOfTheBettingTabLoadsTheBettingHome)
{
    clickTab(1);
    EXPECT_EQ(form->PgeMain->activePage(), form->TabSheet2);
    EXPECT_EQ(navigationsOf(form->WbBetPage), QStringList{site::BetHomeUrl()});
}

TEST_F(TabChangeTest, BettingBrowserKeepsItsPageOnLaterVisits)
{
    // A browser that has a location keeps it, even when that is not the betting home.
    engine(form->WbBetPage)->location = site::TradeHost().prepend(QStringLiteral("http://")) + QStringLiteral("/xysc/history");
    clickTab(1);
    clickTab(0);
    clickTab(1);
    EXPECT_TRUE(navigationsOf(form->WbBetPage).isEmpty());
}

TEST_F(TabChangeTest, EveryVisitLoadsTheBettingHomeWhileTheLocationIsEmpty)
{
    // The test engine's location stays empty after a navigation, so the second visit finds nothing
    // loaded and asks again.
    clickTab(1);
    clickTab(0);
    clickTab(1);
    EXPECT_EQ(navigationsOf(form->WbBetPage), QStringList({site::BetHomeUrl(), site::BetHomeUrl()}));
}

TEST_F(TabChangeTest, LiveTabRestartsTheCheckOnlyUntilOnePasses)
{
    clickTab(1);
    // Moves time on from the showing, so an address that reused the showing's seconds would fail.
    clock = clock.addSecs(7);
    clickTab(0);
    EXPECT_EQ(navigationsOf(form->WbVideo),
              QStringList{site::LoginCheckAddress(site::LocalUnixSeconds(clock))});

    OperationLog::clear();
    VideoAuthorized = true;
    clickTab(1);
    clickTab(0);
    EXPECT_TRUE(navigationsOf(form->WbVideo).isEmpty());
}

TEST_F(TabChangeTest, KeyboardChangesCountAsTheUsers)
{
    form->PgeMain->tabBar()->setFocus();
    QTest::keyClick(form->PgeMain->tabBar(), Qt::Key_Right);
    EXPECT_EQ(form->PgeMain->activePage(), form->TabSheet2);
    EXPECT_EQ(navigationsOf(form->WbBetPage), QStringList{site::BetHomeUrl()});

    // From the second tab, Ctrl+Tab comes round to the first.
    QTest::keyClick(form->PgeMain, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(form->PgeMain->activePage(), form->TabSheet1);
    EXPECT_EQ(navigationsOf(form->WbVideo).size(), 1);
}

TEST_F(TabChangeTest, TabSetFromCodeRaisesNoChange)
{
    // Each call lands on a page other than the current one: from 0 to 1, back to 0, then to
    // TabSheet2.
    form->PgeMain->setActivePageIndex(1);
    form->PgeMain->setCurrentIndex(0);
    form->PgeMain->setCurrentWidget(form->TabSheet2);
    EXPECT_TRUE(OperationLog::matching(QString()).filter(QStringLiteral(".Navigate")).isEmpty());
}

TEST_F(TabChangeTest, AnyPageWithANonZeroTagCountsAsTheBettingTab)
{
    form->TabSheet1->setProperty("Tag", 5);
    form->PgeMain->setActivePageIndex(0);
    // Called directly, since setting the page from code raises no change. The first page with tag
    // 5 loads the betting home, so the choice goes by the tag and not by the page or its index.
    form->PgeMainChange(nullptr);
    EXPECT_EQ(navigationsOf(form->WbBetPage), QStringList{site::BetHomeUrl()});
    EXPECT_TRUE(navigationsOf(form->WbVideo).isEmpty());
}

} // namespace
