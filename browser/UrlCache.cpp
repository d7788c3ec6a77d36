#include "browser/UrlCache.h"

#include "browser/BrowserProfile.h"

#include <utility>

namespace browser {

void UrlCache::removeEntry(const QString &url)
{
    if (s_remover)
        s_remover(url);
    else
        BrowserProfile::removeCacheEntry(url);
}

void UrlCache::setRemover(Remover newRemover)
{
    s_remover = std::move(newRemover);
}

} // namespace browser
