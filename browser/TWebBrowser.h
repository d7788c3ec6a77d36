#pragma once

#include "browser/BrowserEngine.h"
#include "browser/DomObject.h"

#include <QByteArray>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

// A web browser control as the window uses it: navigation, what it reports, late-bound access to its
// document, and its events with their arguments in a fixed order.
class TWebBrowser : public QWidget, private browser::BrowserEngineClient
{
    Q_OBJECT

public:
    using BeforeNavigate2Handler =
        std::function<void(TWebBrowser *Sender, QObject *pDisp, const QString &URL, int Flags, const QString &TargetFrameName,
                           const QByteArray &PostData, const QString &Headers, bool &Cancel)>;
    using NewWindow2Handler = std::function<void(TWebBrowser *Sender, QObject *&ppDisp, bool &Cancel)>;

    explicit TWebBrowser(QWidget *parent = nullptr);
    ~TWebBrowser() override;

    // Starts loading the address and returns at once.
    void Navigate(const QString &url);
    // Reloads the current document.
    void Refresh();
    // The current document's address; empty before the first navigation.
    QString LocationURL() const;
    int ReadyState() const;
    // The object to hand back for a new-window request so that its navigation starts in this browser.
    QObject *Application() const;
    // The browser object, for late-bound access to its document.
    browser::DomObject OleObject() const;

    browser::BrowserEngine *engine() const;
    // The widget that holds the browser's pages.
    QWidget *view() const;

    // The two events the engine needs answered before it goes on hold one handler each, which answers
    // through its in/out arguments, as the control's own event properties do.
    BeforeNavigate2Handler OnBeforeNavigate2;
    NewWindow2Handler OnNewWindow2;

signals:
    // Raised once a navigation's BeforeNavigate2 has been answered, for those who only watch.
    void beforeNavigate2Answered(TWebBrowser *Sender, QObject *pDisp, const QString &URL, bool Cancel);
    void documentComplete(TWebBrowser *Sender, QObject *pDisp, const QString &URL);
    // The user clicked a link of another application's scheme; nothing has been handed on.
    void otherApplicationLinkClicked(TWebBrowser *Sender, const QString &URL);

private:
    void answerBeforeNavigate2(browser::NavigationRequest &request) override;
    void answerNewWindow2(browser::NewWindowRequest &request) override;

    std::unique_ptr<browser::BrowserEngine> m_engine;
};
