// Navigation policy: where pop-up windows go, the payment-page prompt and the right-click filter.

#include "FormMain/TfrmMain.h"

#include "browser/OtherApplicationLinks.h"
#include "platform/Application.h"
#include "platform/HandlerQueue.h"
#include "platform/MessageBoxes.h"
#include "platform/SystemBrowser.h"
#include "site/AddressText.h"
#include "site/SiteEndpoints.h"

#include <QScopeGuard>
#include <QUrl>

namespace {
const QString PaymentPathPiece = QStringLiteral("account/payonline.aspx");
const QString ForwardedAddressPiece = QStringLiteral("=http://");

// Whether the widget lies inside the browser control's widget, at any depth; the control's own
// widget does not count.
bool isInside(const TWebBrowser *browser, const QObject *receiver)
{
    if (receiver == browser || !receiver || !receiver->isWidgetType())
        return false;
    return browser->isAncestorOf(static_cast<const QWidget *>(receiver));
}

// Only web addresses go on from a page's pop-up: a javascript: address would run the page's script
// in another site's page, and file: and other local addresses open what web pages may not.
bool isWebAddress(const QString &address)
{
    return address.startsWith(QLatin1String("http:"), Qt::CaseInsensitive)
        || address.startsWith(QLatin1String("https:"), Qt::CaseInsensitive);
}
} // namespace

void TfrmMain::WbVideoNewWindow2(TWebBrowser *, QObject *&ppDisp, bool &)
{
    NewWindowFromBet = 0;
    ppDisp = wbTmp->Application();
}

void TfrmMain::WbBetPageNewWindow2(TWebBrowser *, QObject *&ppDisp, bool &)
{
    NewWindowFromBet = 1;
    ppDisp = wbTmp->Application();
}

void TfrmMain::wbTmpBeforeNavigate2(TWebBrowser *, QObject *, const QString &URL, int, const QString &,
                                    const QByteArray &, const QString &, bool &Cancel)
{
    // Whatever happens, the hidden browser never shows a page.
    Cancel = true;
    const QString address = URL;
    if (!isWebAddress(address))
        return;
    TWebBrowser *target = NewWindowFromBet != 0 ? WbBetPage : WbVideo;
    // The address goes on from an event of its own, once the engine has its answer, and in turn: a
    // handler still at work on a page ends in the document it began with.
    platform::HandlerQueue::post(this, platform::HandlerQueue::plain([target, address] { target->Navigate(address); }));
}

void TfrmMain::WbVideoBeforeNavigate2(TWebBrowser *, QObject *, const QString &URL, int, const QString &,
                                      const QByteArray &, const QString &, bool &)
{
    offerPaymentInSystemBrowser(URL);
}

void TfrmMain::offerPaymentInSystemBrowser(const QString &url)
{
    const QString address = url;
    if (!site::addressContains(address, PaymentPathPiece))
        return;
    if (site::addressContains(address, ForwardedAddressPiece))
        return;

    // A page can ask again and again; one question at a time is enough.
    if (paymentQuestionPending)
        return;
    paymentQuestionPending = true;
    // The navigation goes on at once, as it would after any answer: the question is asked from an
    // event of its own, once the engine has its answer, and in turn with the other handlers.
    platform::HandlerQueue::post(this, platform::HandlerQueue::plain([this] { askToPayInSystemBrowser(); }));
}

void TfrmMain::askToPayInSystemBrowser()
{
    platform::MessageBoxRequest question;
    question.owner = this;
    question.text = QStringLiteral("登录浏览器充值点击[是],软件内充值点击[否]");
    question.caption = QStringLiteral("软件内充值失败请点[是]");
    question.icon = QMessageBox::Question;
    question.buttons = QMessageBox::Yes | QMessageBox::No;
    question.defaultButton = QMessageBox::Yes;
    question.systemModal = true;
    // The question waits for the user; timers and other browsers go on meanwhile. Once it is over,
    // answered or failed, the next payment address may ask again.
    const auto asked = qScopeGuard([this] { paymentQuestionPending = false; });
    const QMessageBox::StandardButton answer = platform::MessageBoxes::show(question);
    if (answer == QMessageBox::Yes)
        platform::SystemBrowser::open(QUrl(site::PaymentPageUrl()));
}

// The engine hands no address of another scheme to the desktop. A link the user clicked is offered,
// one question at a time, from an event of its own; only Yes hands it on.
void TfrmMain::offerLinkToOtherApplication(TWebBrowser *, const QString &URL)
{
    const QUrl address(URL);
    if (!browser::OtherApplicationLinks::isOtherApplicationAddress(address) || otherApplicationQuestionPending)
        return;
    otherApplicationQuestionPending = true;
    platform::HandlerQueue::post(this, platform::HandlerQueue::plain([this, address] {
        askToOpenInOtherApplication(address);
    }));
}

void TfrmMain::askToOpenInOtherApplication(const QUrl &address)
{
    platform::MessageBoxRequest question;
    question.owner = this;
    question.text = QStringLiteral("网页要用其他程序（%1）打开以下链接：\n%2\n\n是否打开？")
                        .arg(address.scheme(), browser::OtherApplicationLinks::shownAddress(address));
    question.caption = platform::Application::title();
    question.icon = QMessageBox::Question;
    question.buttons = QMessageBox::Yes | QMessageBox::No;
    // The page chooses when the question comes up, and could have the user typing into it just then.
    question.deliberateAnswer = true;
    const auto asked = qScopeGuard([this] { otherApplicationQuestionPending = false; });
    const QMessageBox::StandardButton answer = platform::MessageBoxes::show(question);
    if (answer == QMessageBox::Yes)
        platform::SystemBrowser::open(address);
}

void TfrmMain::ApplicationEvents1Message(platform::Message &Msg, bool &Handled)
{
    if (!isInside(WbVideo, Msg.receiver) && !isInside(wbBobao, Msg.receiver))
        return;
    Handled = Msg.message == platform::RightButtonDownMessage || Msg.message == platform::RightButtonUpMessage
        || Msg.message == platform::ContextMenuMessage;
}
