#pragma once

#include "browser/DomObject.h"

#include <QByteArray>
#include <QString>
#include <QWidget>

#include <memory>

namespace browser {
class BrowserEngine;
}

// A web browser control as the window uses it: navigation, what it reports, late-bound access to its
// document, and its events with their arguments in a fixed order.
class TWebBrowser : public QWidget
{
    Q_OBJECT

public:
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

signals:
    void beforeNavigate2(TWebBrowser *Sender, QObject *pDisp, const QString &URL, int Flags,
                         const QString &TargetFrameName, const QByteArray &PostData, const QString &Headers,
                         bool &Cancel);
    void newWindow2(TWebBrowser *Sender, QObject *&ppDisp, bool &Cancel);
    void documentComplete(TWebBrowser *Sender, QObject *pDisp, const QString &URL);

private:
    std::unique_ptr<browser::BrowserEngine> m_engine;
};
