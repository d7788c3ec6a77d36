#pragma once

#include <QPointer>
#include <QWebEngineFullScreenRequest>
#include <QWebEnginePage>

namespace flash {
class EmulatorModuleKeeper;
}

namespace browser {

class NewWindowReceiver;
class PageNavigations;
class WebEngineBrowser;

// The page of one browser control: turns the engine's navigation, new-window and console callbacks
// into the control's events, and refuses what a page may not have.
class WebEnginePage : public QWebEnginePage
{
    Q_OBJECT

public:
    WebEnginePage(QWebEngineProfile *profile, WebEngineBrowser *browser);

    // What the page does with the contents of new windows it is given.
    NewWindowReceiver *newWindowReceiver() const { return m_receiver; }
    // The browser whose page this is.
    WebEngineBrowser *browser() const { return m_browser; }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                  int lineNumber, const QString &sourceId) override;

private:
    void answerNewWindow(QWebEngineNewWindowRequest &request);
    void refusePermissions();
    void keepEmulatorModuleAfterPlaying(const QUrl &playerScript);
    void giveScriptsIfMissing();
    void answerFullScreen(QWebEngineFullScreenRequest request);
    void playMoviesAgain();

    WebEngineBrowser *m_browser;
    PageNavigations *m_navigations;
    NewWindowReceiver *m_receiver;
    // Whether the page's renderer died, and the viewer's scripts may be missing from the next document.
    bool m_scriptsToCheck = false;
    QPointer<flash::EmulatorModuleKeeper> m_moduleKeeper;
};

} // namespace browser
