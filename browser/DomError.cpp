#include "browser/DomError.h"

namespace browser {

DomError DomError::cannotReach(const QString &what, const QString &reason)
{
    //: %1 is what was read or written, as "Document.Body.innerHTML"; %2 is why it could not be.
    return DomError(tr("Cannot reach %1: %2.").arg(what, reason));
}

DomError DomError::browserGone()
{
    return DomError(tr("The browser is no longer there."));
}

} // namespace browser
