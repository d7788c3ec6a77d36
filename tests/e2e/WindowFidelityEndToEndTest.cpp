/*
 * Checks focus, keys and the mouse wheel on the active main window. Key presses and tab clicks
 * enter at the window handle, so Qt itself picks the receiving widget, while the wheel test sends
 * its events to the tab row directly. The fixture's press and clickTab process pending events
 * before they return, and focusedControl then translates the focus widget into the name of a
 * control of the layout. Tests that depend on loaded pages wait for them before they send keys.
 */
#include "tests/e2e/ViewerHarness.h"
#include "tests/support/Waiting.h"

#include "site/SiteEndpoints.h"

#include <QAbstractButton>
#include <QApplication>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QWheelEvent>

namespace {

// Keyboard and mouse on the real window, as the window system delivers them: to the window, which
// passes them on to the focus widget or the widget under the mouse.
class WindowFidelityEndToEnd : public EndToEndTest
{
protected:
    void showActiveForm()
    {
        showForm();
        form->activateWindow();
        // An inactive window has no focus widget, and focusedControl would answer "(none)".
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        // The window handle exists only after the window has been shown, so showActiveForm has to
        // come first.
        QTest::keyClick(form->windowHandle(), key, modifiers);
        QApplication::processEvents();
    }
    // Hides the base fixture's version, which clicks on the tab bar widget itself. Here the
    // position is mapped to the form's coordinates, because the click goes to the window.
    void clickTab(int index)
    {
        QTabBar *bar = form->PgeMain->tabBar();
        QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, bar->mapTo(form.get(), bar->tabRect(index).center()));
        QApplication::processEvents();
    }
    // The control of the layout that holds the focus widget: the browser whose page has it, for one.
    QString focusedControl() const
    {
        static const QStringList controls{QStringLiteral("PgeMain"), QStringLiteral("WbVideo"), QStringLiteral("btnLoadVideo"),
                                          QStringLiteral("btn1"), QStringLiteral("wbTmp"), QStringLiteral("btn3"),
                                          QStringLiteral("btnRedirecBet"), QStringLiteral("WbBetPage"),
                                          QStringLiteral("btnRefresh"), QStringLiteral("btnReload"), QStringLiteral("wbBobao")};
        // Climbs from the focus widget to the nearest listed ancestor. With the focus on the tab
        // bar, for example, the search goes up to PgeMain; a listed control nested in another one
        // is found first and reported itself.
        for (QWidget *widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
            if (controls.contains(widget->objectName()))
                return widget->objectName();
        }
        return QStringLiteral("(none)");
    }
};

TEST_F(WindowFidelityEndToEnd, TabRowHasTheFocusAtStartAndTakesItBackOnAClick)
{
    showActiveForm();
    EXPECT_EQ(focusedControl(), QStringLiteral("PgeMain"));
    // Moves the focus away first, so that the click has something to take back.
    press(Qt::Key_Tab);
    EXPECT_NE(focusedControl(), QStringLiteral("PgeMain"));
    clickTab(0);
    EXPECT_EQ(QApplication::focusWidget(), form->PgeMain->tabBar());
}

TEST_F(WindowFidelityEndToEnd, ArrowsOnTheTabRowChangeTabsAsAClickDoes)
{
    showActiveForm();
    ASSERT_TRUE(waitForPage(form->WbVideo, site::LoginCheckUrl()));
    clickTab(0);
    press(Qt::Key_Right);
    EXPECT_EQ(form->PgeMain->activePage(), form->TabSheet2);
    ASSERT_TRUE(waitForPage(form->WbBetPage, site::BetHomeUrl())) << "the first visit loads the betting home";

    // The log already holds earlier checks, so only a rise above this count shows that the key
    // caused a new one.
    const int checksBefore = requestsStartingWith(site::LoginCheckUrl());
    press(Qt::Key_Left);
    EXPECT_EQ(form->PgeMain->activePage(), form->TabSheet1);
    EXPECT_TRUE(waitUntil([&] { return requestsStartingWith(site::LoginCheckUrl()) > checksBefore; }))
        << "back on the live tab before a pass, a new check";
}

