#include "platform/SystemBrowser.h"

#include <QDesktopServices>

#include <utility>

namespace platform {

bool SystemBrowser::open(const QUrl &url)
{
    if (s_opener)
        return s_opener(url);
    return QDesktopServices::openUrl(url);
}

void SystemBrowser::setOpener(Opener newOpener)
{
    s_opener = std::move(newOpener);
}

} // namespace platform
