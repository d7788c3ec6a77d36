/*
 * Builds the text on the first call; later calls return that same string.
 */
#include "browser/EngineSecret.h"

#include <QUuid>

namespace browser {

const QString &engineSecret()
{
    static const QString secret = QStringLiteral("xysc-") + QUuid::createUuid().toString(QUuid::Id128);
    return secret;
}

} // namespace browser