TEST_F(WindowFidelityEndToEnd, WheelOverTheTabRowChangesNothing)
{
    showActiveForm();
    QTabBar *bar = form->PgeMain->tabBar();
    // The order matters: a tab row that followed the wheel would go to the second tab, back to the
    // first and to the second again, so the change would still be visible at the end.
    for (const int delta : {-120, 120, -120}) {
        const QPointF at = bar->tabRect(0).center();
        QWheelEvent wheel(at, bar->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(bar, &wheel);
    }
    QApplication::processEvents();
    EXPECT_EQ(form->PgeMain->activePage(), form->TabSheet1);
    // The active page shows only the final state. The empty address also rules out a visit to the
    // betting tab that was undone in between.
    EXPECT_TRUE(form->WbBetPage->LocationURL().isEmpty()) << "the betting tab's change ran";
}

TEST_F(WindowFidelityEndToEnd, EnterPressesTheFocusedButtonAsSpaceDoes)
{
    showActiveForm();
    // A button inside a hidden panel cannot take the focus, so the panels are shown by hand.
    form->pnlLoading->setVisible(true);
    form->pnlBreakReload->setVisible(true);
    // Each button once by Enter and once by Space; the buttons on the betting tab while it shows.
    QAbstractButton *const buttons[] = {form->btn1, form->btnLoadVideo, form->btn3, form->btnRedirecBet,
                                        form->btnRefresh, form->btnReload};
    for (QAbstractButton *button : buttons) {
        SCOPED_TRACE(button->objectName().toStdString());
        // The last two buttons are on the betting tab. The switch made here stays in force for
        // btnReload, which follows.
        if (button == form->btnRefresh) {
            form->PgeMain->setActivePageIndex(1);
            form->btnReload->setVisible(true);
        }
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
            // A new spy for each key, so the expected count of 1 belongs to this press alone.
            QSignalSpy clicks(button, &QAbstractButton::clicked);
            button->setFocus(Qt::TabFocusReason);
            ASSERT_EQ(QApplication::focusWidget(), button);
            // Key_Enter is the key on the number pad and comes with the keypad modifier;
            // Key_Return is the one on the main keyboard.
            press(key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            EXPECT_EQ(clicks.count(), 1) << "key " << key;
            // Goes back to the first tab after each press of this button, so that it is visible
            // and can take the focus for the next key.
            if (button == form->btnRedirecBet)
                form->PgeMain->setActivePageIndex(0);
        }
    }
}

TEST_F(WindowFidelityEndToEnd, TabAndShiftTabFollowTheLayoutBrowsersIncluded)
{
    showActiveForm();
    ASSERT_TRUE(waitForPage(form->WbVideo, site::LoginCheckUrl()));
    ASSERT_TRUE(waitUntil([&] { return form->wbBobao->ReadyState() == 4; }));
    clickTab(0);

    // Pages take Tab for their own links too, so a browser may hold the focus for a few presses.
    auto walk = [&](Qt::KeyboardModifiers modifiers) {
        QStringList order{focusedControl()};
        // The list starts with the current control and ends after five changes, which here is one
        // full round back to PgeMain. The limit of 20 presses ends the walk if the focus gets
        // stuck.
        for (int i = 0; i < 20 && order.size() < 6; ++i) {
            press(Qt::Key_Tab, modifiers);
            // A page handles keys in its own process, so the focus can leave a browser some time
            // after the press.
            runEventsFor(50);
            // Several presses inside one control give a single entry.
            if (focusedControl() != order.last())
                order.append(focusedControl());
        }
        return order;
    };
    const QStringList forwards = walk({});
    // The controls shown: the hidden browser, out of sight, is a tab stop as laid out.
    EXPECT_EQ(forwards, (QStringList{QStringLiteral("PgeMain"), QStringLiteral("WbVideo"), QStringLiteral("btn1"),
                                     QStringLiteral("wbTmp"), QStringLiteral("wbBobao"), QStringLiteral("PgeMain")}));
    // The forward walk ended on PgeMain, so this one starts there without another click and must
    // give the same round in reverse.
    const QStringList backwards = walk(Qt::ShiftModifier);
    EXPECT_EQ(backwards, (QStringList{QStringLiteral("PgeMain"), QStringLiteral("wbBobao"), QStringLiteral("wbTmp"),
                                      QStringLiteral("btn1"), QStringLiteral("WbVideo"), QStringLiteral("PgeMain")}));
}

} // namespace
