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

    static QDateTime localNow() { return s_source ? s_source() : QDateTime::currentDateTime(); }
    static void setSource(Source newSource) { s_source = std::move(newSource); }

private:
    static inline Source s_source;
};

} // namespace platform
