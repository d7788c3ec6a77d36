#pragma once

#include <QString>

class QWebEngineProfile;

namespace flash {

// The program's own URL scheme, under which the browsers load the bundled Flash emulator (Ruffle)
// and the page that plays a movie in it, from the program's resources.
//
// Each origin that embeds a movie gets a player origin of its own, so that no movie shares script or
// storage (its shared objects) with another site's: the host of the player's address is the embedding
// origin itself, written in hexadecimal, in labels of at most PlayerHostLabelLength digits. The player
// page takes a movie only from a parent of that origin.
class FlashEmulatorScheme
{
public:
    static const char *const Name;
    // The scheme over which a movie and its page call each other (MovieScriptAccess), at the player
    // origin's host. Pages reach it across origins, so its answers allow any origin to read them: who
    // may ask is decided by its handler alone.
    static const char *const CallsName;
    static constexpr int PlayerHostLabelLength = 60;

    // Must be called before the application object is made, as the engine requires.
    static void registerScheme();
    // Makes the profile's browsers answer the scheme's addresses.
    static void installOn(QWebEngineProfile *profile);

    // The host of the player origin for movies the origin embeds.
    static QString playerHostFor(const QString &embeddingOrigin);
    // Whether the host is one of a player origin.
    static bool isPlayerHost(const QString &host);
};

} // namespace flash
