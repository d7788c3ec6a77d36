#pragma once

#include "FormMain/TfrmMain.h"
#include "tools/standin-site/StandinSite.h"

#include <QString>

#include <gtest/gtest.h>

#include <memory>

// The stand-in site, started once for the test program before the engine starts, and the engine
// pointed at it as its proxy. Nothing reaches any other host.
class ViewerHarness
{
public:
    // Must run before the application object is created.
    static void startSiteAndPointEngineAtIt();
    static standin::StandinSite &site();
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
    bool siteReceived(const QString &urlPrefix);

    std::unique_ptr<TfrmMain> form;
};
