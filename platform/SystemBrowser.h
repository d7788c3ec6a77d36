#pragma once

#include <QUrl>

namespace platform {

// The user's default web browser, outside the program, or for an address of another scheme the
// desktop's handler of that scheme. Tests record the address through its seam instead of starting
// anything.
class SystemBrowser
{
public:
    static bool open(const QUrl &url);
};

} // namespace platform
