#include "browser/UrlCache.h"

#include "browser/BrowserProfile.h"

#include <utility>

namespace browser {

namespace {
UrlCache::Remover &remover()
{
    static UrlCache::Remover instance;
    return instance;
}
} // namespace

void UrlCache::removeEntry(const QString &url)
{
    if (remover())
        remover()(url);
    else
        BrowserProfile::removeCacheEntry(url);
}

void UrlCache::setRemover(Remover newRemover)
{
    remover() = std::move(newRemover);
}

} // namespace browser
