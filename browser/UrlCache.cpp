/*
 * Removes one address from the cache, through the cacheRemoval seam if set, otherwise through
 * BrowserProfile.
 */
#include "browser/UrlCache.h"

#include "browser/BrowserProfile.h"
#include "platform/Seams.h"

namespace browser {

void UrlCache::removeEntry(const QString &url)
{
    if (const auto &remove = platform::Seams::current().cacheRemoval)
        remove(url);
    else
        BrowserProfile::removeCacheEntry(url);
}

} // namespace browser
