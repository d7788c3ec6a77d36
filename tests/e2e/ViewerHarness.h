#pragma once

#include "tests/support/QStringPrinter.h"
#include "FormMain/TfrmMain.h"
#include "platform/MessageBoxes.h"
#include "platform/Seams.h"
#include "tests/support/SiteAddresses.h"
#include "tools/standin-site/StandinSite.h"

#include <QString>
#include <QUrl>
#include <QWebEnginePage>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

// The stand-in site, started once for the test program before the engine starts, and the engine
// pointed at it as its proxy. Nothing reaches any other host.
class ViewerHarness
{
public:
    // Must run before the application object is created.
    static void startSiteAndPointEngineAtIt();
    static standin::StandinSite &site();
    // Message boxes are answered by the tests, never left waiting for a user.
    static void answerMessageBoxes(platform::Seams &seams);
    static std::vector<platform::MessageBoxRequest> &messageBoxes();
    static QMessageBox::StandardButton &messageBoxAnswer();
    // Addresses the viewer asked the system's browser to open; none is ever really opened.
    static void recordSystemBrowser(platform::Seams &seams);
    static std::vector<QUrl> &openedInSystemBrowser();
};

// A real main window on the real engine, shown as the application shows it.
class EndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    void showForm();
    void clickTab(int index);
    // Reads the body's HTML of the browser's top-level document.
    QString bodyHtml(TWebBrowser *browser);
    // Runs a script in the browser's page and waits for its result.
    QVariant runScript(TWebBrowser *browser, const QString &script, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Fills in the demo account's password on the login page the browser shows, and sends it.
    void submitLoginForm(TWebBrowser *browser);
    // Signs in to the stand-in website with the demo account, in the given browser.
    void signIn(TWebBrowser *browser);
    // Waits until the browser has completed a page whose address starts with the prefix.
    bool waitForPage(TWebBrowser *browser, const QString &urlPrefix, int timeoutMilliseconds = 15000);
    // How many requests the stand-in site has had for addresses that start with the prefix.
    static int requestsStartingWith(const QString &urlPrefix);
    // The engine's page under a browser.
    static QWebEnginePage *pageOf(TWebBrowser *browser);
    bool bettingBoxShown() const { return !form->pnlLoadXysc->isHidden(); }

    // The test's replacements of the program's seams, restored when the test ends.
    platform::Seams &seams() { return m_seamScope->seams(); }

    std::unique_ptr<TfrmMain> form;

private:
    std::unique_ptr<platform::SeamScope> m_seamScope;
};
