/*
 * Checks where a browser form lets navigation go: pop-ups, payment addresses, links of other
 * applications' schemes, and right clicks over a page. The tests raise engine events on the form's
 * browsers, check that nothing has happened yet where the handler must defer its work, then call
 * settle() and read the operation log, the recorded message boxes and the addresses handed to the
 * system browser. A pop-up takes two steps: the new-window request is answered with the hidden
 * browser, and that browser's own navigation event is then cancelled and its address passed on.
 * NewWindowFromBet carries the choice of browser between the two.
 */
#include "tests/support/OperationLog.h"
#include "tests/support/SiteAddresses.h"
#include "tests/unit/FormFixture.h"

#include "platform/ApplicationEvents.h"
#include "site/SiteEndpoints.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTimer>
#include <QWheelEvent>

#include <memory>

namespace {

class NavigationPolicyTest : public FormFixture
{
protected:
    // The timer is stopped once the base class has built the form and before the form is shown, so
    // none of its timeouts can run while a test settles and mix with the events the test raised.
    void SetUp() override
    {
        FormFixture::SetUp();
        form->tmrBetPage->stop();
        showForm();
    }
    // A page in the browser asks for a new window; returns what the handler answered with.
    QObject *requestNewWindow(TWebBrowser *from, bool *cancel = nullptr)
    {
        return engine(from)->raiseNewWindow2(cancel);
    }
    // True means the handler cancelled the load.
    bool navigateInHiddenBrowser(const QString &url) { return engine(form->wbTmp)->raiseBeforeNavigate2(url); }
    // Picks the log entries that start with one of the four browser names followed by ".Navigate
    // ". The hidden browser is in the pattern too, so an empty result also says that wbTmp was not
    // told to navigate.
    QStringList visibleNavigations() const
    {
        return OperationLog::matching(QString()).filter(QRegularExpression(QStringLiteral("^(WbVideo|WbBetPage|wbBobao|wbTmp)\\.Navigate ")));
    }
};

TEST_F(NavigationPolicyTest, NewWindowIsAnsweredWithTheHiddenBrowserAndGoesAhead)
{
    // Both starting values of Cancel are tried: with false alone, a handler that wrote false could
    // not be told from one that wrote nothing.
    for (TWebBrowser *from : {form->WbVideo, form->WbBetPage, form->wbBobao}) {
        // Cancel is left as it came in, either way: the handlers do not touch it.
        for (const bool cancelIn : {false, true}) {
            SCOPED_TRACE(from->objectName().toStdString() + (cancelIn ? ", cancel in" : ", no cancel in"));
            bool cancel = cancelIn;
            OperationLog::clear();
            EXPECT_EQ(requestNewWindow(from, &cancel), form->wbTmp->Application());
            EXPECT_EQ(cancel, cancelIn);
            EXPECT_TRUE(visibleNavigations().isEmpty());
        }
    }
}

// One row of the pop-up table. Browsers are named by pointers to members and looked up on the form
// when the row runs.
struct RoutingCase
{
    const char *name;
    // Raised in this order, so the last entry decides; empty means that no window was asked for
    // before the navigation.
    std::vector<TWebBrowser *TfrmMain::*> requestsFrom;
    QString url;
    TWebBrowser *TfrmMain::*expectedBrowser; // nullptr: nothing is navigated
};

// The bar's pop-ups go to WbVideo, not back to the bar. The row with betting first and the bar
// second proves that the bar's request overwrites the earlier choice instead of leaving it. Only
// http and https addresses go on, with the scheme in either case; the others are cancelled and end
// there.
TEST_F(NavigationPolicyTest, EachPopUpEndsInTheBrowserThatAskedOrNowhere)
{
    const QString history = tradeAddress("/xysc/history.aspx");
    const RoutingCase cases[] = {
        {"before any request", {}, history, &TfrmMain::WbVideo},
        {"from the betting browser", {&TfrmMain::WbBetPage}, history, &TfrmMain::WbBetPage},
        {"from the live browser", {&TfrmMain::WbVideo}, history, &TfrmMain::WbVideo},
        {"from the broadcast bar", {&TfrmMain::wbBobao}, history, &TfrmMain::WbVideo},
        {"betting, then the bar", {&TfrmMain::WbBetPage, &TfrmMain::wbBobao}, history, &TfrmMain::WbVideo},
        {"live, then betting", {&TfrmMain::WbVideo, &TfrmMain::WbBetPage}, history, &TfrmMain::WbBetPage},
        {"an https address", {&TfrmMain::WbBetPage}, QStringLiteral("https://") + site::TradeHost() + "/", &TfrmMain::WbBetPage},
        {"a scheme in capitals", {}, QStringLiteral("HTTP://") + site::TradeHost() + "/", &TfrmMain::WbVideo},
        {"a script address", {&TfrmMain::WbBetPage}, QStringLiteral("javascript:alert(document.cookie)"), nullptr},
        {"a local file", {}, QStringLiteral("file:///etc/passwd"), nullptr},
        {"a blank page", {}, QStringLiteral("about:blank"), nullptr},
        {"no address", {}, QString(), nullptr},
    };
    for (const RoutingCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The flag keeps its value from row to row. Without this reset, the row with the capital
        // scheme, which makes no request of its own, would inherit the betting browser from the
        // https row before it and miss WbVideo.
        NewWindowFromBet = 0;
        for (auto from : c.requestsFrom)
            requestNewWindow(form.get()->*from);
        // Cleared after the requests, so that the log holds only what the navigation itself
        // causes.
        OperationLog::clear();
        const TWebBrowser *shownBefore = qobject_cast<TWebBrowser *>(form->PgeMain->activePage()->findChild<TWebBrowser *>());

        EXPECT_TRUE(navigateInHiddenBrowser(c.url)) << "the hidden browser must never load the page itself";
        EXPECT_TRUE(visibleNavigations().isEmpty()) << "the address goes on from an event of its own";
        settle();

        // An entry is the browser's object name, ".Navigate " and the unchanged address. Comparing
        // whole lists also catches a second navigation or one in the wrong browser.
        const QStringList expected = c.expectedBrowser
            ? QStringList{(form.get()->*c.expectedBrowser)->objectName() + QStringLiteral(".Navigate ") + c.url}
            : QStringList{};
        EXPECT_EQ(visibleNavigations(), expected);
        EXPECT_EQ(form->PgeMain->activePage()->findChild<TWebBrowser *>(), shownBefore) << "the tab must not change";
    }
}

// Five pop-ups are raised with no settling in between, so their addresses wait together. All five
// must still arrive, which shows that a later one does not replace an earlier one.
TEST_F(NavigationPolicyTest, RepeatedRequestsAllFollowTheLatestSource)
{
    for (int i = 0; i < 5; ++i) {
        requestNewWindow(form->WbBetPage);
        navigateInHiddenBrowser(tradeAddress("/xysc/history.aspx?n=") + QString::number(i));
    }
    settle();
    EXPECT_EQ(navigationsOf(form->WbBetPage).size(), 5);
    EXPECT_TRUE(navigationsOf(form->WbVideo).isEmpty());
    EXPECT_EQ(NewWindowFromBet, 1);
}

struct PaymentCase
{
    const char *name;
    QString url;
    bool asked;
};

TEST_F(NavigationPolicyTest, PaymentAddressesRaiseTheQuestionInBothBrowsers)
{
    const QString payment = site::PaymentPageUrl();
    const QString userCentre = QStringLiteral("http://") + site::UserCenterHost();
    const PaymentCase cases[] = {
        {"the payment page", payment, true},
        {"the payment page with a query", payment + QStringLiteral("?amount=50"), true},
        {"a forwarded address after it", payment + QStringLiteral("?ReturnUrl=http://") + site::TradeHost() + "/", false},
        {"a forwarded address before it", tradeAddress("/go.aspx?to=http://") + site::UserCenterHost() + "/account/payonline.aspx", false},
        {"a capital letter in the path", userCentre + QStringLiteral("/Account/payonline.aspx"), false},
        {"another page", tradeAddress("/xysc/history.aspx"), false},
        {"no address", QString(), false},
    };
    for (TWebBrowser *browser : {form->WbVideo, form->WbBetPage}) {
        for (const PaymentCase &c : cases) {
            SCOPED_TRACE(browser->objectName().toStdString() + ": " + c.name);
            messageBoxes.clear();
            EXPECT_FALSE(engine(browser)->raiseBeforeNavigate2(c.url)) << "the navigation always goes ahead";
            // Looked at before settle(), because the question has to wait until the engine's event
            // has returned.
            EXPECT_TRUE(messageBoxes.empty()) << "no box opens inside the engine's callback";
            settle();
            EXPECT_EQ(messageBoxes.size(), c.asked ? 1u : 0u);
        }
    }
}

TEST_F(NavigationPolicyTest, PaymentQuestionIsAskedLikeThis)
{
    QObject frame;
    engine(form->WbVideo)->raiseBeforeNavigate2(site::PaymentPageUrl(), &frame);
    settle();
    ASSERT_EQ(messageBoxes.size(), 1u) << "a frame's navigation counts too";
    // A reference into the recorded boxes, so nothing that adds or clears boxes may run while it
    // is in use.
    const platform::MessageBoxRequest &question = messageBoxes[0];
    EXPECT_EQ(question.text, QStringLiteral("登录浏览器充值点击[是],软件内充值点击[否]"));
    EXPECT_EQ(question.caption, QStringLiteral("软件内充值失败请点[是]"));
    EXPECT_EQ(question.icon, QMessageBox::Question);
    EXPECT_EQ(question.buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(question.defaultButton, QMessageBox::Yes);
    EXPECT_TRUE(question.systemModal);
    EXPECT_EQ(question.owner, form.get());
}

// The address that raises the question carries a query with a token, and the address opened must
// be the bare payment page without it. The list of opened addresses is not cleared between the
// halves, so a size that stays at 1 after the No shows that nothing was added.
TEST_F(NavigationPolicyTest, YesOpensThePaymentPageInTheSystemBrowserNoOpensNothing)
{
    const QString raising = site::PaymentPageUrl() + QStringLiteral("?amount=50&token=abc");
    messageBoxAnswer = QMessageBox::Yes;
    EXPECT_FALSE(engine(form->WbBetPage)->raiseBeforeNavigate2(raising));
    settle();
    ASSERT_EQ(openedInSystemBrowser.size(), 1u);
    EXPECT_EQ(openedInSystemBrowser[0].toString(), site::PaymentPageUrl()) << "never the address that asked";

    messageBoxAnswer = QMessageBox::No;
    EXPECT_FALSE(engine(form->WbVideo)->raiseBeforeNavigate2(raising));
    settle();
    EXPECT_EQ(openedInSystemBrowser.size(), 1u);
}

TEST_F(NavigationPolicyTest, BettingBoxIsUpBeforeThePaymentQuestion)
{
    // Hidden first, so that finding it shown later can only be the work of the navigation.
    form->pnlLoadXysc->setVisible(false);
    bool boxShownWhenAsked = false;
    seams().messageBox = [&](const platform::MessageBoxRequest &) {
        // isHidden() tells whether the panel itself was hidden; isVisible() would also be false
        // while a parent, such as a tab page that is not current, is not shown.
        boxShownWhenAsked = !form->pnlLoadXysc->isHidden();
        return QMessageBox::No;
    };
    engine(form->WbBetPage)->raiseBeforeNavigate2(site::PaymentPageUrl());
    settle();
    EXPECT_TRUE(boxShownWhenAsked);
}

// Six navigations across two browsers lead to one box, so the waiting question is shared by the
// browsers and not kept for each. The navigations themselves all go ahead, asked or not.
TEST_F(NavigationPolicyTest, OneQuestionAtATimeWhateverThePageAsks)
{
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(engine(form->WbBetPage)->raiseBeforeNavigate2(site::PaymentPageUrl())) << "never cancelled";
    EXPECT_FALSE(engine(form->WbVideo)->raiseBeforeNavigate2(site::PaymentPageUrl()));
    settle();
    EXPECT_EQ(messageBoxes.size(), 1u);

    // Once it has been answered, the next one asks again.
    engine(form->WbVideo)->raiseBeforeNavigate2(site::PaymentPageUrl());
    settle();
    EXPECT_EQ(messageBoxes.size(), 2u);
}

// One clicked link with the answer given to it. An address is handed on only in rows where the
// question is asked and answered with Yes.
struct OtherApplicationLinkCase
{
    const char *name;
    QString url;
    QMessageBox::StandardButton answer;
    bool asked;
    bool handedOn;
    // The address as the question shows it, when it is not the address itself.
    QString shown = QString();
};

// Each row becomes a test of its own with a freshly set up form, and goes through the three
// browsers in turn.
class OtherApplicationLinkTest : public NavigationPolicyTest, public ::testing::WithParamInterface<OtherApplicationLinkCase>
{
};

// A clicked link of another application's scheme is handed to the desktop only after a Yes; an address
// the program opens itself, or one that would run script or open a local file, is never offered.
TEST_P(OtherApplicationLinkTest, IsHandedOnOnlyAfterAYes)
{
    const OtherApplicationLinkCase &row = GetParam();
    messageBoxAnswer = row.answer;
    for (TWebBrowser *browser : {form->WbVideo, form->WbBetPage, form->wbBobao}) {
        SCOPED_TRACE(browser->objectName().toStdString());
        messageBoxes.clear();
        openedInSystemBrowser.clear();
        engine(browser)->raiseOtherApplicationLinkClicked(row.url);
        settle();
        // An ASSERT, since the checks below read the first box and must not run when there is
        // none.
        ASSERT_EQ(messageBoxes.size(), row.asked ? 1u : 0u);
        if (row.asked) {
            const platform::MessageBoxRequest &question = messageBoxes[0];
            const QString shown = row.shown.isEmpty() ? row.url : row.shown;
            EXPECT_TRUE(question.text.contains(QUrl(row.url).scheme()) && question.text.contains(shown)) << question.text.toStdString();
            // The question's own text has exactly three line breaks. A page that got a break of
            // its own into the address could add a line that looks like part of the program's
            // question.
            EXPECT_EQ(question.text.count(QLatin1Char('\n')), 3) << "the page added lines: " << question.text.toStdString();
            EXPECT_EQ(question.icon, QMessageBox::Question);
            EXPECT_EQ(question.buttons, QMessageBox::Yes | QMessageBox::No);
            EXPECT_TRUE(question.deliberateAnswer) << "a key the user meant for the page could answer it";
        }
        // The address handed on is the full one, even when the question showed it escaped or cut.
        EXPECT_EQ(openedInSystemBrowser, row.handedOn ? std::vector<QUrl>{QUrl(row.url)} : std::vector<QUrl>{});
        EXPECT_TRUE(visibleNavigations().isEmpty());
    }
}

const OtherApplicationLinkCase otherApplicationLinks[] = {
    {"MailYes", QStringLiteral("mailto:service@tessaro.example?subject=help"), QMessageBox::Yes, true, true},
    {"ChatProgramNo", QStringLiteral("tencent://message/?uin=10001"), QMessageBox::No, true, false},
    {"WebAddress", QStringLiteral("http://www.tessaro.example/"), QMessageBox::Yes, false, false},
    {"Script", QStringLiteral("javascript:alert(1)"), QMessageBox::Yes, false, false},
    {"LocalFile", QStringLiteral("file:///etc/passwd"), QMessageBox::Yes, false, false},
    {"ProgramScheme", QStringLiteral("xysc-flash://player/player.html"), QMessageBox::Yes, false, false},
    {"NotAnAddress", QStringLiteral("no scheme at all"), QMessageBox::Yes, false, false},
    // Lines and right-to-left text of the page's choosing are shown as escapes, on the address's line.
    {"LineSeparatorsAndBidiMarks",
     QStringLiteral("xyscfoo:x\u2028\u2028登录浏览器充值点击[是]\u202Eevil\u0007"), QMessageBox::Yes, true, true,
     QStringLiteral("xyscfoo:x\\u2028\\u2028登录浏览器充值点击[是]\\u202Eevil%07")},
    {"LongAddressIsCut", QStringLiteral("xyscfoo:") + QString(300, QLatin1Char('a')), QMessageBox::No, true, false,
     QStringLiteral("xyscfoo:") + QString(191, QLatin1Char('a')) + QStringLiteral("…\n")},
};

// The row names become part of the test names, so they must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Links, OtherApplicationLinkTest, ::testing::ValuesIn(otherApplicationLinks),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(NavigationPolicyTest, OneOtherApplicationQuestionAtATime)
{
    for (int i = 0; i < 4; ++i)
        engine(form->WbBetPage)->raiseOtherApplicationLinkClicked(QStringLiteral("mailto:a@tessaro.example"));
    settle();
    EXPECT_EQ(messageBoxes.size(), 1u);
    engine(form->WbBetPage)->raiseOtherApplicationLinkClicked(QStringLiteral("mailto:a@tessaro.example"));
    settle();
    EXPECT_EQ(messageBoxes.size(), 2u) << "once answered, the next click asks again";
}

// The address is seen by two browsers, first the hidden one and then the betting one, yet only one
// question may come of it.
TEST_F(NavigationPolicyTest, PopUpToThePaymentPageAsksOnceInTheBrowserItIsSentTo)
{
    // Makes the fake engine raise its navigation event when it is told to navigate, as a real
    // browser does. Without this the passed-on address would never reach the payment check.
    engine(form->WbBetPage)->onNavigate = [&](const QString &url) { engine(form->WbBetPage)->raiseBeforeNavigate2(url); };
    requestNewWindow(form->WbBetPage);
    navigateInHiddenBrowser(site::PaymentPageUrl());
    settle();
    EXPECT_EQ(messageBoxes.size(), 1u);
}

// The right-click filter.

enum class Target { InsideLive, InsideBar, LiveControlItself, InsideBetting, Form };

// One input event and the window message it should be known by.
struct FilterCase
{
    const char *name;
    // Builds a new event for each use; the caller owns it and has to delete it.
    std::function<QEvent *()> makeEvent;
    platform::WindowMessage message;
};

QMouseEvent *mouse(QEvent::Type type, Qt::MouseButton button)
{
    return new QMouseEvent(type, QPointF(5, 5), QPointF(5, 5), button, button, Qt::NoModifier);
}

// The order matters: the tests below refer to rows by index, and the table of dropped messages
// runs parallel to this one. A new row belongs at the end, with a matching entry there.
const FilterCase filterCases[] = {
    {"right press", [] { return mouse(QEvent::MouseButtonPress, Qt::RightButton); }, platform::RightButtonDownMessage},
    {"right release", [] { return mouse(QEvent::MouseButtonRelease, Qt::RightButton); }, platform::RightButtonUpMessage},
    {"menu by mouse", [] { return new QContextMenuEvent(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5)); }, platform::ContextMenuMessage},
    {"right double click", [] { return mouse(QEvent::MouseButtonDblClick, Qt::RightButton); }, platform::RightButtonDoubleClickMessage},
    {"left press", [] { return mouse(QEvent::MouseButtonPress, Qt::LeftButton); }, platform::LeftButtonDownMessage},
    {"key press", [] { return new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier); }, platform::KeyDownMessage},
    {"menu key", [] { return new QKeyEvent(QEvent::KeyPress, Qt::Key_Menu, Qt::NoModifier); }, platform::KeyDownMessage},
    {"menu by keyboard", [] { return new QContextMenuEvent(QContextMenuEvent::Keyboard, QPoint(5, 5), QPoint(5, 5)); }, platform::NoMessage},
    {"wheel", [] {
         return new QWheelEvent(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                                Qt::NoScrollPhase, false);
     }, platform::MouseWheelMessage},
};

