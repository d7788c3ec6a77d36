#include "FormMain/TfrmMain.h"

#include "platform/HandlerDispatch.h"
#include "platform/HandlerQueue.h"
#include "platform/OverlayClip.h"
#include "platform/ScreenMetrics.h"
#include "platform/WindowGeometry.h"
#include "site/LocalUnixSeconds.h"
#include "site/SiteEndpoints.h"

#include <QPointer>
#include <QTimer>

#include <tuple>
#include <type_traits>
#include <utility>

namespace {
constexpr int BroadcastReloadMilliseconds = 60000;
constexpr int BetPagePollMilliseconds = 200;
// Below this screen width the window takes the screen's width.
constexpr int NarrowScreenWidth = 1040;
} // namespace

TfrmMain::TfrmMain(QWidget *parent)
    : platform::TopLevelWindow(parent)
{
    setupUi(this);
    // A fixed-size window with a system menu, a minimise box and a close box, at its laid-out place.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    move(property("designedPosition").toPoint());
    for (QLabel *label : findChildren<QLabel *>())
        label->adjustSize();

    createComponents();
    bindEvents();
    // The first control of the layout's tab order has the focus when the window first shows.
    PgeMain->setFocus();
}

TfrmMain::~TfrmMain()
{
    // The filter sees the events the controls get while they are destroyed; it must not outlive them.
    delete ApplicationEvents1;
}

void TfrmMain::createComponents()
{
    ApplicationEvents1 = new platform::ApplicationEvents(this);
    // The right-click filter looks at these alone.
    ApplicationEvents1->watch({platform::RightButtonDownMessage, platform::RightButtonUpMessage,
                               platform::ContextMenuMessage});

    new platform::OverlayClip(pnlBreakReload, WbVideo);

    tmrBobao = new QTimer(this);
    tmrBobao->setObjectName(QStringLiteral("tmrBobao"));
    tmrBobao->setInterval(BroadcastReloadMilliseconds);
    tmrBobao->start();

    tmrBetPage = new QTimer(this);
    tmrBetPage->setObjectName(QStringLiteral("tmrBetPage"));
    tmrBetPage->setInterval(BetPagePollMilliseconds);
    tmrBetPage->start();
}

template<typename Control, typename Signal>
void TfrmMain::bindEvent(Control *control, Signal signal, void (TfrmMain::*handler)(QObject *))
{
    connect(control, signal, this, [this, control, handler] {
        platform::HandlerQueue::runInTurn(this, platform::HandlerQueue::plain([this, control, handler] {
            (this->*handler)(control);
        }));
    });
}

// A handler that waits its turn gets copies of the event's arguments: the event is over by then.
template<typename Sender, typename... Args>
void TfrmMain::bindEvent(Sender *sender, void (Sender::*signal)(Args...), void (TfrmMain::*handler)(Args...))
{
    connect(sender, signal, this, [this, handler](Args... args) {
        platform::HandlerQueue::runInTurn(
            this, platform::HandlerQueue::plain([this, handler, copies = std::tuple<std::decay_t<Args>...>(args...)]() mutable {
                std::apply([this, handler](auto &...copy) { (this->*handler)(copy...); }, copies);
            }));
    });
}

template<typename Sender, typename... Args>
void TfrmMain::bindEvent(Sender *sender, void (Sender::*signal)(Args...), QCoro::Task<> (TfrmMain::*handler)(Args...))
{
    connect(sender, signal, this, [this, handler](Args... args) {
        platform::HandlerQueue::runInTurn(
            this, [this, handler, copies = std::tuple<std::decay_t<Args>...>(args...)]() mutable {
                return std::apply([this, handler](auto &...copy) { return (this->*handler)(copy...); }, copies);
            });
    });
}

template<typename Control, typename Signal>
void TfrmMain::bindEventAtOnce(Control *control, Signal signal, void (TfrmMain::*handler)(QObject *))
{
    connect(control, signal, this, [this, control, handler] {
        platform::dispatchHandler([&] { (this->*handler)(control); });
    });
}

// Also the handler of the browser events whose answer the engine waits for.
template<typename... Args>
std::function<void(Args...)> TfrmMain::answerAtOnce(void (TfrmMain::*handler)(Args...))
{
    return [this, handler](Args... args) {
        platform::dispatchHandler([&] { (this->*handler)(std::forward<Args>(args)...); });
    };
}

