#pragma once

#include <QByteArray>
#include <QString>

class QWebEngineProfile;

namespace browser {

// The program's own URL scheme, under which the browsers load the bundled Flash emulator (Ruffle)
// and the page that plays a movie in it, from the program's resources. Its one host is "player".
class FlashEmulatorScheme
{
public:
    static const char *const Name;

    // Must be called before the application object is made, as the engine requires.
    static void registerScheme();
    // Makes the profile's browsers answer the scheme's addresses.
    static void installOn(QWebEngineProfile *profile);

    // The page that plays one movie, sent to it by the page that embeds it.
    static QString playerPageUrl();
};

} // namespace browser
