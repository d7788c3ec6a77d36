#include "browser/FlashEmulatorScheme.h"

#include "browser/FlashEmulatorFiles.h"

#include <QCoreApplication>
#include <QWebEngineProfile>
#include <QWebEngineUrlScheme>

namespace browser {

const char *const FlashEmulatorScheme::Name = "xysc-flash";

void FlashEmulatorScheme::registerScheme()
{
    QWebEngineUrlScheme scheme(Name);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // A secure context, as the emulator's audio wants. Not a local scheme: the web pages that embed
    // a movie must be allowed to show it in a frame. Nothing but its own pages may read its files.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

void FlashEmulatorScheme::installOn(QWebEngineProfile *profile)
{
    profile->installUrlSchemeHandler(Name, new FlashEmulatorFiles(profile));
}

QString FlashEmulatorScheme::playerPageUrl()
{
    return QLatin1String(Name) + QStringLiteral("://player/player.html");
}

} // namespace browser
