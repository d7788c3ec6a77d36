#pragma once

#include <QFile>
#include <QString>

namespace browser {

// The source of one of the scripts the browsers run in pages, from the program's resources.
inline QString pageScriptSource(const char *fileName)
{
    QFile file(QStringLiteral(":/browser/scripts/") + QLatin1String(fileName));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("The page script %s is missing from the program's resources.", fileName);
    return QString::fromUtf8(file.readAll());
}

} // namespace browser
