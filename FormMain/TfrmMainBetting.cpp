// The betting tab: its loading box, the back button and the buttons that reload or switch to it.

#include "FormMain/TfrmMain.h"

#include "browser/BrowserEngine.h"
#include "platform/Visibility.h"
#include "site/AddressText.h"
#include "site/SiteEndpoints.h"

namespace {
const QString BettingPathPiece = QStringLiteral("/xysc");
constexpr int BettingPageIndex = 1;
} // namespace

void TfrmMain::tmrBetPageTimer(QObject *)
{
    // Five times a second for the whole run: the browser is only asked while the box is up.
    if (!platform::isShown(pnlLoadXysc))
        return;
    if (WbBetPage->LocationURL().isEmpty())
        return;
    if (WbBetPage->ReadyState() != browser::ReadyStateComplete)
        return;
    pnlLoadXysc->setVisible(false);
}

void TfrmMain::WbBetPageBeforeNavigate2(TWebBrowser *, QObject *, const QString &URL, int, const QString &,
                                        const QByteArray &, const QString &, bool &)
{
    pnlLoadXysc->setVisible(true);
    offerPaymentInSystemBrowser(URL);
}

void TfrmMain::WbBetPageDocumentComplete(TWebBrowser *, QObject *, const QString &)
{
    // The location is looked for inside the home address, not the other way round: the home page,
    // with or without its query, and the host's root lie inside it.
    const QString location = WbBetPage->LocationURL();
    if (!site::addressContains(site::BetHomeUrl(), location)) {
        btnReload->setVisible(true);
        return;
    }
    btnReload->setVisible(!site::addressContains(WbBetPage->LocationURL(), BettingPathPiece));
}

void TfrmMain::btnRedirecBetClick(QObject *)
{
    // Choosing the tab from code raises no change, so the change handler is called here.
    PgeMain->setActivePageIndex(BettingPageIndex);
    PgeMainChange(nullptr);
}

void TfrmMain::btnReloadClick(QObject *)
{
    WbBetPage->Navigate(site::BetHomeUrl());
}

void TfrmMain::btnRefreshClick(QObject *)
{
    WbBetPage->Refresh();
}
