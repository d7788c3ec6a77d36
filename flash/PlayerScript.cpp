/*
 * Puts the player page's script together from the program's resources through ScriptParts and
 * hands it out as UTF-8 bytes.
 */
#include "flash/PlayerScript.h"

#include "flash/ScriptParts.h"

namespace flash {

QByteArray PlayerScript::source()
{
    // Joined at the first call and kept, so later calls read no resource. The list's order is the
    // order of the parts inside the closure.
    static const QByteArray joined = ScriptParts::join(QStringLiteral(":/flash-player/flash-player.js"),
                                                       {QStringLiteral(":/flash-player/player-navigation.js"),
                                                        QStringLiteral(":/flash-player/player-line.js"),
                                                        QStringLiteral(":/flash-player/player-requests.js"),
                                                        QStringLiteral(":/flash-player/player-module.js"),
                                                        QStringLiteral(":/flash-player/player-movie.js")},
                                                       QStringLiteral("/* xysc-player-parts */"))
                                         .toUtf8();
    return joined;
}

} // namespace flash
