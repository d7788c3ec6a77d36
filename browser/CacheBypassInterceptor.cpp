/*
 * Keeps marked addresses in a mutex-guarded set; the first matching request uses up its mark and
 * gets the no-cache headers.
 */
#include "browser/CacheBypassInterceptor.h"

#include <QMutexLocker>
#include <QUrl>

namespace browser {

namespace {
QString cacheKey(const QUrl &url)
{
    // Fragments are not sent to servers, so "page#a" and "page" must share one key.
    return url.adjusted(QUrl::RemoveFragment).toString(QUrl::FullyEncoded);
}
} // namespace

CacheBypassInterceptor::CacheBypassInterceptor(QObject *parent)
    : QWebEngineUrlRequestInterceptor(parent)
{
}

void CacheBypassInterceptor::bypassCacheOnce(const QString &url)
{
    QMutexLocker lock(&m_mutex);
    m_pending.insert(cacheKey(QUrl(url)));
}

void CacheBypassInterceptor::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_pending.isEmpty() || !m_pending.remove(cacheKey(info.requestUrl())))
            return;
    }
    info.setHttpHeader("Cache-Control", "no-cache");
    info.setHttpHeader("Pragma", "no-cache");
}

} // namespace browser
