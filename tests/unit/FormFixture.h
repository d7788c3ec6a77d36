#pragma once

#include "tests/support/QStringPrinter.h"
#include "FormMain/TfrmMain.h"
#include "platform/MessageBoxes.h"
#include "platform/Seams.h"
#include "tests/support/FakeBrowserEngine.h"

#include <QDateTime>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// A main window whose browsers are scripted engines, with the screen, the clock, the message boxes
// and the system browser replaced by test seams. The window is created but not shown.
class FormFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Shows the window as the application does at start, then forgets what that did.
    void showForm();
    // Runs events until every handler has finished and none waits its turn (pages answer from the
    // event loop, boxes open from events of their own).
    void settle();

    FakeBrowserEngine *engine(const TWebBrowser *browser) const { return FakeBrowserEngine::of(browser); }
    // The addresses a browser was sent to, in order.
    QStringList navigationsOf(const TWebBrowser *browser) const;

    // The test's replacements of the program's seams, restored when the test ends.
    platform::Seams &seams() { return m_seamScope->seams(); }

    std::unique_ptr<TfrmMain> form;
    int screenWidth = 1920;
    QDateTime clock = QDateTime(QDate(2026, 12, 15), QTime(20, 30, 0));
    std::vector<platform::MessageBoxRequest> messageBoxes;
    QMessageBox::StandardButton messageBoxAnswer = QMessageBox::No;
    std::vector<QUrl> openedInSystemBrowser;

private:
    std::unique_ptr<platform::SeamScope> m_seamScope;
};
