#include "browser/FlashStandinScript.h"

#include "browser/IsolatedWorldScript.h"
#include "browser/PageScriptSource.h"

#include <QWebEngineScript>

namespace browser {

const char *const FlashStandinScript::FrameName = "xysc-flash-standin";

QWebEngineScript FlashStandinScript::script()
{
    const QString source = pageScriptSource("flash-standin.js").arg(QLatin1String(FrameName));
    return isolatedWorldScript(QStringLiteral("xysc-flash-standin"), source, false);
}

} // namespace browser
