#pragma once

#include "FormMain/FormMainState.h"
#include "platform/ApplicationEvents.h"
#include "platform/TopLevelWindow.h"
#include "ui_FormMain.h"

#include <QCoroTask>

#include <functional>

class QTimer;

// The viewer's one window: the live-video tab, the betting tab and the broadcast bar, created from
// its layout, with every handler of its controls' events.
class TfrmMain : public platform::TopLevelWindow, public Ui::TfrmMain
{
    Q_OBJECT

public:
    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

    platform::ApplicationEvents *ApplicationEvents1 = nullptr;
    QTimer *tmrBobao = nullptr;
    QTimer *tmrBetPage = nullptr;

    // Window and tabs.
    void FormShow(QObject *Sender);
    void PgeMainChange(QObject *Sender);

    // Live video.
    QCoro::Task<> WbVideoDocumentComplete(TWebBrowser *Sender, QObject *pDisp, const QString &URL);
    void btnLoadVideoClick(QObject *Sender);

    // Betting tab.
    void tmrBetPageTimer(QObject *Sender);
    void WbBetPageBeforeNavigate2(TWebBrowser *Sender, QObject *pDisp, const QString &URL, int Flags,
                                  const QString &TargetFrameName, const QByteArray &PostData, const QString &Headers,
                                  bool &Cancel);
    void WbBetPageDocumentComplete(TWebBrowser *ASender, QObject *pDisp, const QString &URL);
    void btnRedirecBetClick(QObject *Sender);
    void btnReloadClick(QObject *Sender);
    void btnRefreshClick(QObject *Sender);

    // Navigation policy.
    void WbVideoNewWindow2(TWebBrowser *Sender, QObject *&ppDisp, bool &Cancel);
    void WbBetPageNewWindow2(TWebBrowser *Sender, QObject *&ppDisp, bool &Cancel);
    void wbTmpBeforeNavigate2(TWebBrowser *Sender, QObject *pDisp, const QString &URL, int Flags,
                              const QString &TargetFrameName, const QByteArray &PostData, const QString &Headers,
                              bool &Cancel);
    void WbVideoBeforeNavigate2(TWebBrowser *Sender, QObject *pDisp, const QString &URL, int Flags,
                                const QString &TargetFrameName, const QByteArray &PostData, const QString &Headers,
                                bool &Cancel);
    void ApplicationEvents1Message(platform::Message &Msg, bool &Handled);
    void offerLinkToOtherApplication(TWebBrowser *Sender, const QString &URL);

    // Navigation commands.
    void PlayXysc();
    void NavigateBobao();
    void tmrBobaoTimer(QObject *Sender);

private:
    void createComponents();
    void bindEvents();
    // The tab change, made to the page given.
    void changeToPage(QWidget *page);

    QCoro::Task<> handleLoginCheckAnswer();
    QCoro::Task<> rewriteVideoPage();
    void offerPaymentInSystemBrowser(const QString &url);
    void askToPayInSystemBrowser();
    // A payment question waits for its turn or is open.
    bool paymentQuestionPending = false;
    void askToOpenInOtherApplication(const QUrl &address);
    // A question about another application's link waits for its turn or is open.
    bool otherApplicationQuestionPending = false;

    // Handlers bound with bindEvent take their turn (HandlerQueue); those bound with bindEventAtOnce
    // answer their event before its sender goes on, and never wait on a page.
    template<typename Control, typename Signal>
    void bindEvent(Control *control, Signal signal, void (TfrmMain::*handler)(QObject *));
    template<typename Sender, typename... Args>
    void bindEvent(Sender *sender, void (Sender::*signal)(Args...), void (TfrmMain::*handler)(Args...));
    template<typename Sender, typename... Args>
    void bindEvent(Sender *sender, void (Sender::*signal)(Args...), QCoro::Task<> (TfrmMain::*handler)(Args...));
    template<typename Control, typename Signal>
    void bindEventAtOnce(Control *control, Signal signal, void (TfrmMain::*handler)(QObject *));
    template<typename Sender, typename... Args>
    void bindEventAtOnce(Sender *sender, void (Sender::*signal)(Args...), void (TfrmMain::*handler)(Args...));
    template<typename... Args>
    std::function<void(Args...)> answerAtOnce(void (TfrmMain::*handler)(Args...));
};
