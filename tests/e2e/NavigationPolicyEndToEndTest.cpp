/*
 * Runs the form's browsers against the harness's site and checks where windows opened by a page
 * land, what a payment link asks and which mouse buttons a page receives. The tests act on a page
 * by running script in it or by sending mouse events to the form's window, then wait for the
 * page's address, a request or a counter to show the result. The counters live in the page's own
 * document, so they are set up after it has loaded and are gone once it navigates.
 */
#include "tests/e2e/ViewerHarness.h"
#include "tests/support/Waiting.h"

#include "site/SiteEndpoints.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QTimer>

namespace {

class NavigationPolicyEndToEnd : public EndToEndTest
{
protected:
    // Holds what must be true after every test here. The checks come before the base class's
    // teardown because they still need the form and its browsers.
    void TearDown() override
    {
        EXPECT_EQ(visibleTopLevelWindows(), 1) << "a page opened a window of its own";
        // A document without a body and one with an empty body both give an empty string, and that
        // compares equal to a null QString.
        EXPECT_EQ(runScript(form->wbTmp, QStringLiteral("document.body ? document.body.innerHTML : ''")).toString(),
                  QString())
            << "the hidden browser showed a page";
        EndToEndTest::TearDown();
    }

    // Menus and dialogs are top-level widgets too, so one left open counts beside the form and
    // makes the teardown's check for exactly one fail.
    static int visibleTopLevelWindows()
    {
        int visible = 0;
        for (QWidget *widget : QApplication::topLevelWidgets())
            visible += widget->isVisible();
        return visible;
    }
    // A failed assertion in here ends this helper alone; the calling test runs on after it.
    void loadBettingHomeBehindTheLiveTab()
    {
        showForm();
        form->WbBetPage->Navigate(site::BetHomeUrl());
        ASSERT_TRUE(waitForPage(form->WbBetPage, site::BetHomeUrl()));
    }
    // Clicks the element once the page's document holds it: a browser's address can be the next page's
    // a moment before the document is.
    void click(TWebBrowser *browser, const char *id) { act(browser, id, "click"); }
    // A form's submit() called from script sends it directly, without a submit event or the
    // browser's validation.
    void submit(TWebBrowser *browser, const char *id) { act(browser, id, "submit"); }
    // The !! turns the element into a plain boolean that the script's result can carry, and the
    // closing true does the same for the call itself. The id goes between quotes as it is, so it
    // must hold no single quote.
    void act(TWebBrowser *browser, const char *id, const char *method)
    {
        const QString element = QStringLiteral("document.getElementById('%1')").arg(QLatin1String(id));
        ASSERT_TRUE(waitUntil([&] { return runScript(browser, QStringLiteral("!!%1").arg(element)).toBool(); }))
            << "the page has no " << id;
        runScript(browser, QStringLiteral("%1.%2(); true;").arg(element, QLatin1String(method)));
    }
    // As the window system delivers it: to the window, which passes it on to the widget under the mouse.
    void clickThroughTheWindow(TWebBrowser *browser, Qt::MouseButton button)
    {
        // The events go to the window, so the browser's centre has to be given in the form's
        // coordinates. The browser's tab must be in front, or the press lands on whatever else is
        // at that point.
        const QPoint inWindow = browser->mapTo(form.get(), QPoint(browser->width() / 2, browser->height() / 2));
        QTest::mousePress(form->windowHandle(), button, {}, inWindow);
        QTest::mouseRelease(form->windowHandle(), button, {}, inWindow, 50);
    }
    void rightClickThroughTheWindow(TWebBrowser *browser) { clickThroughTheWindow(browser, Qt::RightButton); }
    int contextMenusSeenBy(TWebBrowser *browser)
    {
        return runScript(browser, QStringLiteral("Number(document.documentElement.dataset.contextmenus || 0)")).toInt();
    }
    // From now on the page counts the presses of each mouse button it receives.
    void countButtonPresses(TWebBrowser *browser)
    {
        // Listens in the capture phase, so a press counts even if a handler further down stops it.
        // Call it once for each document: a second listener would count every press twice.
        runScript(browser, QStringLiteral("document.addEventListener('mousedown', function (event) {"
                                          "  var d = document.documentElement.dataset, key = 'button' + event.button;"
                                          "  d[key] = String(Number(d[key] || 0) + 1); }, true); true;"));
    }
    int pressesSeenBy(TWebBrowser *browser, Qt::MouseButton button)
    {
        // The numbers are those of the DOM's event.button: the right button, 2, is read from
        // button2.
        const int index = button == Qt::LeftButton ? 0 : button == Qt::MiddleButton ? 1 : 2;
        return runScript(browser, QStringLiteral("Number(document.documentElement.dataset.button%1 || 0)").arg(index)).toInt();
    }
};

TEST_F(NavigationPolicyEndToEnd, BettingPagePopUpsLandInTheBettingBrowserWhileTheLiveTabShows)
{
    loadBettingHomeBehindTheLiveTab();
    const std::pair<const char *, QString> popUps[] = {
        {"popup-script", tradeAddress("/xysc/history.aspx?from=script")},
        {"popup-link", tradeAddress("/xysc/history.aspx?from=link")},
        {"popup-form", tradeAddress("/xysc/history.aspx?from=form")},
    };
    for (const auto &[id, landing] : popUps) {
        SCOPED_TRACE(id);
        if (QLatin1String(id) == QLatin1String("popup-form"))
            submit(form->WbBetPage, id);
        else
            click(form->WbBetPage, id);
        ASSERT_TRUE(waitForPage(form->WbBetPage, landing));
        EXPECT_EQ(form->PgeMain->activePage(), form->TabSheet1);
        EXPECT_FALSE(form->WbVideo->LocationURL().contains(QStringLiteral("history")));
        // The pop-up has replaced the page that holds the links, so the next one can be found only
        // after going back.
        form->WbBetPage->Navigate(site::BetHomeUrl());
        ASSERT_TRUE(waitForPage(form->WbBetPage, site::BetHomeUrl()));
    }
    // The form arrives as a plain request for its address, without the posted data.
    bool plainRequest = false;
    bool posted = false;
    // One GET with the form's address is enough, while a single POST to any address fails the
    // test.
    for (const auto &request : ViewerHarness::site().log().all()) {
        plainRequest |= request.method == "GET" && request.target == "/xysc/history.aspx?from=form";
        posted |= request.method == "POST";
    }
    EXPECT_TRUE(plainRequest);
    EXPECT_FALSE(posted);
}

TEST_F(NavigationPolicyEndToEnd, BroadcastBarAndLivePagePopUpsLandInTheLiveBrowser)
{
    showForm();
    ASSERT_TRUE(waitUntil([&] { return form->wbBobao->ReadyState() == 4; }));
    // Puts the betting tab in front, so that a pop-up landing in the live browser could be seen to
    // switch tabs.
    clickTab(1);
    ASSERT_TRUE(waitForPage(form->WbBetPage, site::BetHomeUrl()));
    click(form->wbBobao, "bar-link");
    ASSERT_TRUE(waitForPage(form->WbVideo, tradeAddress("/xysc/history.aspx?from=bar")));
    EXPECT_EQ(form->PgeMain->activePage(), form->TabSheet2) << "the tab shown does not change";
    EXPECT_EQ(form->WbBetPage->LocationURL(), site::BetHomeUrl());

    // The address is relative and resolves against the page the bar's link has just brought here,
    // which is why it lands on the same host.
    runScript(form->WbVideo, QStringLiteral("window.open('/xysc/history.aspx?from=live'); true;"));
    ASSERT_TRUE(waitForPage(form->WbVideo, tradeAddress("/xysc/history.aspx?from=live")));
}

TEST_F(NavigationPolicyEndToEnd, PaymentLinkAsksWithTheRealBoxAndYesOpensThePaymentPageOutside)
{
    loadBettingHomeBehindTheLiveTab();
    seams().messageBox = {};
    QString asked;
    QTimer answerer;
    // A modal box runs its own event loop, in which this timer still fires. Ticks with no box up
    // do nothing; the text is read before the click closes the box.
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        asked = box->windowTitle() + QLatin1Char('|') + box->text();
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Yes));
        box->button(QMessageBox::Yes)->click();
    });
    answerer.start(50);

    click(form->WbBetPage, "pay");
    ASSERT_TRUE(waitForPage(form->WbBetPage, site::PaymentPageUrl()));
    ASSERT_TRUE(waitUntil([&] { return !asked.isEmpty(); }));
    EXPECT_EQ(asked, QStringLiteral("软件内充值失败请点[是]|登录浏览器充值点击[是],软件内充值点击[否]"));
    // Asserted rather than expected, since the next line reads the first entry.
    ASSERT_EQ(ViewerHarness::openedInSystemBrowser().size(), 1u);
    EXPECT_EQ(ViewerHarness::openedInSystemBrowser()[0].toString(), site::PaymentPageUrl());
}

