#pragma once

#include <QUrl>

#include <functional>

namespace platform {

// The user's default web browser, outside the program. Tests install an opener that records the
// address instead of starting a browser.
class SystemBrowser
{
public:
    using Opener = std::function<bool(const QUrl &)>;

    static bool open(const QUrl &url);
    static void setOpener(Opener opener);

private:
    static inline Opener s_opener;
};

} // namespace platform
