/*
 * Tests that the page control signals a change of tab made by mouse or keyboard but not one made
 * by code, and that a top-level window signals each showing but not its return from being
 * minimised. A QSignalSpy keeps a running count, so the expectations within a test build on one
 * another and the order of its steps matters.
 */
#include "platform/PageControl.h"
#include "platform/TopLevelWindow.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct Pages
{
    Pages()
    {
        control.addTab(new QLabel(QStringLiteral("a")), QStringLiteral("a"));
        control.addTab(new QLabel(QStringLiteral("b")), QStringLiteral("b"));
        control.addTab(new QLabel(QStringLiteral("c")), QStringLiteral("c"));
        control.show();
        // The tests click at positions taken from tabRect(), so the bar has to be shown and laid
        // out first.
        QApplication::processEvents();
    }
    platform::PageControl control;
};

TEST(PageControl, MouseAndKeyboardChangesAreTheUsers)
{
    Pages pages;
    QSignalSpy changes(&pages.control, &platform::PageControl::changedByUser);
    QTabBar *bar = pages.control.tabBar();

    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
    EXPECT_EQ(changes.count(), 1);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
    EXPECT_EQ(changes.count(), 1) << "choosing the tab that is already active is no change";
    // Left goes from tab 2 to tab 1; Ctrl+Tab, sent to the control itself, then goes on to tab 2.
    QTest::keyClick(bar, Qt::Key_Left);
    EXPECT_EQ(changes.count(), 2);
    QTest::keyClick(&pages.control, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(changes.count(), 3);
}

TEST(PageControl, ProgramChangesRaiseNothing)
{
    Pages pages;
    QSignalSpy changes(&pages.control, &platform::PageControl::changedByUser);
    pages.control.setActivePageIndex(2);
    pages.control.setCurrentIndex(1);
    // Tab 1 is the current one here, so removing it makes another page current as well.
    pages.control.removeTab(1);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(platform::PageControl::pageTag(nullptr), 0);
}

TEST(TopLevelWindow, AnnouncesEachShowingButNotARestore)
{
    platform::TopLevelWindow window;
    QSignalSpy showings(&window, &platform::TopLevelWindow::showing);
    window.show();
    EXPECT_EQ(showings.count(), 1);
    window.showMinimized();
    window.showNormal();
    QApplication::processEvents();
    EXPECT_EQ(showings.count(), 1);
    window.hide();
    window.show();
    EXPECT_EQ(showings.count(), 2);
}

} // namespace
