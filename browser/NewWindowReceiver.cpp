#include "browser/NewWindowReceiver.h"

#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

namespace browser {

NewWindowReceiver::NewWindowReceiver(QWebEnginePage *page, QWebEngineUrlRequestInterceptor *interceptor)
    : QObject(page), m_page(page), m_interceptor(interceptor)
{
    m_drop.setSingleShot(true);
    connect(&m_drop, &QTimer::timeout, this, &NewWindowReceiver::dropDue);
}

void NewWindowReceiver::adopt()
{
    m_adopted = true;
    ++m_awaitingFirstNavigation;
    // The engine hands the contents over once this call has returned.
    QTimer::singleShot(0, this, &NewWindowReceiver::still);
    m_drop.start(GraceMilliseconds);
}

// Settings given before the adoption do not reach the contents, which keep their opener's; the
// engine also drops a page's request interceptor when the page adopts (Qt 6.4), so it is set again.
void NewWindowReceiver::still()
{
    m_page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    m_page->settings()->setAttribute(QWebEngineSettings::AutoLoadImages, false);
    m_page->setAudioMuted(true);
    m_page->setUrlRequestInterceptor(m_interceptor);
}

void NewWindowReceiver::navigationRefused(bool isMainFrame)
{
    if (!isMainFrame || m_awaitingFirstNavigation == 0)
        return;
    if (--m_awaitingFirstNavigation == 0)
        m_drop.start(0);
}

} // namespace browser
