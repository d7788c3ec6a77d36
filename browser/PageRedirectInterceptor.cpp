/*
 * Picks out the redirect-type requests for a main frame or sub-frame, asks the page about each,
 * and blocks those it refuses; other requests pass untouched.
 */
#include "browser/PageRedirectInterceptor.h"

#include "browser/WebEnginePage.h"

namespace browser {

PageRedirectInterceptor::PageRedirectInterceptor(WebEnginePage *page)
    : QWebEngineUrlRequestInterceptor(page), m_page(page)
{
}

void PageRedirectInterceptor::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    if (info.navigationType() != QWebEngineUrlRequestInfo::NavigationTypeRedirect)
        return;
    const auto resource = info.resourceType();
    if (resource != QWebEngineUrlRequestInfo::ResourceTypeMainFrame
        && resource != QWebEngineUrlRequestInfo::ResourceTypeSubFrame)
        return;
    // The page's answer is needed before this returns, since blocking works only on the request
    // while it is being intercepted.
    if (!m_page->acceptPageStartedRedirect(info.requestUrl(), resource == QWebEngineUrlRequestInfo::ResourceTypeMainFrame))
        info.block(true);
}

} // namespace browser
