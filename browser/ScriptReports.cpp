/*
 * Writes and recognises the openings of console lines that carry reports. leadIn() joins the run's
 * prefix, the kind's name and a colon; reportIn() takes the same form apart, using the same table
 * of names.
 */
#include "browser/ScriptReports.h"

#include <QUuid>

namespace browser {

namespace {
const QString &prefix()
{
    // Made at the first call and then kept: with a new value per call, reportIn() would not
    // recognise what leadIn() gave out.
    static const QString prefix = QStringLiteral("xysc-report:xysc-") + QUuid::createUuid().toString(QUuid::Id128)
        + QLatin1Char(':');
    return prefix;
}

struct KindName
{
    ScriptReports::Kind kind;
    QLatin1String name;
};

// A name must hold no colon, since reportIn() ends it at the first one.
constexpr KindName kindNames[] = {
    {ScriptReports::FrameComplete, QLatin1String("frame-complete")},
    {ScriptReports::OtherApplicationLinkClicked, QLatin1String("other-application-link")},
    {ScriptReports::MovieLineOpened, QLatin1String("movie-line")},
};
} // namespace

QString ScriptReports::leadIn(Kind kind)
{
    for (const KindName &known : kindNames) {
        if (known.kind == kind)
            return prefix() + known.name + QLatin1Char(':');
    }
    Q_ASSERT_X(false, "ScriptReports::leadIn", "a kind of report without a name");
    return QString();
}

ScriptReports::Report ScriptReports::reportIn(const QString &consoleMessage)
{
    if (!consoleMessage.startsWith(prefix()))
        return {};
    const QStringView report = QStringView(consoleMessage).mid(prefix().size());
    // Only the first colon separates, so the detail may contain more: "movie-line:a:b" after the
    // prefix gives MovieLineOpened and "a:b".
    const qsizetype colon = report.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return {};
    const QStringView name = report.left(colon);
    for (const KindName &known : kindNames) {
        if (name == known.name)
            return {known.kind, report.mid(colon + 1).toString()};
    }
    return {};
}

} // namespace browser
