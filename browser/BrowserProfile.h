#pragma once

#include <QString>

class QWebEngineProfile;

namespace browser {

// The one browser profile every browser of the program shares, so a sign-in made in one is seen by
// all. Its cookies and cache live in the user's data folder and persist between runs.
class BrowserProfile
{
public:
    static QWebEngineProfile *shared();

    // Keeps the profile's files under another folder; must be called before the first browser is
    // made. Tests use a throwaway folder so they never touch the user's profile.
    static void setStorageRoot(const QString &folder);

    // Removes the address from the cache the browsers load from: its next load is fetched from the
    // server (Qt WebEngine removes no single entry, so that one request bypasses the cache). Other
    // addresses keep their cached copies.
    static void removeCacheEntry(const QString &url);
};

} // namespace browser
