#pragma once

#include <QWebEngineUrlRequestInterceptor>

namespace browser {

class WebEnginePage;

// Sees the requests of one page's frames. The engine tells a navigation the page starts itself (a meta
// refresh, a script's location change) by the same type as a server's redirect; only the page's own
// reaches the interceptor as a request of its own, so it is announced from here.
class PageRedirectInterceptor : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT

public:
    explicit PageRedirectInterceptor(WebEnginePage *page);

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

private:
    WebEnginePage *m_page;
};

} // namespace browser
