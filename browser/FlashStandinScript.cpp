/*
 * Builds two scripts that run when a document is created, each made on first use and handed out as
 * a copy. One goes to the isolated world with its settings filled into the source text, the other
 * to the page's own world.
 */
#include "browser/FlashStandinScript.h"

#include "browser/FlashEmulatorScheme.h"
#include "browser/IsolatedWorldScript.h"
#include "browser/PageReportScript.h"
#include "browser/PageScriptSource.h"

#include <QWebEngineScript>

namespace browser {

const char *const FlashStandinScript::FrameName = "xysc-flash-standin";

// Each arg() call fills the lowest-numbered markers still left in the source, so the order of this
// chain must match the numbering in flash-standin.js.
QWebEngineScript FlashStandinScript::script()
{
    // Every page gets it, and a page is made for each new window the hidden browser drops: made once.
    static const QWebEngineScript made = isolatedWorldScript(
        QStringLiteral("xysc-flash-standin"),
        pageScriptSource("flash-standin.js")
            .arg(QLatin1String(FrameName), QLatin1String(FlashEmulatorScheme::Name))
            .arg(FlashEmulatorScheme::PlayerHostLabelLength)
            .arg(MovieSizeCap)
            .arg(PageReportScript::prefix(), PageReportScript::MovieScriptAccessName, PageReportScript::MovieHostRequestName),
        false);
    return made;
}

QWebEngineScript FlashStandinScript::callbackScript()
{
    static const QWebEngineScript made = [] {
        QWebEngineScript script;
        script.setName(QStringLiteral("xysc-flash-callbacks"));
        script.setWorldId(QWebEngineScript::MainWorld);
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        // Only the top-level document gets the callbacks, not its frames.
        script.setRunsOnSubFrames(false);
        script.setSourceCode(pageScriptSource("flash-callbacks.js"));
        return script;
    }();
    return made;
}

} // namespace browser
