#include "browser/BrowserEngineFactory.h"

#include "browser/WebEngineBrowser.h"

#include <utility>

namespace browser {

namespace {
BrowserEngineFactory::Creator &creator()
{
    static BrowserEngineFactory::Creator instance;
    return instance;
}
} // namespace

std::unique_ptr<BrowserEngine> BrowserEngineFactory::create()
{
    if (creator())
        return creator()();
    return std::make_unique<WebEngineBrowser>();
}

void BrowserEngineFactory::setCreator(Creator newCreator)
{
    creator() = std::move(newCreator);
}

} // namespace browser
