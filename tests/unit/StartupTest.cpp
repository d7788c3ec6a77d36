/*
 * Pins down how the main window is laid out and what it does from its creation through its first
 * showing. The fixture hands each test a form that exists but is not shown yet; the layout tests
 * read it in that state, and the others call show() or showForm() themselves. What the browsers
 * are asked to do is recorded in OperationLog, one line per call with the control's name first,
 * and the expectations read those lines. The fixture's clock value serves as the current time, so
 * addresses that end in seconds can be predicted exactly.
 */
#include "tests/support/OperationLog.h"
#include "tests/support/Waiting.h"
#include "tests/unit/FormFixture.h"

#include "site/LocalUnixSeconds.h"
#include "site/SiteEndpoints.h"

#include <QImage>
#include <QRegularExpression>
#include <QTimer>

namespace {

using StartupTest = FormFixture;

TEST_F(StartupTest, ControlsStartShownOrHiddenAsLaidOut)
{
    const std::pair<QWidget *, bool> controls[] = {
        {form->pnlLoginNotice, true}, {form->pnlLoading, false},   {form->pnl1, true},
        {form->pnlBreakReload, false}, {form->pnlLoadXysc, true},   {form->btnReload, false},
        {form->WbVideo, true},         {form->WbBetPage, true},     {form->wbTmp, true},
        {form->wbBobao, true},         {form->Panel1, true},        {form->btnRedirecBet, true},
    };
    // isHidden() tells whether the control itself was hidden. isVisible() would be false for every
    // one of them as long as the window is not shown.
    for (const auto &[control, shown] : controls)
        EXPECT_EQ(!control->isHidden(), shown) << control->objectName().toStdString();
    EXPECT_EQ(form->PgeMain->activePage(), form->TabSheet1);
    // PgeMainChange() goes by this tag: 0 means the live tab, another value the betting tab.
    EXPECT_EQ(form->TabSheet1->property("Tag").toInt(), 0);
    EXPECT_EQ(form->TabSheet2->property("Tag").toInt(), 1);
}

TEST_F(StartupTest, NothingIsNavigatedWhileTheWindowIsCreated)
{
    EXPECT_TRUE(OperationLog::matching(QString()).filter(QStringLiteral(".Navigate")).isEmpty());
    for (TWebBrowser *browser : {form->WbVideo, form->WbBetPage, form->wbBobao, form->wbTmp})
        EXPECT_TRUE(engine(browser)->location.isEmpty());
}

TEST_F(StartupTest, BothTimersRunFromCreation)
{
    // The timers do not wait for the showing. One ticks once a minute, the other five times a
    // second.
    EXPECT_TRUE(form->tmrBobao->isActive());
    EXPECT_EQ(form->tmrBobao->interval(), 60000);
    EXPECT_TRUE(form->tmrBetPage->isActive());
    EXPECT_EQ(form->tmrBetPage->interval(), 200);
}

TEST_F(StartupTest, WindowHasItsCaptionSizeAndPlace)
{
    const QString ideographicSpace(QChar(0x3000));
    const QString caption = QStringLiteral("Tessaro彩票网幸运赛车视频直播器V2.4") + QStringLiteral("  ")
        + site::SiteHost() + ideographicSpace.repeated(11) + QStringLiteral("客服电话：");
    // The caption is checked in pieces: its start up to the phone label, then the label before the
    // first of the other numbers, then two nine-digit numbers at the very end. The phone number
    // itself is not compared.
    EXPECT_TRUE(form->windowTitle().startsWith(caption)) << form->windowTitle().toStdString();
    EXPECT_TRUE(form->windowTitle().contains(QStringLiteral("   发号专家QQ：")));
    EXPECT_TRUE(form->windowTitle().contains(QRegularExpression(QStringLiteral("发号专家QQ：\\d{9} QQ群：\\d{9}$"))));

    EXPECT_EQ(form->size(), QSize(1016, 693));
    // Equal minimum and maximum sizes keep the user from resizing the window.
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_EQ(form->pos(), QPoint(480, 231));
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(form->windowFlags() & Qt::WindowMinimizeButtonHint);
}

TEST_F(StartupTest, ControlsCarryTheirTexts)
{
    const QString host = site::SiteHost();
    const QString ideographicSpace(QChar(0x3000));
    // lbl5 is compared with lbl2, whose wording an earlier row fixes, so the two must carry the
    // same hint.
    const std::pair<QString, QString> texts[] = {
        {form->PgeMain->tabText(0), QStringLiteral("幸运赛车直播")},
        {form->PgeMain->tabText(1), QStringLiteral("幸运赛车投注")},
        {form->lbl1->text(), QStringLiteral("正在载入幸运赛车赛事直播...")},
        {form->lbl2->text(), QStringLiteral("友情提示：如果长时间没有反应，请点击“重新加载”按钮。")},
        {form->btnLoadVideo->text(), QStringLiteral("重新加载")},
        {form->lbl4->text(), QStringLiteral("友情提示：\n如果您已经登录，请点击“观看直播”；\n如果你不是Tessaro会员，请注册！\n") + host},
        {form->btn1->text(), QStringLiteral("观看直播")},
        {form->lbl7->text(), QStringLiteral("买幸运赛车当然是Tessaro彩票网（") + host + QStringLiteral("），看好了就可以   ")
                                 + ideographicSpace.repeated(14) + QStringLiteral("友情提示：信号中断？请刷新！")},
        {form->btn3->text(), QStringLiteral("刷新")},
        {form->btnRedirecBet->text(), QStringLiteral("直接投注")},
        {form->lbl3->text(), QStringLiteral("正在加载页面，请稍后...")},
        {form->lbl5->text(), form->lbl2->text()},
        {form->btnRefresh->text(), QStringLiteral("重新加载")},
        {form->btnReload->text(), QStringLiteral("返回幸运赛车投注页面")},
    };
    for (const auto &[actual, expected] : texts)
        EXPECT_EQ(actual, expected);
}

TEST_F(StartupTest, ControlsCarryTheirFontsAndColours)
{
    const QColor blue(0, 0, 255);
    struct Look
    {
        QWidget *control;
        int pixelHeight;
        QColor text;
    };
    const Look looks[] = {
        {form->lbl1, 21, blue},        {form->lbl3, 21, blue},  {form->lbl4, 15, blue},
        {form->lbl7, 15, blue},        {form->btnReload, 15, blue}, {form->lbl2, 15, Qt::black},
        {form->btnLoadVideo, 15, Qt::black},
    };
    for (const Look &look : looks) {
        SCOPED_TRACE(look.control->objectName().toStdString());
        // Fonts and colours from a style sheet arrive when a widget is polished, which otherwise
        // waits until it is shown, and this window is not shown here.
        look.control->ensurePolished();
        // pixelSize() is -1 for a font set in points, so the height has to be set in pixels to
        // pass.
        EXPECT_EQ(look.control->font().pixelSize(), look.pixelHeight);
        EXPECT_EQ(look.control->palette().color(look.control->foregroundRole()), look.text);
    }
    const std::pair<QWidget *, QColor> backgrounds[] = {
        {form->pnlLoading, Qt::black}, {form->pnl1, Qt::white}, {form->pnlLoadXysc, Qt::white},
        {form->pnlLoginNotice, QColor(192, 220, 192)}, {form->pnlBreakReload, QColor(192, 220, 192)},
    };
    for (const auto &[panel, colour] : backgrounds) {
        panel->ensurePolished();
        EXPECT_EQ(panel->palette().color(panel->backgroundRole()), colour) << panel->objectName().toStdString();
    }
}

TEST_F(StartupTest, ProgramIconIsA32PixelPictureWithTransparency)
{
    const QImage icon(QStringLiteral(":/icons/xysc-viewer.png"));
    // An image that fails to load is 0 by 0, so this also catches an icon missing from the
    // resources.
    EXPECT_EQ(icon.size(), QSize(32, 32));
    EXPECT_TRUE(icon.hasAlphaChannel());
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0) << "the corners are transparent";
}

