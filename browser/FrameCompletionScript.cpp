#include "browser/FrameCompletionScript.h"

#include "browser/EngineSecret.h"
#include "browser/FlashStandinScript.h"
#include "browser/IsolatedWorldScript.h"

#include <QWebEngineScript>

namespace browser {

namespace {
const QString &reportPrefix()
{
    static const QString prefix = QStringLiteral("xysc-frame-complete:") + engineSecret() + QLatin1Char(':');
    return prefix;
}
} // namespace

QWebEngineScript FrameCompletionScript::script()
{
    return isolatedWorldScript(QStringLiteral("xysc-frame-completion"), QStringLiteral(R"JS(
(function () {
    // The page itself, and the nested pages that stand in for a plug-in, are not reported here.
    if (window.top === window || window.name === '%2')
        return;
    var host = null;
    try { host = window.frameElement; } catch (e) {}
    if (host && (host.tagName === 'EMBED' || host.tagName === 'OBJECT'))
        return;
    window.addEventListener('load', function () {
        console.log('%1' + location.href);
    });
})();
)JS").arg(reportPrefix(), QLatin1String(FlashStandinScript::FrameName)), true);
}

QString FrameCompletionScript::completedFrameUrl(const QString &consoleMessage)
{
    if (!consoleMessage.startsWith(reportPrefix()))
        return QString();
    return consoleMessage.mid(reportPrefix().size());
}

} // namespace browser
