#pragma once

#include <QObject>
#include <QTimer>

class QWebEnginePage;
class QWebEngineUrlRequestInterceptor;

namespace browser {

// The policy of a page that takes the contents of a new window another page asked for: the hidden
// receiver, which shows none of them. It adopts the contents, refuses every navigation in them once
// it has been announced, and drops them soon.
//
// The opener may already have written into the contents before they reach the receiver, and keeps a
// handle to script them. So, once adopted, they are stilled (no script of their own, no sound, no
// request), and they are dropped, handle and all, as soon as their first navigation has been refused,
// or a moment after they came if they never navigate. Contents adopted while a drop is due wait for
// their own first navigation too, so a second new window that comes right after the first is routed.
class NewWindowReceiver : public QObject
{
    Q_OBJECT

public:
    // How long contents that never navigate are kept.
    static constexpr int GraceMilliseconds = 250;

    // The interceptor is the page's own, which sees every request its contents make.
    NewWindowReceiver(QWebEnginePage *page, QWebEngineUrlRequestInterceptor *interceptor);

    // The page is about to adopt a new window's contents.
    void adopt();
    bool holdsAdoptedContents() const { return m_adopted; }
    // A navigation in the adopted contents was announced and refused.
    void navigationRefused(bool isMainFrame);

signals:
    // The page, with the contents it holds, is to be dropped and replaced by a blank one.
    void dropDue();

private:
    void still();

    QWebEnginePage *m_page;
    QWebEngineUrlRequestInterceptor *m_interceptor;
    QTimer m_drop;
    bool m_adopted = false;
    int m_awaitingFirstNavigation = 0;
};

} // namespace browser
