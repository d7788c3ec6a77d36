#include "tests/e2e/ViewerHarness.h"
#include "tests/support/AwaitTask.h"
#include "tests/support/Waiting.h"

#include "FormMain/PlayerMarkup.h"
#include "browser/DomBridgeScript.h"
#include "browser/DomError.h"
#include "browser/DomWriteBatch.h"
#include "browser/ScriptAnswer.h"
#include "platform/HandlerQueue.h"
#include "site/SiteEndpoints.h"

#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <csignal>
#include <functional>
#include <optional>

namespace {

using browser::DomBridgeScript;
using browser::DomError;
using browser::Unanswered;
using Failure = DomBridgeScript::Failure;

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
    // Keeps the page's renderer busy, so that a script sent to it after this one is not answered for a
    // while. Sent the way the window's own scripts are, and not waited for: the page runs the scripts
    // it is sent in the order they come.
    void keepThePageBusy(int milliseconds)
    {
        pageOf(form->WbVideo)->runJavaScript(QStringLiteral("var end = Date.now() + %1; while (Date.now() < end);").arg(milliseconds),
                                             QWebEngineScript::ApplicationWorld);
    }
    // A completion of the video page, as the engine reports it: the rewrite takes its turn.
    void completeTheVideoPage() { emit form->WbVideo->documentComplete(form->WbVideo, nullptr, site::VideoPageUrl()); }
    // The rewrite has begun and waits on the page for its first step.
    static bool rewriteWaitsOnThePage() { return !platform::HandlerQueue::isIdle(); }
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
    // Why the first step could not be carried out, in the language of the run.
    std::function<QString()> reason;
    // Whether the browser's document, once it answers again, is one the rewrite must not have reached:
    // the page it failed on, or the one it went to.
    bool nothingMayLand = true;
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

const DomFailureCase domFailureCases[] = {
    {"NoBody", &DomFailureTest::removeTheBody, {},
     [] { return DomBridgeScript::reason(Failure::NoObject, {QStringLiteral("Document"), QStringLiteral("body")}); }},
    {"NeverAnswers", &DomFailureTest::keepBusy, {}, [] { return browser::unansweredReason(Unanswered::TimedOut); }},
    // The video page is loaded again after its renderer died, and rewritten then.
    {"RendererKilled", &DomFailureTest::keepBusy, &DomFailureTest::killTheRenderer,
     [] { return browser::unansweredReason(Unanswered::PageStopped); }, false},
    {"NavigatedAway", &DomFailureTest::keepBusy, &DomFailureTest::goToAnotherSite,
     [] { return browser::unansweredReason(Unanswered::PageLeft); }},
};

TEST_P(DomFailureTest, StepThatCannotBeCarriedOutEndsTheRewriteWithItsErrorBox)
{
    const DomFailureCase &c = GetParam();
    showThePlayer();
    // The page as it was before any rewrite: a rewrite that lands puts the player back.
    runScript(form->WbVideo, QStringLiteral("document.body.innerHTML = '<p>the video page</p>'; true;"));
    c.beforeCompletion(*this);
    completeTheVideoPage();
    ASSERT_TRUE(rewriteWaitsOnThePage());
    if (c.duringTheWait)
        c.duringTheWait(*this);
    ASSERT_TRUE(waitUntil([&] { return !errorBoxes().empty(); }, 20000)) << "no error box";
    EXPECT_EQ(errorBoxes().front(), DomError::cannotReach(QStringLiteral("Document.body.bgcolor"), c.reason()).text());
    // The steps after the failing one did not run: the strip stays hidden, the overlay as it was.
    EXPECT_TRUE(form->pnlBreakReload->isHidden());
    if (c.nothingMayLand) {
        // The page carries out what it was sent in its order: once it answers this, the rewrite it was
        // sent earlier has been carried out, or refused, there.
        const QVariant landed = runScript(form->WbVideo,
                                          QStringLiteral("!!document.getElementById('player1')"),
                                          std::chrono::seconds(20));
        EXPECT_FALSE(landed.toBool()) << "the rewrite was carried out after its handler had given up";
    }
    ViewerHarness::messageBoxes().clear();
}

INSTANTIATE_TEST_SUITE_P(Failures, DomFailureTest, ::testing::ValuesIn(domFailureCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(DomAccessEndToEnd, RefreshClickedDuringTheRewriteWaitsForItThenRunsTheWholeChain)
{
    showThePlayer();
    // Whether the rewrite had ended (the strip shown again) when the click's check was sent.
    auto rewriteEndedFirst = std::make_shared<std::optional<bool>>();
    QObject::connect(form->WbVideo, &TWebBrowser::beforeNavigate2Answered, form.get(),
                     [this, rewriteEndedFirst](TWebBrowser *, QObject *, const QString &url, bool) {
                         if (url.startsWith(site::LoginCheckUrl()) && !rewriteEndedFirst->has_value())
                             *rewriteEndedFirst = !form->pnlBreakReload->isHidden();
                     });
    keepThePageBusy(1500);
    const int checksBefore = requestsStartingWith(site::LoginCheckUrl());
    completeTheVideoPage();
    ASSERT_TRUE(rewriteWaitsOnThePage());
    // The click the user made while the rewrite waits on the page.
    QTest::mouseClick(form->btn3, Qt::LeftButton);

    ASSERT_TRUE(waitUntil([&] { return movieFetches() == 2 && playerShown(); }, 20000));
    ASSERT_TRUE(rewriteEndedFirst->has_value()) << "the click sent no check";
    EXPECT_TRUE(rewriteEndedFirst->value()) << "the click ran before the rewrite ended";
    runEventsFor(500);
    EXPECT_TRUE(playerShown());
    EXPECT_EQ(requestsStartingWith(site::LoginCheckUrl()), checksBefore + 1);
    EXPECT_EQ(form->WbVideo->LocationURL(), site::VideoPageUrl());
    EXPECT_EQ(bodyHtml(form->WbVideo), PlayerMarkup(form->WbVideo->width(), form->WbVideo->height()));
    EXPECT_TRUE(errorBoxes().empty());
}

// The page carries a batch out in its order, each write walking its path afresh whatever the letter
// case, up to the first write that cannot be carried out: that write's error ends it, and the writes
// after it are not made.
TEST_F(DomAccessEndToEnd, WriteBatchStopsAtItsFirstWriteThatCannotBeCarriedOut)
{
    showForm();
    ASSERT_TRUE(waitForPage(form->WbVideo, site::LoginCheckUrl()));
    ASSERT_TRUE(waitUntil([] { return platform::HandlerQueue::isIdle(); }));
    const browser::DomObject document = form->WbVideo->OleObject()["Document"];
    browser::DomWriteBatch batch;
    batch.set(document, QStringLiteral("TITLE"), QStringLiteral("first"));
    batch.set(document["BODY"], QStringLiteral("Id"), QStringLiteral("second"));
    batch.set(document["Body"]["nothing"], QStringLiteral("x"), QStringLiteral("third"));
    batch.set(document, QStringLiteral("title"), QStringLiteral("fourth"));

    QString error;
    try {
        awaitTask(batch.run());
    } catch (const DomError &e) {
        error = e.text();
    }
    EXPECT_EQ(error, DomError::cannotReach(QStringLiteral("Document.Body.nothing.x"),
                                           DomBridgeScript::reason(Failure::NoMember,
                                                                   {QStringLiteral("Document"), QStringLiteral("Body")},
                                                                   QStringLiteral("nothing")))
                         .text());
    EXPECT_EQ(awaitTask(document.get(QStringLiteral("title"))), QStringLiteral("first"));
    EXPECT_EQ(awaitTask(document["body"].get(QStringLiteral("id"))), QStringLiteral("second"));
}

// A write the page cannot make is an error, never an answer that it was made: a member of a plain value
// (a text has no members to keep), or a member the document will not change.
TEST_F(DomAccessEndToEnd, WriteThatCannotBeMadeIsAnError)
{
    showForm();
    ASSERT_TRUE(waitForPage(form->WbVideo, site::LoginCheckUrl()));
    ASSERT_TRUE(waitUntil([] { return platform::HandlerQueue::isIdle(); }));
    const browser::DomObject document = form->WbVideo->OleObject()["Document"];
    struct Case
    {
        const char *name;
        browser::DomObject object;
        QString member;
        QString reason;
    };
    const Case cases[] = {
        {"member of a text", document["title"], QStringLiteral("x"),
         DomBridgeScript::reason(Failure::NotAnObject, {QStringLiteral("Document"), QStringLiteral("title")})},
        // The engine's own words for why are not shown: they are the page's.
        {"member the document keeps", document["body"], QStringLiteral("tagName"), DomBridgeScript::reason(Failure::Refused)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        browser::DomWriteBatch batch;
        batch.set(c.object, c.member, QStringLiteral("written"));
        QString error;
        try {
            awaitTask(batch.run());
        } catch (const DomError &e) {
            error = e.text();
        }
        EXPECT_EQ(error, DomError::cannotReach(DomBridgeScript::describe(c.object.path(), c.member), c.reason).text());
    }
    EXPECT_EQ(awaitTask(document["body"].get(QStringLiteral("tagName"))), QStringLiteral("BODY"));
}

} // namespace
