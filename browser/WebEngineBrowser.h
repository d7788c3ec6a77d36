#pragma once

#include "browser/BrowserEngine.h"

#include <QPointer>

#include <memory>

class QUrl;
class QWebEnginePage;
class QWebEngineView;

namespace flash {
class FullScreenView;
}

namespace browser {

class WebEnginePage;

// The browser engine on Qt WebEngine, in the profile all browsers share.
class WebEngineBrowser : public BrowserEngine
{
    Q_OBJECT

public:
    WebEngineBrowser();
    ~WebEngineBrowser() override;

    QWidget *view() override;
    void navigate(const QString &url) override;
    void refresh() override;
    QString locationUrl() const override;
    int readyState() const override;
    QObject *application() override;
    QCoro::Task<QString> readMember(QStringList path, QString member) override;
    QCoro::Task<> writeMembers(QList<MemberWrite> writes) override;

    QWebEnginePage *page() const;

    // Called by the page. A navigation refused whatever the answer is still announced.
    bool announceNavigation(const QUrl &url, bool isMainFrame, bool refused);
    // The page that takes a new window's contents, or none.
    QWebEnginePage *answerNewWindow(const QUrl &requestedUrl, bool userInitiated);
    // A blank page in place of one that holds a new window's contents, for the next new window.
    WebEnginePage *pageForNextWindow();
    void announceFrameComplete(const QString &url);
    void announceOtherApplicationLink(const QString &url);
    // Called by the page: its view fills the screen, or goes back to its place.
    void showFullScreen(bool on);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    WebEnginePage *createPage();
    void replacePage();
    void showPageInView();
    void keepViewInTabOrder();
    void onLoadFinished(bool ok);
    void postDocumentComplete(QObject *pDisp, const QString &url);

    QPointer<QWidget> m_frame;
    QPointer<QWebEngineView> m_view;
    std::unique_ptr<flash::FullScreenView> m_fullScreen;
    WebEnginePage *m_page = nullptr;
    int m_readyState = ReadyStateUninitialized;
};

} // namespace browser