TEST_F(NavigationPolicyEndToEnd, PaymentAddressThatCarriesAnotherAddressAsksNothing)
{
    loadBettingHomeBehindTheLiveTab();
    click(form->WbBetPage, "pay-return");
    ASSERT_TRUE(waitForPage(form->WbBetPage, site::PaymentPageUrl()));
    EXPECT_TRUE(ViewerHarness::messageBoxes().empty());
}

TEST_F(NavigationPolicyEndToEnd, RightClickNeverReachesTheLivePageButReachesTheBettingPage)
{
    loadBettingHomeBehindTheLiveTab();
    ASSERT_TRUE(waitForPage(form->WbVideo, site::LoginCheckUrl()));
    countButtonPresses(form->WbVideo);

    // The page takes its input in order: once the left click after the right one has arrived, the
    // right one would have too.
    clickThroughTheWindow(form->WbVideo, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return pressesSeenBy(form->WbVideo, Qt::LeftButton) == 1; }))
        << "a left click through the window does not reach the live page";
    // The left click before this one has shown that clicks sent this way arrive, so a count of no
    // right presses means they were held back.
    rightClickThroughTheWindow(form->WbVideo);
    clickThroughTheWindow(form->WbVideo, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return pressesSeenBy(form->WbVideo, Qt::LeftButton) == 2; }))
        << "the left click after the right one did not reach the live page";
    EXPECT_EQ(pressesSeenBy(form->WbVideo, Qt::RightButton), 0);
    EXPECT_EQ(contextMenusSeenBy(form->WbVideo), 0);

    clickTab(1);
    ASSERT_TRUE(waitUntil([&] { return form->WbBetPage->isVisible(); }));
    runEventsFor(300);
    rightClickThroughTheWindow(form->WbBetPage);
    // The counterpart to the zeros above: a right click sent the same way does reach a page, so it
    // is the live browser that keeps it out.
    EXPECT_TRUE(waitUntil([&] { return contextMenusSeenBy(form->WbBetPage) > 0; }, 3000))
        << "the same click reaches the betting page";
    // Close whatever menu the betting page opened.
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
}

} // namespace