TEST_F(StartupTest, LoadingBoxesAreTwinsButForTheirButton)
{
    // Both boxes have the same rectangle; their buttons differ only in x, 368 against 360.
    EXPECT_EQ(form->pnl1->geometry(), QRect(224, 184, 481, 153));
    EXPECT_EQ(form->pnlLoadXysc->geometry(), QRect(224, 184, 481, 153));
    EXPECT_EQ(form->btnLoadVideo->geometry(), QRect(368, 104, 97, 33));
    EXPECT_EQ(form->btnRefresh->geometry(), QRect(360, 104, 97, 33));
    EXPECT_EQ(form->pnlLoginNotice->geometry(), QRect(0, 0, 313, 121));
    EXPECT_EQ(form->pnlBreakReload->geometry(), QRect(0, 0, 1009, 33));
    EXPECT_EQ(form->btnReload->geometry(), QRect(8, 32, 169, 49));
}

TEST_F(StartupTest, LaterControlsLieAboveEarlierOnesOnTheLiveTab)
{
    const QObjectList children = form->TabSheet1->children();
    // Qt draws sibling widgets in the order of children(), later ones over earlier ones, so a
    // smaller index means lying further down.
    const auto stackIndex = [&](QWidget *w) { return children.indexOf(w); };
    EXPECT_LT(stackIndex(form->WbVideo), stackIndex(form->pnlLoading));
    EXPECT_LT(stackIndex(form->pnlLoading), stackIndex(form->pnlLoginNotice));
    EXPECT_LT(stackIndex(form->pnlLoginNotice), stackIndex(form->pnlBreakReload));
    const QObjectList betChildren = form->TabSheet2->children();
    EXPECT_LT(betChildren.indexOf(form->WbBetPage), betChildren.indexOf(form->pnlLoadXysc));
    EXPECT_LT(betChildren.indexOf(form->pnlLoadXysc), betChildren.indexOf(form->btnReload));
}

