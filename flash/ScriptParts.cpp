/*
 * Builds one script text from several resource files, and ends the program through qFatal when a
 * file cannot be opened.
 */
#include "flash/ScriptParts.h"

#include <QFile>

namespace flash {

namespace {
QString resource(const QString &name)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("The page script %s is missing from the program's resources.", qPrintable(name));
    return QString::fromUtf8(file.readAll());
}
} // namespace

QString ScriptParts::join(const QString &script, const QStringList &parts, const QString &place)
{
    QString joined;
    // The newline keeps a line comment that ends one part from swallowing the start of the next.
    for (const QString &part : parts)
        joined += resource(part) + QLatin1Char('\n');
    QString whole = resource(script);
    // Checked first because replace() fills every occurrence, or silently none.
    if (whole.count(place) != 1)
        qFatal("The page script %s has no single place for its parts.", qPrintable(script));
    return whole.replace(place, joined);
}

} // namespace flash
