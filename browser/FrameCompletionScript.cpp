#include "browser/FrameCompletionScript.h"

#include <QUuid>
#include <QWebEngineScript>

namespace browser {

namespace {
const QString &reportPrefix()
{
    static const QString prefix = QStringLiteral("xysc-frame-complete:")
        + QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char(':');
    return prefix;
}
} // namespace

QWebEngineScript FrameCompletionScript::script()
{
    QWebEngineScript script;
    script.setName(QStringLiteral("xysc-frame-completion"));
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setRunsOnSubFrames(true);
    script.setSourceCode(QStringLiteral(R"JS(
(function () {
    if (window.top === window)
        return;
    var host = null;
    try { host = window.frameElement; } catch (e) {}
    if (host && (host.tagName === 'EMBED' || host.tagName === 'OBJECT'))
        return;
    window.addEventListener('load', function () {
        console.log('%1' + location.href);
    });
})();
)JS").arg(reportPrefix()));
    return script;
}

QString FrameCompletionScript::completedFrameUrl(const QString &consoleMessage)
{
    if (!consoleMessage.startsWith(reportPrefix()))
        return QString();
    return consoleMessage.mid(reportPrefix().size());
}

} // namespace browser
