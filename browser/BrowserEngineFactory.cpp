#include "browser/BrowserEngineFactory.h"

#include "browser/WebEngineBrowser.h"

#include <utility>

namespace browser {

std::unique_ptr<BrowserEngine> BrowserEngineFactory::create()
{
    if (s_creator)
        return s_creator();
    return std::make_unique<WebEngineBrowser>();
}

void BrowserEngineFactory::setCreator(Creator newCreator)
{
    s_creator = std::move(newCreator);
}

} // namespace browser
