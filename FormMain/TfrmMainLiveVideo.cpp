// The live-video tab: the login check, the video page and its rewrite into the live player.

#include "FormMain/PlayerMarkup.h"
#include "FormMain/TfrmMain.h"

#include "browser/BrowserProfile.h"
#include "browser/DomWriteBatch.h"
#include "site/AddressText.h"
#include "site/SiteEndpoints.h"

namespace {
const QString PassText = QStringLiteral("result=true");
} // namespace

// Each read of the page and each batch of writes to it is awaited; the handlers that wait their turn
// run after this one.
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

// The steps go to the page in one batch, carried out in this order in one script run. Each reaches the
// top-level document afresh, and the first that cannot be carried out ends the rewrite with its error.
QCoro::Task<> TfrmMain::rewriteVideoPage()
{
    browser::DomWriteBatch rewrite;
    rewrite.set(WbVideo->OleObject()["Document"]["body"], QStringLiteral("bgcolor"), QStringLiteral("#000000"));
    rewrite.set(WbVideo->OleObject()["Document"]["Body"], QStringLiteral("Scroll"), QStringLiteral("no"));
    rewrite.set(WbVideo->OleObject()["Document"]["Body"]["style"], QStringLiteral("border"), QStringLiteral("none"));
    rewrite.set(WbVideo->OleObject()["Document"]["Body"]["Style"], QStringLiteral("margin"), QStringLiteral("0px"));
    rewrite.set(WbVideo->OleObject()["Document"]["Body"], QStringLiteral("innerHTML"), QString());
    rewrite.set(WbVideo->OleObject()["Document"]["Body"], QStringLiteral("innerHTML"),
                PlayerMarkup(WbVideo->width(), WbVideo->height()));
    co_await rewrite.run();

    pnlLoading->setVisible(false);
    pnlBreakReload->setVisible(true);
    pnlLoginNotice->setVisible(false);
}

void TfrmMain::btnLoadVideoClick(QObject *)
{
    PlayXysc();
}
