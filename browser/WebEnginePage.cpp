#include "browser/WebEnginePage.h"

#include "browser/FrameCompletionScript.h"
#include "browser/PageRedirectInterceptor.h"
#include "browser/WebEngineBrowser.h"

#include <QWebEngineLoadingInfo>

namespace browser {

WebEnginePage::WebEnginePage(QWebEngineProfile *profile, WebEngineBrowser *browser)
    : QWebEnginePage(profile, browser), m_browser(browser)
{
    setUrlRequestInterceptor(new PageRedirectInterceptor(this));
    connect(this, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        m_mainFrameLoading = info.status() == QWebEngineLoadingInfo::LoadStartedStatus;
        if (!m_mainFrameLoading)
            m_announcedRedirects.clear();
    });
}

// The engine gives a server's redirect and a navigation the page starts itself (a meta refresh, a
// script's location change) the same type. A server's redirect continues a navigation already
// announced, and comes only while the main frame is loading or inside a frame; such a redirect is let
// through here, and the interceptor announces it if it turns out to be the page's own. Every other
// navigation is announced now.
bool WebEnginePage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    if (type == NavigationTypeRedirect && (m_mainFrameLoading || !isMainFrame))
        return true;
    const bool accepted = m_browser->announceNavigation(url, isMainFrame);
    if (accepted && type == NavigationTypeRedirect)
        m_announcedRedirects.append(url);
    return accepted;
}

bool WebEnginePage::acceptPageStartedRedirect(const QUrl &url, bool isMainFrame)
{
    if (m_announcedRedirects.removeOne(url))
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
