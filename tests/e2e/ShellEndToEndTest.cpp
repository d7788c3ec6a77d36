#include "tests/e2e/ViewerHarness.h"
#include "tests/support/AwaitTask.h"
#include "tests/support/Waiting.h"

#include "site/LocalUnixSeconds.h"
#include "site/SiteEndpoints.h"

#include <QRegularExpression>

namespace {

using ShellEndToEnd = EndToEndTest;

std::vector<std::string> urlsReceived()
{
    std::vector<std::string> urls;
    for (const auto &request : ViewerHarness::site().log().all())
        urls.push_back(request.url());
    return urls;
}

bool anyUrlMatches(const QRegularExpression &pattern)
{
    for (const std::string &url : urlsReceived()) {
        if (pattern.match(QString::fromStdString(url)).hasMatch())
            return true;
    }
    return false;
}

TEST_F(ShellEndToEnd, ShownWindowChecksTheLoginAndLoadsTheBroadcastBar)
{
    const qint64 before = site::LocalUnixSeconds();
    showForm();

    const QRegularExpression check(QStringLiteral("^") + QRegularExpression::escape(site::LoginCheckUrl())
                                   + QStringLiteral("\\?r=(\\d+)$"));
    const QRegularExpression broadcast(QStringLiteral("^") + QRegularExpression::escape(site::BroadcastUrl())
                                       + QStringLiteral("(\\d+)$"));
    ASSERT_TRUE(waitUntil([&] { return anyUrlMatches(check) && anyUrlMatches(broadcast); }))
        << ::testing::PrintToString(urlsReceived());

    for (const std::string &url : urlsReceived()) {
        const auto match = check.match(QString::fromStdString(url));
        if (match.hasMatch()) {
            const qint64 sent = match.captured(1).toLongLong();
            EXPECT_GE(sent, before);
            EXPECT_LE(sent, site::LocalUnixSeconds());
        }
    }

    // The live browser shows the website's answer under the login notice.
    ASSERT_TRUE(waitUntil([&] {
        return form->WbVideo->LocationURL().startsWith(site::LoginCheckUrl()) && form->WbVideo->ReadyState() == 4
            && form->wbBobao->ReadyState() == 4;
    }));
    EXPECT_TRUE(bodyHtml(form->WbVideo).startsWith(QStringLiteral("result=false")));
    EXPECT_FALSE(form->pnlLoginNotice->isHidden());
    EXPECT_TRUE(bodyHtml(form->wbBobao).contains(QStringLiteral("开奖结果")));
}

TEST_F(ShellEndToEnd, ChoosingTheBettingTabLoadsTheBettingHome)
{
    showForm();
    EXPECT_EQ(ViewerHarness::site().log().countFor(site::BetHomeUrl().toStdString()), 0);
    clickTab(1);
    ASSERT_TRUE(waitUntil([&] { return form->WbBetPage->ReadyState() == 4; }));
    EXPECT_EQ(form->WbBetPage->LocationURL(), site::BetHomeUrl());
    EXPECT_EQ(ViewerHarness::site().log().countFor(site::BetHomeUrl().toStdString()), 1);
    EXPECT_TRUE(bodyHtml(form->WbBetPage).contains(QStringLiteral("幸运赛车投注")));
}

TEST_F(ShellEndToEnd, OnlyBrowsersThatHaveShownAPageRunARendererProcess)
{
    showForm();
    ASSERT_TRUE(waitForPage(form->WbVideo, site::LoginCheckUrl()));
    ASSERT_TRUE(waitUntil([&] { return form->wbBobao->ReadyState() == 4; }));
    runEventsFor(500);
    EXPECT_GT(pageOf(form->WbVideo)->renderProcessPid(), 0);
    EXPECT_GT(pageOf(form->wbBobao)->renderProcessPid(), 0);
    EXPECT_FALSE(form->wbTmp->isHidden());
    EXPECT_EQ(pageOf(form->wbTmp)->renderProcessPid(), 0) << "the receiver of new windows has shown no page";
    EXPECT_EQ(pageOf(form->WbBetPage)->renderProcessPid(), 0) << "the betting tab has not been visited yet";

    clickTab(1);
    ASSERT_TRUE(waitForPage(form->WbBetPage, site::BetHomeUrl()));
    EXPECT_GT(pageOf(form->WbBetPage)->renderProcessPid(), 0);
}

TEST_F(ShellEndToEnd, UnreachableDocumentMemberIsAClearError)
{
    showForm();
    try {
        awaitTask(form->wbTmp->OleObject()["Document"]["NoSuchThing"].get(QStringLiteral("x")));
        FAIL() << "reading a missing member must fail";
    } catch (const std::exception &error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("NoSuchThing"))) << error.what();
    }
}

} // namespace
