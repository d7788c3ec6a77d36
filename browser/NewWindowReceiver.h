#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

class QWebEnginePage;
class QWebEngineUrlRequestInterceptor;

namespace browser {

// The policy of a page that takes the contents of new windows other pages ask for: the hidden receiver,
// which shows none of them and lets every navigation in them be announced and refused, so that the
// browser that asked can be sent there instead.
//
// It holds one new window at a time: the next one takes its place, in a blank page of the receiver's
// browser (a page given a second window's contents brings the engine down). The opener keeps a handle to the
// window and may send it to an address whenever it likes (pages open a blank window at a click and give
// it its address once a request of theirs has answered), so the window is held for as long as the
// opener's document lives, and let go with it: when the opener's page goes to another document, stops
// or is gone.
//
// The opener may have written a script into the window before it came here, and that script may have
// set timers. So, once adopted, the window is stilled: frozen, as the engine freezes a page in the
// background, so that none of its timers or tasks run again; no script of its own, no sound, no request.
// Navigations the opener starts there still reach the page, which announces and refuses them.
class NewWindowReceiver : public QObject
{
    Q_OBJECT

public:
    // The interceptor is the page's own, which sees every request its contents make.
    NewWindowReceiver(QWebEnginePage *page, QWebEngineUrlRequestInterceptor *interceptor);
    ~NewWindowReceiver() override;

    // The page is about to adopt the contents of a new window the opener asked for.
    void adopt(QWebEnginePage *opener);
    bool holdsAdoptedContents() const { return m_adopted; }

signals:
    // The page, with the window it holds, is to be dropped and replaced by a blank one.
    void dropDue();

private:
    void still();
    void letGo();
    void watchOpener(QWebEnginePage *opener);

    QWebEnginePage *m_page;
    QWebEngineUrlRequestInterceptor *m_interceptor;
    bool m_adopted = false;
    // Owns the connections to the opener; they end with the window.
    std::unique_ptr<QObject> m_openerWatch;
};

} // namespace browser
