/*
 * Passes each request of the scheme to the shared MovieScriptAccess instance, unchanged.
 */
#include "flash/MovieCallRequests.h"

#include "flash/MovieScriptAccess.h"

namespace flash {

void MovieCallRequests::requestStarted(QWebEngineUrlRequestJob *job)
{
    MovieScriptAccess::instance().answer(job);
}

} // namespace flash
