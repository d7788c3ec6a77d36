#include "browser/NewWindowReceiver.h"

#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

namespace browser {

NewWindowReceiver::NewWindowReceiver(QWebEnginePage *page, QWebEngineUrlRequestInterceptor *interceptor)
    : QObject(page), m_page(page), m_interceptor(interceptor)
{
    // Contents whose renderer died route nothing any more.
    connect(page, &QWebEnginePage::renderProcessTerminated, this, [this] {
        if (m_adopted)
            letGo();
    });
}

NewWindowReceiver::~NewWindowReceiver() = default;

void NewWindowReceiver::adopt(QWebEnginePage *opener)
{
    m_adopted = true;
    watchOpener(opener);
    // The engine hands the contents over once this call has returned.
    QTimer::singleShot(0, this, &NewWindowReceiver::still);
}

// Settings given before the adoption do not reach the contents, which keep their opener's; the engine
// also drops a page's request interceptor when the page adopts (Qt 6.4), so it is set again. Only a page
// that is not visible can be frozen, and the contents come visible; the page is never shown in a view,
// which would make it visible again, and with that active.
void NewWindowReceiver::still()
{
    m_page->setUrlRequestInterceptor(m_interceptor);
    m_page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    m_page->settings()->setAttribute(QWebEngineSettings::AutoLoadImages, false);
    m_page->setAudioMuted(true);
    m_page->setVisible(false);
    m_page->setLifecycleState(QWebEnginePage::LifecycleState::Frozen);
    // What cannot be stilled is not kept.
    if (m_page->lifecycleState() != QWebEnginePage::LifecycleState::Frozen)
        letGo();
}

// The page is not replaced inside the engine's signal, nor while the opener is being destroyed.
void NewWindowReceiver::letGo()
{
    // Often called from one of the watch's own connections, which may end the watch: they touch
    // nothing after this call. A watch kept until later would keep connections to this receiver, which
    // may be gone by then.
    m_openerWatch.reset();
    QMetaObject::invokeMethod(this, &NewWindowReceiver::dropDue, Qt::QueuedConnection);
}

// A load the opener starts from now on that ends in a document (the page asked for, or an error page)
// replaces the document that holds the window's handle; a load that stops, or a move within the
// document, leaves it.
void NewWindowReceiver::watchOpener(QWebEnginePage *opener)
{
    m_openerWatch = std::make_unique<QObject>();
    if (!opener)
        return;
    auto openerLoads = std::make_shared<bool>(false);
    connect(opener, &QObject::destroyed, m_openerWatch.get(), [this] { letGo(); });
    connect(opener, &QWebEnginePage::renderProcessTerminated, m_openerWatch.get(), [this] { letGo(); });
    connect(opener, &QWebEnginePage::loadingChanged, m_openerWatch.get(),
            [this, openerLoads](const QWebEngineLoadingInfo &info) {
                switch (info.status()) {
                case QWebEngineLoadingInfo::LoadStartedStatus:
                    *openerLoads = true;
                    break;
                case QWebEngineLoadingInfo::LoadStoppedStatus:
                    *openerLoads = false;
                    break;
                case QWebEngineLoadingInfo::LoadSucceededStatus:
                case QWebEngineLoadingInfo::LoadFailedStatus:
                    if (*openerLoads)
                        letGo();
                    break;
                }
            });
}

} // namespace browser
