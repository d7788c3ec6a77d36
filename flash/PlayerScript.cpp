#include "flash/PlayerScript.h"

#include <QFile>
#include <QString>

namespace flash {

namespace {
QByteArray resource(const char *name)
{
    QFile file(QStringLiteral(":/flash-player/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("The player script's part %s is missing from the program's resources.", name);
    return file.readAll();
}
} // namespace

QByteArray PlayerScript::source()
{
    static const QByteArray joined = [] {
        QByteArray parts;
        for (const char *part : {"player-navigation.js", "player-line.js", "player-requests.js", "player-module.js", "player-movie.js"})
            parts += resource(part) + '\n';
        QByteArray script = resource("flash-player.js");
        const QByteArray place("/* xysc-player-parts */");
        if (script.count(place) != 1)
            qFatal("The player script has no single place for its parts.");
        return script.replace(place, parts);
    }();
    return joined;
}

} // namespace flash