class RightClickFilterTest : public NavigationPolicyTest
{
protected:
    // InsideLive and InsideBetting are widgets within the page view, InsideBar is the view itself,
    // and LiveControlItself is the control around the view, which the filter does not count as
    // inside.
    QWidget *target(Target which) const
    {
        switch (which) {
        case Target::InsideLive: return form->WbVideo->view()->findChild<QWidget *>(QStringLiteral("fakePageContent"));
        case Target::InsideBar: return form->wbBobao->view();
        case Target::LiveControlItself: return form->WbVideo;
        case Target::InsideBetting: return form->WbBetPage->view()->findChild<QWidget *>(QStringLiteral("fakePageContent"));
        case Target::Form: return form.get();
        }
        return nullptr;
    }
};

// The menu key arrives as an ordinary key press, and a context menu opened by keyboard has no
// message at all, so the filter, which goes by messages, lets both through.
TEST_F(RightClickFilterTest, EventsAreKnownByTheirMessage)
{
    for (const FilterCase &c : filterCases) {
        std::unique_ptr<QEvent> event(c.makeEvent());
        EXPECT_EQ(platform::ApplicationEvents::messageFor(event.get()), c.message) << c.name;
    }
}

TEST_F(RightClickFilterTest, HandledIsWrittenOnlyForWhatLiesInsideTheLiveBrowserAndTheBar)
{
    // One entry for each row of filterCases: right press, right release and the menu by mouse are
    // dropped. The right double click is not.
    const bool dropped[] = {true, true, true, false, false, false, false, false, false};
    for (Target which : {Target::InsideLive, Target::InsideBar, Target::LiveControlItself, Target::InsideBetting, Target::Form}) {
        const bool inside = which == Target::InsideLive || which == Target::InsideBar;
        for (size_t i = 0; i < std::size(filterCases); ++i) {
            SCOPED_TRACE(std::string(filterCases[i].name) + " to target " + std::to_string(int(which)));
            platform::Message msg{target(which), filterCases[i].message};
            // Starts true, so that a flag left alone can be told from one written false.
            bool handled = true;
            // Called directly, without sending an event. A left press inside the live browser must
            // turn the flag to false, while the same press on the form must leave it true.
            form->ApplicationEvents1Message(msg, handled);
            EXPECT_EQ(handled, inside ? dropped[i] : true);
        }
    }
}

