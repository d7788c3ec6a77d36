/*
 * Checks the turns the form's handlers take. A completion or a click puts a handler in
 * platform::HandlerQueue; one that has asked the page for something stays unfinished until the
 * answer comes, and those behind it wait. Many tests call startTheRewrite to get such a waiting
 * handler, often with holdAnswers set so that it stays waiting, then raise further events and let
 * the answers go before settle. What ran, and in which order, is often read back from the
 * OperationLog. Later tests destroy the window in the middle of a wait.
 */
#include "tests/support/OperationLog.h"
#include "tests/unit/FormFixture.h"

#include "platform/HandlerDispatch.h"
#include "platform/HandlerQueue.h"
#include "tests/support/Waiting.h"
#include "site/SiteEndpoints.h"

#include <QApplication>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <memory>
#include <stdexcept>

namespace {

// Handlers take turns: while one waits on a page, the others wait for it, in the order their events
// came; what the engine needs answered at once is answered at once.
class HandlerTurnTest : public FormFixture
{
protected:
    // Stops the poll of the betting page before the form is shown, so that its ticks do not mix
    // into tests that have not started it.
    void SetUp() override
    {
        FormFixture::SetUp();
        form->tmrBetPage->stop();
        showForm();
    }
    // Starts the rewrite of the video page; it is left waiting for the page's answer to its batch.
    void startTheRewrite()
    {
        // Raising the completion returns while the handler still waits, so the queue is busy and
        // the batch is sent, but none of its writes is carried out yet.
        engine(form->WbVideo)->raiseDocumentComplete(site::VideoPageUrl());
        ASSERT_FALSE(platform::HandlerQueue::isIdle());
        ASSERT_EQ(batchesSent(), 1);
        ASSERT_TRUE(writes().isEmpty());
    }
    // The writes the page carried out.
    QStringList writes() const { return OperationLog::matching(QStringLiteral("WbVideo.write ")); }
    // The space at the end of each prefix keeps writes and batches apart, as WbVideo.writeMembers
    // also begins with WbVideo.write.
    qsizetype batchesSent() const { return OperationLog::matching(QStringLiteral("WbVideo.writeMembers ")).size(); }
    qsizetype lastIndexOf(const QString &prefix) const
    {
        const QStringList log = OperationLog::entries();
        for (qsizetype i = log.size() - 1; i >= 0; --i) {
            if (log[i].startsWith(prefix))
                return i;
        }
        return -1;
    }
    // Gives -1 when nothing matches. On the right of an EXPECT_LT that fails the check, so a
    // missing entry does not pass for one in the right order.
    qsizetype firstIndexOf(const QString &prefix) const
    {
        const QStringList log = OperationLog::entries();
        for (qsizetype i = 0; i < log.size(); ++i) {
            if (log[i].startsWith(prefix))
                return i;
        }
        return -1;
    }
};

TEST_F(HandlerTurnTest, InputAndCompletionsDuringTheRewriteRunAfterItInTheirOrder)
{
    startTheRewrite();
    // Three events come while the batch is unanswered. Their traces are the check's address in
    // WbVideo, the hidden pnlBreakReload, and the betting home page in WbBetPage with its tab in
    // front.
    form->btn3->click();
    engine(form->WbVideo)->raiseDocumentComplete(site::LoginPageUrl());
    form->btnRedirecBet->click();
    QApplication::processEvents();
    EXPECT_TRUE(navigationsOf(form->WbVideo).isEmpty()) << "the click ran in the middle of the rewrite";
    EXPECT_TRUE(navigationsOf(form->WbBetPage).isEmpty());

    settle();
    EXPECT_EQ(writes().size(), 6) << "the rewrite ran to its end";
    EXPECT_TRUE(form->pnlBreakReload->isHidden()) << "the login page's completion came after the rewrite";
    const qsizetype lastWrite = lastIndexOf(QStringLiteral("WbVideo.write "));
    const qsizetype check = firstIndexOf(QStringLiteral("WbVideo.Navigate ") + site::LoginCheckUrl());
    const qsizetype home = firstIndexOf(QStringLiteral("WbBetPage.Navigate ") + site::BetHomeUrl());
    ASSERT_GE(check, 0);
    ASSERT_GE(home, 0);
    EXPECT_LT(lastWrite, check);
    EXPECT_LT(check, home);
    EXPECT_EQ(form->PgeMain->activePage(), form->TabSheet2);
}

TEST_F(HandlerTurnTest, TwoCompletionsOfTheVideoPageRewriteOneAfterTheOther)
{
    startTheRewrite();
    engine(form->WbVideo)->raiseDocumentComplete(site::VideoPageUrl());
    settle();
    // Each batch sent, then its writes carried out.
    const QStringList all = OperationLog::matching(QStringLiteral("WbVideo.write"));
    // One rewrite leaves 7 entries, its batch and 6 writes, so two leave 14; the prefix without a
    // space takes in both kinds. If the second batch had gone out early, it would stand among the
    // first 7 and the halves would differ.
    ASSERT_EQ(all.size(), 14);
    EXPECT_EQ(all.mid(0, 7), all.mid(7, 7)) << "the second rewrite began before the first had ended";
}

TEST_F(HandlerTurnTest, EngineQuestionsAreAnsweredAtOnceWhileARewriteWaits)
{
    engine(form->WbVideo)->holdAnswers = true;
    startTheRewrite();
    // The new window is given the hidden browser, and NewWindowFromBet notes that the betting page
    // asked for it. That is why the address the hidden browser cancels below goes on in WbBetPage.
    EXPECT_EQ(engine(form->WbBetPage)->raiseNewWindow2(), form->wbTmp->Application());
    EXPECT_EQ(NewWindowFromBet, 1);
    EXPECT_TRUE(engine(form->wbTmp)->raiseBeforeNavigate2(site::BetHomeUrl())) << "the hidden browser cancels at once";
    EXPECT_FALSE(engine(form->WbBetPage)->raiseBeforeNavigate2(site::BetHomeUrl()));
    EXPECT_FALSE(form->pnlLoadXysc->isHidden()) << "the betting box goes up with the navigation";

    // The poll only reads state, and goes on.
    engine(form->WbBetPage)->location = site::BetHomeUrl();
    engine(form->WbBetPage)->ready = browser::ReadyStateComplete;
    form->tmrBetPage->setInterval(1);
    form->tmrBetPage->start();
    EXPECT_TRUE(waitUntil([&] { return form->pnlLoadXysc->isHidden(); }, 2000));
    EXPECT_FALSE(platform::HandlerQueue::isIdle()) << "the rewrite should still be waiting";

    // The routed address goes on once the rewrite has ended.
    EXPECT_TRUE(navigationsOf(form->WbBetPage).isEmpty());
    engine(form->WbVideo)->holdAnswers = false;
    settle();
    EXPECT_EQ(navigationsOf(form->WbBetPage), QStringList{site::BetHomeUrl()});
    EXPECT_LT(lastIndexOf(QStringLiteral("WbVideo.write ")), firstIndexOf(QStringLiteral("WbBetPage.Navigate ")));
}

TEST_F(HandlerTurnTest, ErrorBoxOpensFromAnEventOfItsOwnBeforeTheHandlersThatWait)
{
    QStringList order;
    seams().messageBox = [&](const platform::MessageBoxRequest &request) {
        order.append(QStringLiteral("box ") + request.text);
        return QMessageBox::Ok;
    };
    engine(form->WbVideo)->onNavigate = [&](const QString &url) { order.append(QStringLiteral("navigate ") + url); };
    engine(form->WbVideo)->unreachable = {QStringLiteral("document.body")};

    engine(form->WbVideo)->raiseDocumentComplete(site::LoginCheckUrl());
    form->btn1->click();
    EXPECT_TRUE(order.isEmpty());
    settle();
    ASSERT_EQ(order.size(), 2);
    EXPECT_TRUE(order[0].startsWith(QStringLiteral("box ")) && order[0].contains(QStringLiteral("Document.Body.innerHTML")))
        << order[0].toStdString();
    EXPECT_TRUE(order[1].startsWith(QStringLiteral("navigate ") + site::LoginCheckUrl()));
}

// A box stand-in that does what a real box does: runs its own event loop until it is answered, here
// until the condition holds or a second has passed. Records what the condition saw inside the box.
class BoxLoop
{
public:
    explicit BoxLoop(std::function<bool()> answeredWhen) : m_answeredWhen(std::move(answeredWhen)) {}
    QMessageBox::StandardButton operator()(const platform::MessageBoxRequest &request)
    {
        shown.append(request.text);
        // The nested loop is what lets waiting handlers run while the box is open. The limit of a
        // second ends the box even if they do not, so the test fails instead of hanging.
        waitUntil(m_answeredWhen, 1000);
        return QMessageBox::No;
    }
    QStringList shown;

private:
    std::function<bool()> m_answeredWhen;
};

TEST_F(HandlerTurnTest, HandlersWaitingWhenABoxOpensRunInsideItsLoopInTheirOrder)
{
    engine(form->WbVideo)->holdAnswers = true;
    startTheRewrite();
    // The body goes missing after the batch was sent, so the rewrite is already waiting, with two
    // clicks behind it, when it fails.
    engine(form->WbVideo)->unreachable = {QStringLiteral("document.body")};
    form->btn3->click();
    form->btnRedirecBet->click();
    bool ranInsideTheBox = false;
    // Shared, because the seam's callable may be copied; a copied BoxLoop would record in a shown
    // list of its own, and the test would read an empty one.
    auto box = std::make_shared<BoxLoop>([&] {
        ranInsideTheBox = !navigationsOf(form->WbVideo).isEmpty() && !navigationsOf(form->WbBetPage).isEmpty();
        return ranInsideTheBox;
    });
    seams().messageBox = [box](const platform::MessageBoxRequest &request) { return (*box)(request); };

    engine(form->WbVideo)->holdAnswers = false; // the rewrite's first step fails, and its box opens
    settle();
    ASSERT_EQ(box->shown.size(), 1);
    EXPECT_TRUE(ranInsideTheBox) << "the clicks waited for the box to close";
    EXPECT_LT(firstIndexOf(QStringLiteral("WbVideo.Navigate ")), firstIndexOf(QStringLiteral("WbBetPage.Navigate ")));
}

TEST_F(HandlerTurnTest, PaymentQuestionLetsWaitingHandlersRunAndIsAskedAgainAfterItFailed)
{
    engine(form->WbVideo)->holdAnswers = true;
    startTheRewrite();
    engine(form->WbBetPage)->raiseBeforeNavigate2(site::PaymentPageUrl());
    form->btnRedirecBet->click();
    bool clickRanInsideTheQuestion = false;
    int questions = 0;
    seams().messageBox = [&](const platform::MessageBoxRequest &request) -> QMessageBox::StandardButton {
        if (request.icon != QMessageBox::Question)
            return QMessageBox::Ok;
        // The first question waits until the click has navigated WbBetPage, then throws out of the
        // box; later ones answer No. Boxes that are not questions are answered above and are not
        // counted.
        if (++questions == 1) {
            waitUntil([&] { return clickRanInsideTheQuestion = !navigationsOf(form->WbBetPage).isEmpty(); }, 1000);
            throw std::runtime_error("the box could not be shown");
        }
        return QMessageBox::No;
    };
    engine(form->WbVideo)->holdAnswers = false;
    settle();
    EXPECT_EQ(questions, 1);
    EXPECT_TRUE(clickRanInsideTheQuestion);

    engine(form->WbBetPage)->raiseBeforeNavigate2(site::PaymentPageUrl());
    settle();
    EXPECT_EQ(questions, 2) << "a question whose box failed still ends, and the next one is asked";
}

TEST_F(HandlerTurnTest, BarTickGoesOnWhileAHandlerWaitsOnAPage)
{
    engine(form->WbVideo)->holdAnswers = true;
    startTheRewrite();
    form->tmrBobao->setInterval(1);
    form->tmrBobao->start();
    EXPECT_TRUE(waitUntil([&] { return !navigationsOf(form->wbBobao).isEmpty(); }, 2000));
    form->tmrBobao->stop();
    EXPECT_FALSE(platform::HandlerQueue::isIdle()) << "the rewrite should still be waiting";
    // Lets the rewrite end. TearDown settles first, and with the answer held back it would wait 5
    // seconds and report a handler that never finished.
    engine(form->WbVideo)->holdAnswers = false;
}

TEST_F(HandlerTurnTest, EachTabChangeRunsWithTheTabItWasMadeTo)
{
    engine(form->WbVideo)->holdAnswers = true;
    startTheRewrite();
    QTabBar *bar = form->PgeMain->tabBar();
    // Both clicks are made while the rewrite waits, so tab 0 is in front again before the first
    // change is handled. A handler that asked for the current tab at that point would see the live
    // tab twice and not open the betting page.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    engine(form->WbVideo)->holdAnswers = false;
    settle();
    EXPECT_EQ(navigationsOf(form->WbBetPage), QStringList{site::BetHomeUrl()}) << "the betting tab's first visit";
    EXPECT_EQ(navigationsOf(form->WbVideo).size(), 1) << "the live tab, chosen before any check passed, checks again";
}

TEST_F(HandlerTurnTest, ErrorBoxesOpenInTheOrderTheirErrorsHappened)
{
    platform::reportHandlerError(QStringLiteral("first"));
    platform::reportHandlerError(QStringLiteral("second"));
    form->btn1->click();
    settle();
    ASSERT_EQ(messageBoxes.size(), 2u);
    EXPECT_EQ(messageBoxes[0].text, QStringLiteral("first"));
    EXPECT_EQ(messageBoxes[1].text, QStringLiteral("second"));
}

enum class WindowGoes { BeforeThePageAnswers, BetweenTheAnswerAndTheHandlersTurn };

struct WindowGoneCase
{
    const char *name;
    // The completion whose handler waits on the page: the check's read, or the rewrite's batch.
    QString (*completedAddress)();
    WindowGoes when;
};

class WindowGoneTest : public HandlerTurnTest, public ::testing::WithParamInterface<WindowGoneCase>
{
protected:
    // Clears the global pointer before the form goes, as TearDown does. TearDown can still run
    // afterwards, since resetting an empty pointer does nothing.
    void destroyTheWindow()
    {
        frmMain = nullptr;
        form.reset();
    }
};

// The window, and its browsers with it, goes while a handler waits on a page: the handler ends there,
// quietly, whether the page had answered yet or not. A handler that went on would use the window that
// is gone (caught under AddressSanitizer) and, after a passed check, remove the player's cache entry.
TEST_P(WindowGoneTest, HandlerWaitingOnThePageEndsQuietly)
{
    const WindowGoneCase &row = GetParam();
    int cacheRemovals = 0;
    seams().cacheRemoval = [&](const QString &) { ++cacheRemovals; };
    FakeBrowserEngine *live = engine(form->WbVideo);
    // This answer passes the check, so a check handler that wrongly went on would remove the cache
    // entry and be counted.
    live->document.insert(QStringLiteral("document.body.innerhtml"), QStringLiteral("result=true"));
    bool destroyed = false;
    if (row.when == WindowGoes::BetweenTheAnswerAndTheHandlersTurn) {
        // Called once the page has answered, which destroys the window before the waiting handler
        // has its turn.
        live->onAnswered = [&] {
            destroyed = true;
            destroyTheWindow();
        };
    } else {
        live->holdAnswers = true;
    }
    live->raiseDocumentComplete(row.completedAddress());
    ASSERT_FALSE(platform::HandlerQueue::isIdle()) << "the handler does not wait on the page";
    if (row.when == WindowGoes::BeforeThePageAnswers) {
        // Leaves a second handler waiting behind the first. It belongs to the same window, so it
        // must not navigate either, which the last check of the log looks for.
        form->btn1->click();
        destroyTheWindow();
        destroyed = true;
    }
    settle();
    // Shows that the window did go during the wait; if onAnswered had not been called, the checks
    // below would prove nothing.
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(messageBoxes.empty());
    EXPECT_EQ(cacheRemovals, 0) << "the check's handler went on after its window was gone";
    EXPECT_TRUE(OperationLog::matching(QStringLiteral("WbVideo.Navigate ")).isEmpty());
}

const WindowGoneCase windowGoneCases[] = {
    {"CheckReadBeforeTheAnswer", &site::LoginCheckUrl, WindowGoes::BeforeThePageAnswers},
    {"CheckReadBetweenTheAnswerAndItsTurn", &site::LoginCheckUrl, WindowGoes::BetweenTheAnswerAndTheHandlersTurn},
    {"RewriteBatchBeforeTheAnswer", &site::VideoPageUrl, WindowGoes::BeforeThePageAnswers},
    {"RewriteBatchBetweenTheAnswerAndItsTurn", &site::VideoPageUrl, WindowGoes::BetweenTheAnswerAndTheHandlersTurn},
};

INSTANTIATE_TEST_SUITE_P(Waits, WindowGoneTest, ::testing::ValuesIn(windowGoneCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(HandlerTurnTest, RoutedPopUpGoesOnFromAnEventOfItsOwnEvenWhenNothingWaits)
{
    ASSERT_TRUE(platform::HandlerQueue::isIdle());
    // NewWindowFromBet is 0 from SetUp here, so the hidden browser's address goes on in WbVideo
    // and not in WbBetPage.
    engine(form->wbTmp)->raiseBeforeNavigate2(site::BetHomeUrl());
    EXPECT_TRUE(navigationsOf(form->WbVideo).isEmpty()) << "navigated inside the hidden browser's navigation check";
    settle();
    EXPECT_EQ(navigationsOf(form->WbVideo), QStringList{site::BetHomeUrl()});
}

} // namespace
