#include "browser/PageNavigations.h"

#include "browser/NewWindowReceiver.h"
#include "browser/WebEngineBrowser.h"
#include "flash/FlashEmulatorScheme.h"

#include <QWebEngineLoadingInfo>

namespace browser {

PageNavigations::PageNavigations(QWebEnginePage *page, WebEngineBrowser *browser)
    : QWebEngineUrlRequestInterceptor(page), m_browser(browser)
{
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        m_mainFrameLoading = info.status() == QWebEngineLoadingInfo::LoadStartedStatus;
        if (!m_mainFrameLoading)
            m_announcedRedirects.clear();
    });
}

bool PageNavigations::inAdoptedContents() const
{
    return m_receiver && m_receiver->holdsAdoptedContents();
}

bool PageNavigations::accept(const QUrl &url, QWebEnginePage::NavigationType type, bool isMainFrame)
{
    if (inAdoptedContents())
        return announce(url, isMainFrame);
    if (isMoviePlayer(url, isMainFrame))
        return true;
    // A server's redirect comes only while the main frame loads, or inside a frame.
    if (type == QWebEnginePage::NavigationTypeRedirect && (m_mainFrameLoading || !isMainFrame))
        return true;
    const bool accepted = announce(url, isMainFrame);
    if (accepted && type == QWebEnginePage::NavigationTypeRedirect)
        m_announcedRedirects.append(url);
    return accepted;
}

void PageNavigations::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    if (inAdoptedContents()) {
        info.block(true);
        return;
    }
    if (info.navigationType() != QWebEngineUrlRequestInfo::NavigationTypeRedirect)
        return;
    const auto resource = info.resourceType();
    if (resource != QWebEngineUrlRequestInfo::ResourceTypeMainFrame
        && resource != QWebEngineUrlRequestInfo::ResourceTypeSubFrame)
        return;
    const bool isMainFrame = resource == QWebEngineUrlRequestInfo::ResourceTypeMainFrame;
    if (m_announcedRedirects.removeOne(info.requestUrl()) || isMoviePlayer(info.requestUrl(), isMainFrame))
        return;
    if (!announce(info.requestUrl(), isMainFrame))
        info.block(true);
}

// The emulator's page, loaded into a frame by the movie's stand-in (whose address is set after the frame
// is made, which the engine takes for the page's own redirect).
bool PageNavigations::isMoviePlayer(const QUrl &url, bool isMainFrame)
{
    return !isMainFrame && url.scheme() == QLatin1String(flash::FlashEmulatorScheme::Name);
}

// In adopted contents every navigation is refused, whatever the answer.
bool PageNavigations::announce(const QUrl &url, bool isMainFrame)
{
    return m_browser->announceNavigation(url, isMainFrame, inAdoptedContents());
}

} // namespace browser
