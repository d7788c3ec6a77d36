/*
 * Reads the seam on every call, so a replacement affects only engines created later; the caller
 * owns the result.
 */
#include "browser/BrowserEngineFactory.h"

#include "browser/WebEngineBrowser.h"
#include "platform/Seams.h"

namespace browser {

std::unique_ptr<BrowserEngine> BrowserEngineFactory::create()
{
    if (const auto &create = platform::Seams::current().browserEngine)
        return create();
    return std::make_unique<WebEngineBrowser>();
}

} // namespace browser
