/*
 * Defines the abstract engine's constructor and destructor, which add no work.
 */
#include "browser/BrowserEngine.h"

namespace browser {

BrowserEngine::BrowserEngine(QObject *parent)
    : QObject(parent)
{
}

BrowserEngine::~BrowserEngine() = default;

} // namespace browser
