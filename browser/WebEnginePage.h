#pragma once

#include <QList>
#include <QUrl>
#include <QWebEnginePage>

namespace browser {

class WebEngineBrowser;

// The page of one browser control: turns the engine's navigation, new-window and console callbacks
// into the control's events.
class WebEnginePage : public QWebEnginePage
{
    Q_OBJECT

public:
    WebEnginePage(QWebEngineProfile *profile, WebEngineBrowser *browser);

    // A navigation this page's document started itself, seen as its request goes out (a server's
    // redirect never is). Returns false to stop it.
    bool acceptPageStartedRedirect(const QUrl &url, bool isMainFrame);
    // The page is about to take the contents of a window another page asked for.
    void takeNewWindow() { m_holdsNewWindow = true; }
    bool holdsNewWindow() const { return m_holdsNewWindow; }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                  int lineNumber, const QString &sourceId) override;

private:
    WebEngineBrowser *m_browser;
    // As loadingChanged last said. Not QWebEnginePage::isLoading(): in the contents of a new window
    // that its opener wrote into, that one says loading and a meta refresh there went unannounced.
    bool m_mainFrameLoading = false;
    bool m_holdsNewWindow = false;
    // Page-started navigations announced before their request went out; the interceptor skips them.
    QList<QUrl> m_announcedRedirects;
};

} // namespace browser
