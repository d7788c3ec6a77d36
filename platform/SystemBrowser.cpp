/*
 * Hands an address to the desktop, or to the seam when one is set.
 */
#include "platform/SystemBrowser.h"

#include "platform/Seams.h"

#include <QDesktopServices>

namespace platform {

bool SystemBrowser::open(const QUrl &url)
{
    if (const auto &opener = Seams::current().systemBrowser)
        return opener(url);
    return QDesktopServices::openUrl(url);
}

} // namespace platform
