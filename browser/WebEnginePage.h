#pragma once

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

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                  int lineNumber, const QString &sourceId) override;

private:
    WebEngineBrowser *m_browser;
};

} // namespace browser
