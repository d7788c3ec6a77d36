#include "tests/support/OperationLog.h"
#include "tests/unit/FormFixture.h"

#include "platform/HandlerQueue.h"
#include "tests/support/Waiting.h"
#include "site/SiteEndpoints.h"

#include <QApplication>
#include <QTimer>

namespace {

// Handlers take turns: while one waits on a page, the others wait for it, in the order their events
// came; what the engine needs answered at once is answered at once.
class HandlerTurnTest : public FormFixture
{
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        form->tmrBetPage->stop();
        showForm();
    }
    // Starts the rewrite of the video page; it is left waiting for the page's first answer.
    void startTheRewrite()
    {
        engine(form->WbVideo)->raiseDocumentComplete(site::VideoPageUrl());
        ASSERT_FALSE(platform::HandlerQueue::isIdle());
        ASSERT_EQ(writes().size(), 1);
    }
    QStringList writes() const { return OperationLog::matching(QStringLiteral("WbVideo.write ")); }
    qsizetype lastIndexOf(const QString &prefix) const
    {
        const QStringList log = OperationLog::entries();
        for (qsizetype i = log.size() - 1; i >= 0; --i) {
            if (log[i].startsWith(prefix))
                return i;
        }
        return -1;
    }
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
    const QStringList all = writes();
    ASSERT_EQ(all.size(), 12);
    EXPECT_EQ(all.mid(0, 6), all.mid(6, 6)) << "the second rewrite began before the first had ended";
}

TEST_F(HandlerTurnTest, EngineQuestionsAreAnsweredAtOnceWhileARewriteWaits)
{
    engine(form->WbVideo)->holdAnswers = true;
    startTheRewrite();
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
    EXPECT_TRUE(order[0].startsWith(QStringLiteral("box Cannot reach Document.Body.innerHTML"))) << order[0].toStdString();
    EXPECT_TRUE(order[1].startsWith(QStringLiteral("navigate ") + site::LoginCheckUrl()));
}

TEST_F(HandlerTurnTest, WindowClosedWhileARewriteWaitsEndsItQuietly)
{
    startTheRewrite();
    form->btn1->click();
    frmMain = nullptr;
    form.reset();
    settle();
    EXPECT_TRUE(messageBoxes.empty());
    EXPECT_EQ(writes().size(), 1);
}

} // namespace
