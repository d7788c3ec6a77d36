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
    // Every page gets it, and a page is made for each new window the hidden browser drops: made once.
    static const QWebEngineScript made = isolatedWorldScript(
        QStringLiteral("xysc-frame-completion"),
        pageScriptSource("frame-completion.js").arg(reportPrefix(), QLatin1String(FlashStandinScript::FrameName)), true);
    return made;
}

QString FrameCompletionScript::completedFrameUrl(const QString &consoleMessage)
{
    if (!consoleMessage.startsWith(reportPrefix()))
        return QString();
    return consoleMessage.mid(reportPrefix().size());
}

} // namespace browser
