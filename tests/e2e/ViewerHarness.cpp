#include "tests/e2e/ViewerHarness.h"

#include "tests/support/Waiting.h"

#include <QApplication>
#include <QTabBar>
#include <QTest>

void ViewerHarness::startSiteAndPointEngineAtIt()
{
    const int port = site().start();
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            QByteArray("--proxy-server=http://127.0.0.1:") + QByteArray::number(port)
                + " --disable-background-networking --disable-component-update");
}

standin::StandinSite &ViewerHarness::site()
{
    static standin::StandinSite instance;
    return instance;
}

void EndToEndTest::SetUp()
{
    VideoAuthorized = false;
    NewWindowFromBet = 0;
    ViewerHarness::site().log().clear();
    form = std::make_unique<TfrmMain>();
    frmMain = form.get();
}

void EndToEndTest::TearDown()
{
    frmMain = nullptr;
    form.reset();
    QApplication::processEvents();
}

void EndToEndTest::showForm()
{
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
}

void EndToEndTest::clickTab(int index)
{
    QTabBar *bar = form->PgeMain->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

QString EndToEndTest::bodyHtml(TWebBrowser *browser)
{
    return browser->OleObject().member(QStringLiteral("Document")).member(QStringLiteral("Body")).get(QStringLiteral("innerHTML"));
}

bool EndToEndTest::siteReceived(const QString &urlPrefix)
{
    return ViewerHarness::site().log().countStartingWith(urlPrefix.toStdString()) > 0;
}
