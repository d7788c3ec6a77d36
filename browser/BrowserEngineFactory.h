#pragma once

#include <memory>

namespace browser {

class BrowserEngine;

// Creates the engine of each new browser control: Qt WebEngine unless a test puts its own in the seam.
class BrowserEngineFactory
{
public:
    static std::unique_ptr<BrowserEngine> create();
};

} // namespace browser
