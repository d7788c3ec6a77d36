#pragma once

#include "platform/Seams.h"

#include <QDateTime>

namespace platform {

// The local wall clock; tests read a chosen moment through its seam.
class Clock
{
public:
    static QDateTime localNow()
    {
        const auto &clock = Seams::current().clock;
        return clock ? clock() : QDateTime::currentDateTime();
    }
};

} // namespace platform