template<typename Sender, typename... Args>
void TfrmMain::bindEventAtOnce(Sender *sender, void (Sender::*signal)(Args...), void (TfrmMain::*handler)(Args...))
{
    connect(sender, signal, this, answerAtOnce(handler));
}

// Which event of which control runs which handler. The engine needs its navigation checks and
// new-window requests answered before it goes on, and the filter decides each event as it comes.
void TfrmMain::bindEvents()
{
    bindEvent(this, &platform::TopLevelWindow::showing, &TfrmMain::FormShow);
    // A change that waits its turn is made with the tab the user chose, whatever is active by then.
    connect(PgeMain, &platform::PageControl::changedByUser, this, [this] {
        QPointer<QWidget> chosen = PgeMain->activePage();
        platform::HandlerQueue::runInTurn(this, platform::HandlerQueue::plain([this, chosen] {
            if (chosen)
                changeToPage(chosen);
        }));
    });
    WbVideo->OnBeforeNavigate2 = answerAtOnce(&TfrmMain::WbVideoBeforeNavigate2);
    WbVideo->OnNewWindow2 = answerAtOnce(&TfrmMain::WbVideoNewWindow2);
    bindEvent(WbVideo, &TWebBrowser::documentComplete, &TfrmMain::WbVideoDocumentComplete);
    bindEvent(btnLoadVideo, &QPushButton::clicked, &TfrmMain::btnLoadVideoClick);
    bindEvent(btn1, &QPushButton::clicked, &TfrmMain::btnLoadVideoClick);
    wbTmp->OnBeforeNavigate2 = answerAtOnce(&TfrmMain::wbTmpBeforeNavigate2);
    bindEvent(btn3, &QPushButton::clicked, &TfrmMain::btnLoadVideoClick);
    bindEvent(btnRedirecBet, &QPushButton::clicked, &TfrmMain::btnRedirecBetClick);
    WbBetPage->OnBeforeNavigate2 = answerAtOnce(&TfrmMain::WbBetPageBeforeNavigate2);
    WbBetPage->OnNewWindow2 = answerAtOnce(&TfrmMain::WbBetPageNewWindow2);
    bindEvent(WbBetPage, &TWebBrowser::documentComplete, &TfrmMain::WbBetPageDocumentComplete);
    bindEvent(btnRefresh, &QPushButton::clicked, &TfrmMain::btnRefreshClick);
    bindEvent(btnReload, &QPushButton::clicked, &TfrmMain::btnReloadClick);
    wbBobao->OnNewWindow2 = answerAtOnce(&TfrmMain::WbVideoNewWindow2);
    for (TWebBrowser *browser : {WbVideo, WbBetPage, wbBobao})
        bindEventAtOnce(browser, &TWebBrowser::otherApplicationLinkClicked, &TfrmMain::offerLinkToOtherApplication);
    bindEventAtOnce(ApplicationEvents1, &platform::ApplicationEvents::message, &TfrmMain::ApplicationEvents1Message);
    // The bar's tick only sends the bar to its address, and the poll only reads the betting browser's
    // state; no handler that waits on a page reads either, so both go on while one waits.
    bindEventAtOnce(tmrBobao, &QTimer::timeout, &TfrmMain::tmrBobaoTimer);
    bindEventAtOnce(tmrBetPage, &QTimer::timeout, &TfrmMain::tmrBetPageTimer);
}

void TfrmMain::FormShow(QObject *)
{
    VideoAuthorized = false;
    if (platform::ScreenMetrics::horizontalResolution(this) < NarrowScreenWidth)
        platform::setOuterWidth(this, platform::ScreenMetrics::horizontalResolution(this));
    PlayXysc();
    NavigateBobao();
}

void TfrmMain::PgeMainChange(QObject *)
{
    changeToPage(PgeMain->activePage());
}

void TfrmMain::changeToPage(QWidget *page)
{
    if (platform::PageControl::pageTag(page) != 0) {
        if (WbBetPage->LocationURL().isEmpty())
            WbBetPage->Navigate(site::BetHomeUrl());
    } else if (!VideoAuthorized) {
        PlayXysc();
    }
}

void TfrmMain::PlayXysc()
{
    WbVideo->Navigate(site::LoginCheckAddress(site::LocalUnixSeconds()));
}

void TfrmMain::NavigateBobao()
{
    wbBobao->Navigate(site::BroadcastAddress(site::LocalUnixSeconds()));
}

void TfrmMain::tmrBobaoTimer(QObject *)
{
    NavigateBobao();
}
