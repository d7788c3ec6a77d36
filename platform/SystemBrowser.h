#pragma once

#include <QUrl>

namespace platform {

// The user's default web browser, outside the program. Tests record the address through its seam
// instead of starting a browser.
class SystemBrowser
{
public:
    static bool open(const QUrl &url);
};

} // namespace platform
