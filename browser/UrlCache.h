#pragma once

#include <QString>

namespace browser {

// The cache the browsers load from. Removing an address makes its next load come from the server;
// other addresses keep their cached copies.
class UrlCache
{
public:
    static void removeEntry(const QString &url);
};

} // namespace browser
