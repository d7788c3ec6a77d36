/*
 * Passes each request job to the shared MovieScriptAccess, which replies to it.
 */
#include "browser/MovieCallRequests.h"

#include "browser/MovieScriptAccess.h"

namespace browser {

void MovieCallRequests::requestStarted(QWebEngineUrlRequestJob *job)
{
    MovieScriptAccess::instance().answer(job);
}

} // namespace browser