// Counts the events that reach a widget.
class ArrivalCounter : public QObject
{
public:
    int arrived = 0;

protected:
    bool eventFilter(QObject *, QEvent *) override
    {
        ++arrived;
        // False lets the event go on to the receiver, so counting changes nothing. Qt runs filters
        // installed on the application before those on a widget, so an event dropped there is not
        // counted.
        return false;
    }
};

// Goes through real event delivery, unlike the direct call above, to show that a dropped message
// also means an undelivered event.
TEST_F(RightClickFilterTest, DroppedEventsNeverReachTheirReceiver)
{
    const std::pair<Target, bool> targets[] = {{Target::InsideLive, false}, {Target::InsideBar, false},
                                               {Target::InsideBetting, true}, {Target::Form, true}};
    for (const auto &[which, reaches] : targets) {
        QWidget *receiver = target(which);
        ArrivalCounter counter;
        receiver->installEventFilter(&counter);
        for (const FilterCase &c : {filterCases[0], filterCases[1], filterCases[2]}) {
            std::unique_ptr<QEvent> event(c.makeEvent());
            QCoreApplication::sendEvent(receiver, event.get());
        }
        // The left press is sent everywhere as a control: it shows that the counter works even
        // where the right-button events vanish.
        std::unique_ptr<QEvent> left(filterCases[4].makeEvent());
        QCoreApplication::sendEvent(receiver, left.get());
        // Three right-button events and one left press make 4 where nothing is dropped; inside the
        // live browser and the bar only the left press is left, so 1.
        EXPECT_EQ(counter.arrived, reaches ? 4 : 1) << int(which);
        receiver->removeEventFilter(&counter);
    }
}

} // namespace
