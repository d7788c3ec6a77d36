#include "browser/WebEnginePage.h"

#include "browser/FrameCompletionScript.h"
#include "browser/WebEngineBrowser.h"

namespace browser {

WebEnginePage::WebEnginePage(QWebEngineProfile *profile, WebEngineBrowser *browser)
    : QWebEnginePage(profile, browser), m_browser(browser)
{
}

bool WebEnginePage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    // A server's redirect continues a navigation that was already announced.
    if (type == NavigationTypeRedirect)
        return true;
    return m_browser->announceNavigation(url, isMainFrame);
}

QWebEnginePage *WebEnginePage::createWindow(WebWindowType)
{
    return m_browser->answerNewWindow();
}

void WebEnginePage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                             int lineNumber, const QString &sourceId)
{
    const QString frameUrl = FrameCompletionScript::completedFrameUrl(message);
    if (frameUrl.isEmpty())
        QWebEnginePage::javaScriptConsoleMessage(level, message, lineNumber, sourceId);
    else
        m_browser->announceFrameComplete(frameUrl);
}

} // namespace browser
