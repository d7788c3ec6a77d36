#include "platform/SystemBrowser.h"

#include <QDesktopServices>

#include <utility>

namespace platform {

namespace {
SystemBrowser::Opener &opener()
{
    static SystemBrowser::Opener instance;
    return instance;
}
} // namespace

bool SystemBrowser::open(const QUrl &url)
{
    if (opener())
        return opener()(url);
    return QDesktopServices::openUrl(url);
}

void SystemBrowser::setOpener(Opener newOpener)
{
    opener() = std::move(newOpener);
}

} // namespace platform
