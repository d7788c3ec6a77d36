#pragma once

#include "FormMain/FormMainState.h"
#include "platform/TopLevelWindow.h"
#include "ui_FormMain.h"

class QTimer;

// The viewer's one window: the live-video tab, the betting tab and the broadcast bar, created from
// its layout, with every handler of its controls' events.
class TfrmMain : public platform::TopLevelWindow, public Ui::TfrmMain
{
    Q_OBJECT

public:
    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

    QTimer *tmrBobao = nullptr;
    QTimer *tmrBetPage = nullptr;

    // Window and tabs.
    void FormShow(QObject *Sender);
    void PgeMainChange(QObject *Sender);

    // Live video.
    void WbVideoDocumentComplete(TWebBrowser *Sender, QObject *pDisp, const QString &URL);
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

    // Navigation commands.
    void PlayXysc();
    void NavigateBobao();
    void tmrBobaoTimer(QObject *Sender);

private:
    void createComponents();
    void bindEvents();

    void handleLoginCheckAnswer();
    void rewriteVideoPage();

    template<typename Control, typename Signal>
    void bindEvent(Control *control, Signal signal, void (TfrmMain::*handler)(QObject *));
    template<typename... Args>
    void bindEvent(TWebBrowser *browser, void (TWebBrowser::*signal)(TWebBrowser *, Args...),
                   void (TfrmMain::*handler)(TWebBrowser *, Args...));
};
