#pragma once

#include <QMutex>
#include <QSet>
#include <QString>
#include <QWebEngineUrlRequestInterceptor>

namespace browser {

// Qt WebEngine cannot drop one address from its cache. Instead, the next request for an address
// marked here is sent with no-cache headers, which makes the engine fetch it from the server and
// store the fresh copy; requests for every other address are left alone.
class CacheBypassInterceptor : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT

public:
    explicit CacheBypassInterceptor(QObject *parent = nullptr);

    void bypassCacheOnce(const QString &url);
    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

private:
    QMutex m_mutex;
    QSet<QString> m_pending;
};

} // namespace browser
