#include "tests/e2e/ViewerHarness.h"
#include "tests/support/Waiting.h"

#include "FormMain/PlayerMarkup.h"
#include "site/SiteEndpoints.h"

#include <QTest>

#include <csignal>
#include <functional>

namespace {

// The live page rewritten into the player, on the real engine; then the page is made to fail the
// rewrite's first step in one way or another.
class DomAccessEndToEnd : public EndToEndTest
{
protected:
    bool playerShown() const
    {
        return form->pnlLoginNotice->isHidden() && form->pnlLoading->isHidden() && !form->pnlBreakReload->isHidden();
    }
    int movieFetches() const { return ViewerHarness::site().log().countFor(site::PlayerMovieUrl().toStdString()); }

    void showThePlayer()
    {
        showForm();
        ASSERT_TRUE(waitForPage(form->WbVideo, site::LoginCheckUrl()));
        signIn(form->WbBetPage);
        QTest::mouseClick(form->btn1, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return playerShown() && movieFetches() == 1; }));
    }
    // Keeps the page's renderer busy, so that a script sent to it now is not answered for a while.
    void keepThePageBusy(int milliseconds)
    {
        runScript(form->WbVideo, QStringLiteral("setTimeout(function () { var end = Date.now() + %1; "
                                                "while (Date.now() < end); }, 0); true;")
                                     .arg(milliseconds));
        // Time for the page to begin its loop, so that the rewrite's first step already waits.
        runEventsFor(250);
    }
    // A completion of the video page, as the engine reports it: the rewrite takes its turn.
    void completeTheVideoPage() { emit form->WbVideo->documentComplete(form->WbVideo, nullptr, site::VideoPageUrl()); }
    std::vector<QString> errorBoxes() const
    {
        std::vector<QString> texts;
        for (const auto &box : ViewerHarness::messageBoxes()) {
            if (box.icon == QMessageBox::Critical)
                texts.push_back(box.text);
        }
        return texts;
    }
};

class DomFailureTest;

struct DomFailureCase
{
    const char *name;
    std::function<void(DomFailureTest &)> beforeCompletion;
    std::function<void(DomFailureTest &)> duringTheWait;
    QString message;
};

class DomFailureTest : public DomAccessEndToEnd, public ::testing::WithParamInterface<DomFailureCase>
{
public:
    void removeTheBody()
    {
        runScript(form->WbVideo, QStringLiteral("document.documentElement.removeChild(document.body); true;"));
    }
    void keepBusy() { keepThePageBusy(13000); }
    void killTheRenderer() { ::kill(static_cast<pid_t>(pageOf(form->WbVideo)->renderProcessPid()), SIGKILL); }
    void goToAnotherSite() { form->WbVideo->Navigate(tradeAddress("/xysc/history.aspx")); }
};

const QString FirstStep = QStringLiteral("Cannot reach Document.body.bgcolor: ");

const DomFailureCase domFailureCases[] = {
    {"NoBody", &DomFailureTest::removeTheBody, {}, FirstStep + QStringLiteral("The page has no Document.body.")},
    {"NeverAnswers", &DomFailureTest::keepBusy, {},
     FirstStep + QStringLiteral("the page did not answer within 10 seconds.")},
    {"RendererKilled", &DomFailureTest::keepBusy, &DomFailureTest::killTheRenderer,
     FirstStep + QStringLiteral("the page stopped before it answered.")},
    {"NavigatedAway", &DomFailureTest::keepBusy, &DomFailureTest::goToAnotherSite,
     FirstStep + QStringLiteral("the page went to another address before it answered.")},
};

TEST_P(DomFailureTest, StepThatCannotBeCarriedOutEndsTheRewriteWithItsErrorBox)
{
    const DomFailureCase &c = GetParam();
    showThePlayer();
    c.beforeCompletion(*this);
    completeTheVideoPage();
    if (c.duringTheWait) {
        runEventsFor(300);
        c.duringTheWait(*this);
    }
    ASSERT_TRUE(waitUntil([&] { return !errorBoxes().empty(); }, 20000)) << "no error box";
    EXPECT_EQ(errorBoxes().front(), c.message);
    // The steps after the failing one did not run: the strip stays hidden, the overlay as it was.
    EXPECT_TRUE(form->pnlBreakReload->isHidden());
    ViewerHarness::messageBoxes().clear();
}

INSTANTIATE_TEST_SUITE_P(Failures, DomFailureTest, ::testing::ValuesIn(domFailureCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(DomAccessEndToEnd, RefreshClickedDuringTheRewriteWaitsForItThenRunsTheWholeChain)
{
    showThePlayer();
    keepThePageBusy(1500);
    const int checksBefore = requestsStartingWith(site::LoginCheckUrl());
    completeTheVideoPage();
    runEventsFor(300);
    // The click the user made while the rewrite waits on the page.
    QTest::mouseClick(form->btn3, Qt::LeftButton);
    runEventsFor(300);
    EXPECT_EQ(requestsStartingWith(site::LoginCheckUrl()), checksBefore) << "the click ran before the rewrite ended";

    ASSERT_TRUE(waitUntil([&] { return movieFetches() == 2 && playerShown(); }, 20000));
    runEventsFor(500);
    EXPECT_TRUE(playerShown());
    EXPECT_EQ(requestsStartingWith(site::LoginCheckUrl()), checksBefore + 1);
    EXPECT_EQ(form->WbVideo->LocationURL(), site::VideoPageUrl());
    EXPECT_EQ(bodyHtml(form->WbVideo), PlayerMarkup(form->WbVideo->width(), form->WbVideo->height()));
    EXPECT_TRUE(errorBoxes().empty());
}

} // namespace
