#include "flash/EmulatorModuleKeeper.h"

#include "flash/FlashEmulatorScheme.h"

namespace flash {

EmulatorModuleKeeper::EmulatorModuleKeeper(QWebEngineProfile *profile, const QString &playerHost, QObject *parent)
    : QWebEnginePage(profile, parent)
    , m_playerHost(playerHost)
{
    setAudioMuted(true);
    // Should the site's renderer go down, the page goes with it; the next movie that plays makes another.
    connect(this, &QWebEnginePage::renderProcessTerminated, this, &QObject::deleteLater);
    load(addressFor(playerHost));
}

QUrl EmulatorModuleKeeper::addressFor(const QString &playerHost)
{
    QUrl address;
    address.setScheme(QLatin1String(FlashEmulatorScheme::Name));
    address.setHost(playerHost);
    address.setPath(QStringLiteral("/keeper.html"));
    return address;
}

bool EmulatorModuleKeeper::acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame)
{
    return isMainFrame && url == addressFor(m_playerHost);
}

} // namespace flash
