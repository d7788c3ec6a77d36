#include "browser/HostFetcher.h"

#include "browser/PageScripts.h"
#include "browser/ScriptReports.h"
#include "browser/WebOrigin.h"

#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

namespace browser {

namespace {
QUrl documentOf(const QString &origin)
{
    return QUrl(origin + QStringLiteral("/crossdomain.xml"));
}

// The fetcher's document and its own requests, to its origin, and nothing else.
class OwnOriginOnly : public QWebEngineUrlRequestInterceptor
{
public:
    OwnOriginOnly(const QString &origin, QObject *parent)
        : QWebEngineUrlRequestInterceptor(parent)
        , m_origin(origin)
    {
    }

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QUrl url = info.requestUrl();
        const bool ownDocument = info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame
            && url == documentOf(m_origin);
        const bool ownRequest = info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeXhr && originOf(url) == m_origin;
        info.block(!ownDocument && !ownRequest);
    }

private:
    QString m_origin;
};
} // namespace

HostFetcher::HostFetcher(QWebEngineProfile *profile, const QString &origin, QObject *parent)
    : QWebEnginePage(profile, parent)
    , m_origin(origin)
{
    setUrlRequestInterceptor(new OwnOriginOnly(origin, this));
    setAudioMuted(true);
    // The origin's own scripts do not run; the fetcher's, in a world of their own, do.
    settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings()->setAttribute(QWebEngineSettings::AutoLoadImages, false);
    connect(this, &QWebEnginePage::loadFinished, this, [this](bool) {
        if (m_ready)
            return;
        m_ready = true;
        runJavaScript(PageScripts::hostFetcher(m_origin), QWebEngineScript::ApplicationWorld);
        for (const QString &call : std::as_const(m_waiting))
            runJavaScript(call, QWebEngineScript::ApplicationWorld);
        m_waiting.clear();
    });
    // A document of the origin: its policy file, which Flash Player asked hosts for too. (A document
    // written with the origin as its base address would ask nothing, but the engine's site isolation
    // does not take one.)
    load(documentOf(origin));
}

void HostFetcher::run(const QString &call)
{
    if (m_ready)
        runJavaScript(call, QWebEngineScript::ApplicationWorld);
    else
        m_waiting.append(call);
}

void HostFetcher::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message, int, const QString &)
{
    // Answered from an event of its own: the answer runs a script in another page.
    const ScriptReports::Report report = ScriptReports::reportIn(message);
    if (report.kind == ScriptReports::HostFetcherAnswer)
        QMetaObject::invokeMethod(this, [this, json = report.detail] { emit answered(json); }, Qt::QueuedConnection);
}

bool HostFetcher::acceptNavigationRequest(const QUrl &, NavigationType, bool)
{
    return !m_ready;
}

} // namespace browser
