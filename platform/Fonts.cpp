/*
 * Fills Qt's application-wide substitution table for one font family.
 */
#include "platform/Fonts.h"

#include <QFont>
#include <QStringList>

namespace platform {

void installFontFallbacks()
{
    const QStringList fallbacks = {
        QStringLiteral("SimSun"),
        QStringLiteral("NSimSun"),
        QStringLiteral("Noto Serif CJK SC"),
        QStringLiteral("Noto Sans CJK SC"),
        QStringLiteral("WenQuanYi Zen Hei"),
        QStringLiteral("AR PL UMing CN"),
    };
    // Adds to the family's list and skips names already there, so a second call changes nothing.
    QFont::insertSubstitutions(QStringLiteral("宋体"), fallbacks);
}

} // namespace platform
