#pragma once

#include <functional>
#include <memory>

namespace browser {

class BrowserEngine;

// Creates the engine of each new browser control: Qt WebEngine unless a test installs its own.
class BrowserEngineFactory
{
public:
    using Creator = std::function<std::unique_ptr<BrowserEngine>()>;

    static std::unique_ptr<BrowserEngine> create();
    static void setCreator(Creator creator);

private:
    static inline Creator s_creator;
};

} // namespace browser
