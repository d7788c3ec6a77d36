// The live-video tab: the login check, the video page and its rewrite into the live player.

#include "FormMain/PlayerMarkup.h"
#include "FormMain/TfrmMain.h"

#include "browser/BrowserProfile.h"
#include "site/AddressText.h"
#include "site/SiteEndpoints.h"

namespace {
const QString PassText = QStringLiteral("result=true");
} // namespace

// Each read and write of the page is awaited; the handlers that wait their turn run after this one.
QCoro::Task<> TfrmMain::WbVideoDocumentComplete(TWebBrowser *, QObject *, const QString &URL)
{
    const QString address = URL;
    pnlBreakReload->setVisible(false);
    if (site::addressContains(address, site::LoginPageUrl()))
        co_return;
    if (site::addressContains(address, site::LoginCheckUrl())) {
        co_await handleLoginCheckAnswer();
        co_return;
    }
    if (site::addressContains(address, site::VideoPageUrl())) {
        co_await rewriteVideoPage();
        co_return;
    }
    pnlLoginNotice->setVisible(true);
}

QCoro::Task<> TfrmMain::handleLoginCheckAnswer()
{
    const QString answer = co_await WbVideo->OleObject()["Document"]["Body"].get(QStringLiteral("innerHTML"));
    if (!site::addressContains(answer, PassText))
        co_return;
    VideoAuthorized = true;
    pnlLoginNotice->setVisible(false);
    pnlLoading->setVisible(true);
    // The video page's player must come from the server, never from an earlier visit's cache.
    browser::BrowserProfile::removeCacheEntry(site::PlayerMovieUrl());
    WbVideo->Navigate(site::VideoPageUrl());
}

// Each step reaches the top-level document afresh: the page may have changed in between.
QCoro::Task<> TfrmMain::rewriteVideoPage()
{
    co_await WbVideo->OleObject()["Document"]["body"].set(QStringLiteral("bgcolor"), QStringLiteral("#000000"));
    co_await WbVideo->OleObject()["Document"]["Body"].set(QStringLiteral("Scroll"), QStringLiteral("no"));
    co_await WbVideo->OleObject()["Document"]["Body"]["style"].set(QStringLiteral("border"), QStringLiteral("none"));
    co_await WbVideo->OleObject()["Document"]["Body"]["Style"].set(QStringLiteral("margin"), QStringLiteral("0px"));
    co_await WbVideo->OleObject()["Document"]["Body"].set(QStringLiteral("innerHTML"), QString());
    const QString markup = PlayerMarkup(WbVideo->width(), WbVideo->height());
    co_await WbVideo->OleObject()["Document"]["Body"].set(QStringLiteral("innerHTML"), markup);

    pnlLoading->setVisible(false);
    pnlBreakReload->setVisible(true);
    pnlLoginNotice->setVisible(false);
}

void TfrmMain::btnLoadVideoClick(QObject *)
{
    PlayXysc();
}