TEST_F(StartupTest, ShowingStartsTheLoginCheckThenTheBroadcastBar)
{
    // Set beforehand, so that the false below proves that the showing took an earlier
    // authorisation back.
    VideoAuthorized = true;
    form->show();
    QApplication::processEvents();

    EXPECT_FALSE(VideoAuthorized);
    const qint64 seconds = site::LocalUnixSeconds(clock);
    // Both addresses carry the same second because the test's clock stands still. Comparing the
    // whole list also fixes the order and rules out any further navigation, such as one by the
    // betting browser.
    EXPECT_EQ(OperationLog::matching(QString()).filter(QStringLiteral(".Navigate ")),
              QStringList({QStringLiteral("WbVideo.Navigate ") + site::LoginCheckAddress(seconds),
                           QStringLiteral("wbBobao.Navigate ") + site::BroadcastAddress(seconds)}));
}

TEST_F(StartupTest, RestoringFromTheTaskBarIsNotANewShowing)
{
    showForm();
    form->showMinimized();
    QApplication::processEvents();
    form->showNormal();
    QApplication::processEvents();
    // Relies on showForm() leaving no navigation of the first showing in the log; a second login
    // check would turn up here.
    EXPECT_TRUE(navigationsOf(form->WbVideo).isEmpty());
}

struct WidthCase
{
    int screenWidth;
    // 0: the window keeps its laid-out size.
    int expectedOuterWidth;
};

// FormFixture is already a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class WidthRuleTest : public FormFixture, public ::testing::WithParamInterface<WidthCase>
{
};

TEST_P(WidthRuleTest, NarrowScreensGiveTheWindowTheirWidth)
{
    // Has to be set before show(), because the width rule is applied at the showing.
    screenWidth = GetParam().screenWidth;
    form->show();
    QApplication::processEvents();
    // A narrowed window is measured with its frame, the laid-out one without it.
    if (GetParam().expectedOuterWidth == 0)
        EXPECT_EQ(form->width(), 1016);
    else
        EXPECT_EQ(form->frameGeometry().width(), GetParam().expectedOuterWidth);
    EXPECT_EQ(form->height(), 693);
    EXPECT_EQ(form->pos(), QPoint(480, 231));
    // The tabs and their browsers follow the window's width.
    EXPECT_EQ(form->PgeMain->width(), form->width());
    EXPECT_LT(form->WbVideo->width(), form->width());
    // The browser is a little narrower than the window: 1008 against 1016 at the laid-out size.
    EXPECT_GT(form->WbVideo->width(), form->width() - 20);
}

// The limit lies between 1039 and 1040: a screen 1040 wide leaves the laid-out size alone, one of
// 1039 already sets the width.
INSTANTIATE_TEST_SUITE_P(Screens, WidthRuleTest,
                         ::testing::Values(WidthCase{1920, 0}, WidthCase{1040, 0}, WidthCase{1039, 1039},
                                           WidthCase{800, 800}));

TEST_F(StartupTest, BroadcastBarReloadsAtEveryTick)
{
    showForm();
    // Five milliseconds instead of the laid-out minute; a running timer takes up a new interval at
    // once.
    form->tmrBobao->setInterval(5);
    ASSERT_TRUE(waitUntil([&] { return navigationsOf(form->wbBobao).size() >= 2; }, 5000));
    for (const QString &url : navigationsOf(form->wbBobao))
        EXPECT_EQ(url, site::BroadcastAddress(site::LocalUnixSeconds(clock)));
}

} // namespace
