// The live-video tab: the login check, the video page and its rewrite into the live player.

#include "FormMain/PlayerMarkup.h"
#include "FormMain/TfrmMain.h"

#include "browser/UrlCache.h"
#include "site/AddressText.h"
#include "site/SiteEndpoints.h"

namespace {
const QString PassText = QStringLiteral("result=true");
} // namespace

void TfrmMain::WbVideoDocumentComplete(TWebBrowser *, QObject *, const QString &URL)
{
    const QString address = URL;
    pnlBreakReload->setVisible(false);
    if (site::addressContains(address, site::LoginPageUrl()))
        return;
    if (site::addressContains(address, site::LoginCheckUrl())) {
        handleLoginCheckAnswer();
        return;
    }
    if (site::addressContains(address, site::VideoPageUrl())) {
        rewriteVideoPage();
        return;
    }
    pnlLoginNotice->setVisible(true);
}

void TfrmMain::handleLoginCheckAnswer()
{
    const QString answer = WbVideo->OleObject()["Document"]["Body"].get(QStringLiteral("innerHTML"));
    if (!site::addressContains(answer, PassText))
        return;
    VideoAuthorized = true;
    pnlLoginNotice->setVisible(false);
    pnlLoading->setVisible(true);
    // The video page's player must come from the server, never from an earlier visit's cache.
    browser::UrlCache::removeEntry(site::PlayerMovieUrl());
    WbVideo->Navigate(site::VideoPageUrl());
}

// Each step reaches the top-level document afresh: the page may have changed in between.
void TfrmMain::rewriteVideoPage()
{
    WbVideo->OleObject()["Document"]["body"].set(QStringLiteral("bgcolor"), QStringLiteral("#000000"));
    WbVideo->OleObject()["Document"]["Body"].set(QStringLiteral("Scroll"), QStringLiteral("no"));
    WbVideo->OleObject()["Document"]["Body"]["style"].set(QStringLiteral("border"), QStringLiteral("none"));
    WbVideo->OleObject()["Document"]["Body"]["Style"].set(QStringLiteral("margin"), QStringLiteral("0px"));
    WbVideo->OleObject()["Document"]["Body"].set(QStringLiteral("innerHTML"), QString());
    const QString markup = PlayerMarkup(WbVideo->width(), WbVideo->height());
    WbVideo->OleObject()["Document"]["Body"].set(QStringLiteral("innerHTML"), markup);

    pnlLoading->setVisible(false);
    pnlBreakReload->setVisible(true);
    pnlLoginNotice->setVisible(false);
}

void TfrmMain::btnLoadVideoClick(QObject *)
{
    PlayXysc();
}
