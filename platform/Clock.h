#pragma once

#include <QDateTime>

#include <functional>
#include <utility>

namespace platform {

// The local wall clock. Tests replace its source to read a chosen moment.
class Clock
{
public:
    using Source = std::function<QDateTime()>;

    static QDateTime localNow() { return source() ? source()() : QDateTime::currentDateTime(); }
    static void setSource(Source newSource) { source() = std::move(newSource); }

private:
    static Source &source()
    {
        static Source instance;
        return instance;
    }
};

} // namespace platform
