#pragma once

#include <QList>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineUrlRequestInterceptor>

namespace browser {

class NewWindowReceiver;
class WebEngineBrowser;

// The one rule every navigation of a page meets: a navigation the page, one of its frames or a movie in
// it starts is announced once, as the browser's BeforeNavigate2, before any request for it leaves; the
// answer may stop it.
//
// The engine asks about each navigation before it starts (acceptNavigationRequest), which is where
// most are announced. Three kinds need more than that:
// - A server's redirect and a navigation the page starts itself while it loads (a meta refresh, a
//   script's change of location) come with the same type. A server's redirect continues a navigation
//   already announced and goes on unannounced. The page's own is told apart by its request: it sends
//   one of its own, which a server's redirect never does. So it is let through when asked about, and
//   announced when its request is seen here, as the page's request interceptor.
// - The Flash emulator's player page belongs to the movie, not to the page: it loads in its frame
//   unannounced. What the movie asks to open later is a navigation like any other.
// - In contents the page took from another page's new window, every navigation is announced and
//   refused, and no request leaves at all (NewWindowReceiver).
class PageNavigations : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT

public:
    PageNavigations(QWebEnginePage *page, WebEngineBrowser *browser);

    void setReceiver(NewWindowReceiver *receiver) { m_receiver = receiver; }

    // The engine's question before a navigation starts; false stops it.
    bool accept(const QUrl &url, QWebEnginePage::NavigationType type, bool isMainFrame);
    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

private:
    bool inAdoptedContents() const;
    bool announce(const QUrl &url, bool isMainFrame);
    static bool isMoviePlayer(const QUrl &url, bool isMainFrame);

    WebEngineBrowser *m_browser;
    NewWindowReceiver *m_receiver = nullptr;
    // As loadingChanged last said. Not QWebEnginePage::isLoading(): in the contents of a new window
    // that its opener wrote into, that one says loading and a meta refresh there went unannounced.
    bool m_mainFrameLoading = false;
    // The page's own redirects announced when asked about; their requests go on unannounced.
    QList<QUrl> m_announcedRedirects;
};

} // namespace browser
