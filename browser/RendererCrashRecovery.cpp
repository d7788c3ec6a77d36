/*
 * Watches a page for the end of its renderer and, from a zero-length timer, either loads the
 * address again or puts a fixed error page in its place. The time of the last reload, kept in
 * m_lastRecovery, decides between the two.
 */
#include "browser/RendererCrashRecovery.h"

#include "browser/NewWindowReceiver.h"
#include "browser/WebEnginePage.h"

#include <QTimer>
#include <QUrl>

namespace browser {

namespace {
const char *const CrashPage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>页面已停止</title></head>"
    "<body style=\"font:15px sans-serif;margin:140px 24px 24px 24px\">"
    "<h2 id=\"renderer-crashed\">页面意外停止了。</h2>"
    "<p>请点击窗口中的“重新加载”或“刷新”按钮再试一次。</p></body></html>";
} // namespace

RendererCrashRecovery::RendererCrashRecovery(WebEnginePage *page)
    : QObject(page), m_page(page)
{
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) { onRenderProcessTerminated(status); });
}

void RendererCrashRecovery::onRenderProcessTerminated(QWebEnginePage::RenderProcessTerminationStatus status)
{
    // A new window's contents that died are dropped, not loaded again (NewWindowReceiver).
    if (status == QWebEnginePage::NormalTerminationStatus || m_page->newWindowReceiver()->holdsAdoptedContents())
        return;
    // The timer is invalid until a first reload starts it, so a first crash never counts as
    // repeated. A crash 20 seconds after a reload does; one after 70 seconds does not.
    const bool crashedJustNow = m_lastRecovery.isValid() && m_lastRecovery.elapsed() < RepeatedCrashMilliseconds;
    const QUrl lastAddress = m_page->url();
    // The engine is still tearing the old renderer down; act once it has.
    QTimer::singleShot(0, m_page, [this, crashedJustNow, lastAddress] {
        // With no address there is nothing to load again, so even a first crash gets the error
        // page.
        if (crashedJustNow || lastAddress.isEmpty()) {
            m_page->setHtml(QString::fromUtf8(CrashPage));
        } else {
            // The error page leaves the clock alone: the time runs from the last reload, not the
            // last crash.
            m_lastRecovery.start();
            m_page->load(lastAddress);
        }
    });
}

} // namespace browser
