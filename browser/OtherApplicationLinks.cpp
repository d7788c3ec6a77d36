#include "browser/OtherApplicationLinks.h"

#include "browser/FlashEmulatorScheme.h"

#include <QUrl>

namespace browser {

const QStringList &OtherApplicationLinks::insideSchemes()
{
    static const QStringList schemes{
        QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("ftp"), QStringLiteral("ws"), QStringLiteral("wss"),
        QStringLiteral("about"), QStringLiteral("blob"), QStringLiteral("data"), QStringLiteral("file"),
        QStringLiteral("filesystem"), QStringLiteral("javascript"), QStringLiteral("view-source"),
        QStringLiteral("chrome"), QStringLiteral("qrc"), QLatin1String(FlashEmulatorScheme::Name)};
    return schemes;
}

bool OtherApplicationLinks::isOtherApplicationAddress(const QUrl &url)
{
    return url.isValid() && !url.scheme().isEmpty() && !insideSchemes().contains(url.scheme(), Qt::CaseInsensitive);
}

} // namespace browser
