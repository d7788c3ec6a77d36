#include "browser/PageScripts.h"

#include "browser/OtherApplicationLinks.h"
#include "browser/ScriptReports.h"
#include "flash/FlashEmulatorScheme.h"
#include "flash/PlayerSettings.h"
#include "flash/ScriptParts.h"

#include <QFile>
#include <QWebEngineScript>

namespace browser {

namespace {
// The window name of the nested pages that stand in for a movie. It is no secret: the movie's page can
// read it, and a page that gives its own frames this name only hides their completions.
const QLatin1String FlashStandinFrameName("xysc-flash-standin");
// The most of a movie's answer that the stand-in reads; a longer one is not played.
constexpr int MovieSizeCap = 64 * 1024 * 1024;

// A script of the browsers' own (browser/scripts) or of the Flash player's (flash/scripts).
QString sourceOf(const char *resource)
{
    QFile file{QString::fromLatin1(resource)};
    if (!file.open(QIODevice::ReadOnly))
        qFatal("The page script %s is missing from the program's resources.", resource);
    return QString::fromUtf8(file.readAll());
}
} // namespace

namespace {
// The Flash stand-in, in the parts it is read from.
QString standinSource()
{
    return flash::ScriptParts::join(QStringLiteral(":/flash/scripts/flash-standin.js"),
                                    {QStringLiteral(":/flash/scripts/standin-markup.js"), QStringLiteral(":/flash/scripts/standin-layout.js"),
                                     QStringLiteral(":/flash/scripts/standin-line.js"), QStringLiteral(":/flash/scripts/standin-requests.js"),
                                     QStringLiteral(":/flash/scripts/standin-connection.js"), QStringLiteral(":/flash/scripts/standin-spare.js")},
                                    QStringLiteral("/* xysc-standin-parts */"));
}

// The frame script's source, filled in once.
const QString &frameScriptSource()
{
    static const QString source = [] {
        const QString frameName = FlashStandinFrameName;
        const QString reports = sourceOf(":/browser/scripts/page-reports.js")
                                    .arg(ScriptReports::leadIn(ScriptReports::FrameComplete),
                                         ScriptReports::leadIn(ScriptReports::OtherApplicationLinkClicked), frameName,
                                         OtherApplicationLinks::insideSchemes().join(QLatin1Char('|')));
        const QString standin = standinSource()
                                    .arg(frameName, QLatin1String(flash::FlashEmulatorScheme::Name),
                                         QString::number(flash::FlashEmulatorScheme::PlayerHostLabelLength),
                                         QString::number(MovieSizeCap),
                                         ScriptReports::leadIn(ScriptReports::MovieLineOpened),
                                         QLatin1String(flash::FlashEmulatorScheme::CallsName),
                                         QString::number(flash::PlayerSettings::renewalTimeoutSeconds()));
        // A frame is given the script twice (the profile's and its page's); it runs once.
        return QStringLiteral("if (!window.xyscFrameScriptRan) {\nwindow.xyscFrameScriptRan = true;\n") + reports
            + QLatin1Char('\n') + standin + QStringLiteral("\n}\n");
    }();
    return source;
}

// A script of every frame of every document, from its creation.
QWebEngineScript everyFrameScript(const QString &name, quint32 world, const QString &source)
{
    QWebEngineScript script;
    script.setName(name);
    script.setWorldId(world);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setRunsOnSubFrames(true);
    script.setSourceCode(source);
    return script;
}

QWebEngineScript makeFrameScript(const QString &name)
{
    return everyFrameScript(name, QWebEngineScript::ApplicationWorld, frameScriptSource());
}

QWebEngineScript makeFlashPluginScript(const QString &name)
{
    // Read once: a page is made for each new window the hidden browser takes.
    // A frame is given the script twice (the profile's and its page's); it runs once.
    static const QString source = QStringLiteral("if (!(navigator.plugins[0] && navigator.plugins[0].name === 'Shockwave Flash')) {\n") + sourceOf(":/flash/scripts/flash-plugin.js")
        + QLatin1Char('\n') + sourceOf(":/flash/scripts/flash-callbacks.js") + QStringLiteral("\n}\n");
    return everyFrameScript(name, QWebEngineScript::MainWorld, source);
}
} // namespace

QWebEngineScript PageScripts::flashPluginScript()
{
    static const QWebEngineScript made = makeFlashPluginScript(QStringLiteral("xysc-flash-plugin"));
    return made;
}

QWebEngineScript PageScripts::flashPluginScriptForPage()
{
    return makeFlashPluginScript(QStringLiteral("xysc-flash-plugin-page"));
}

QWebEngineScript PageScripts::frameScript()
{
    // Made once: the profile takes it once, and a page is made for each new window the hidden browser
    // lets go of.
    static const QWebEngineScript made = makeFrameScript(QStringLiteral("xysc-frame"));
    return made;
}

// The engine's renderer knows a script by the object it was made as, whoever gives it: copies of the
// profile's script, or of one page's, would be one script there, and a page's scripts, cleared when
// its document moves to another renderer, would take the other's with them.
QWebEngineScript PageScripts::frameScriptForPage()
{
    return makeFrameScript(QStringLiteral("xysc-frame-page"));
}

QString PageScripts::domBridge()
{
    static const QString source = sourceOf(":/browser/scripts/dom-bridge.js");
    return source;
}


} // namespace browser
