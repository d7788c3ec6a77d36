/*
 * Builds the script that reports from inside pages and reads its reports back out of console
 * messages. Both directions share one prefix and the same kind names, so a report has the form
 * prefix, kind, colon, address. A message without the prefix, or with an unknown kind, yields
 * NoReport.
 */
#include "browser/PageReportScript.h"

#include "browser/EngineSecret.h"
#include "browser/FlashStandinScript.h"
#include "browser/IsolatedWorldScript.h"
#include "browser/OtherApplicationLinks.h"
#include "browser/PageScriptSource.h"

#include <QWebEngineScript>

namespace browser {

namespace {
const QString &reportPrefix()
{
    return PageReportScript::prefix();
}

// Given to the script and compared in reportIn, so the two sides cannot drift apart.
const QString FrameCompleteName = QStringLiteral("frame-complete");
const QString LinkClickedName = QStringLiteral("other-application-link");
} // namespace

const QString PageReportScript::MovieScriptAccessName = QStringLiteral("movie-script-access");
const QString PageReportScript::MovieHostRequestName = QStringLiteral("movie-host-request");

const QString &PageReportScript::prefix()
{
    // Built at the first call and kept, so the scripts and reportIn use the same text for the
    // whole run.
    static const QString prefix = QStringLiteral("xysc-report:") + engineSecret() + QLatin1Char(':');
    return prefix;
}

QWebEngineScript PageReportScript::script()
{
    // Every page gets it, and a page is made for each new window the hidden browser drops: made once.
    static const QWebEngineScript made = isolatedWorldScript(
        QStringLiteral("xysc-page-reports"),
        pageScriptSource("page-reports.js")
            .arg(reportPrefix(), QLatin1String(FlashStandinScript::FrameName), FrameCompleteName, LinkClickedName,
                 OtherApplicationLinks::insideSchemes().join(QLatin1Char('|'))),
        true);
    return made;
}

PageReportScript::Report PageReportScript::reportIn(const QString &consoleMessage)
{
    if (!consoleMessage.startsWith(reportPrefix()))
        return {};
    const QString report = consoleMessage.mid(reportPrefix().size());
    // Only the first colon separates, as the address has colons of its own:
    // "frame-complete:about:blank" gives the kind "frame-complete" and the address "about:blank".
    const qsizetype colon = report.indexOf(QLatin1Char(':'));
    const QString kind = report.left(colon);
    const QString url = report.mid(colon + 1);
    if (kind == FrameCompleteName)
        return {FrameComplete, url};
    if (kind == LinkClickedName)
        return {OtherApplicationLinkClicked, url};
    if (kind == MovieScriptAccessName)
        return {MovieScriptAccessGranted, url};
    if (kind == MovieHostRequestName)
        return {MovieHostRequest, url};
    return {};
}

} // namespace browser
