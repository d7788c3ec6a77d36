/*
 * Turns a wall-clock time into a day count with fraction, shifts it to 1970, scales it to seconds
 * and rounds.
 */
#include "site/LocalUnixSeconds.h"

#include "platform/Clock.h"

#include <cfenv>
#include <cmath>

namespace site {

namespace {
constexpr double DaysFrom1899To1970 = 25569.0;
constexpr double SecondsPerDay = 86400.0;
constexpr double MillisecondsPerDay = 86400000.0;

double dayCountSince1899(const QDateTime &wallClock)
{
    static const QDate epoch(1899, 12, 30);
    const double days = static_cast<double>(epoch.daysTo(wallClock.date()));
    const double fraction = wallClock.time().msecsSinceStartOfDay() / MillisecondsPerDay;
    return days + fraction;
}

double roundHalfToEven(double value)
{
    // nearbyint follows the thread's rounding mode, so the mode is set for the call and then put
    // back.
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(previous);
    return rounded;
}
} // namespace

qint64 LocalUnixSeconds(const QDateTime &localWallClock)
{
    // Noon on 1970-01-02 is day 25570.5, which leaves 1.5 days, or 129600 seconds.
    const double seconds = (dayCountSince1899(localWallClock) - DaysFrom1899To1970) * SecondsPerDay;
    return static_cast<qint64>(roundHalfToEven(seconds));
}

qint64 LocalUnixSeconds()
{
    return LocalUnixSeconds(platform::Clock::localNow());
}

} // namespace site
