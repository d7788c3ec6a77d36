#include "browser/FrameCompletionScript.h"

#include "browser/EngineSecret.h"
#include "browser/FlashStandinScript.h"
#include "browser/IsolatedWorldScript.h"
#include "browser/PageScriptSource.h"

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
    const QString source =
        pageScriptSource("frame-completion.js").arg(reportPrefix(), QLatin1String(FlashStandinScript::FrameName));
    return isolatedWorldScript(QStringLiteral("xysc-frame-completion"), source, true);
}

QString FrameCompletionScript::completedFrameUrl(const QString &consoleMessage)
{
    if (!consoleMessage.startsWith(reportPrefix()))
        return QString();
    return consoleMessage.mid(reportPrefix().size());
}

} // namespace browser
