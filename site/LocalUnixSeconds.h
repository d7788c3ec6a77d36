#pragma once

#include <QDateTime>
#include <QtGlobal>

namespace site {

// Seconds from 1970-01-01 00:00:00 to the given moment, both read as local wall-clock times with no
// time-zone correction (so on a clock at UTC+8 this is eight hours ahead of Unix time). The moment is
// taken as a day count with fraction since 1899-12-30, as the website's clients have always sent it,
// and rounded to the nearest second with halves going to the even neighbour.
qint64 LocalUnixSeconds(const QDateTime &localWallClock);

// The same for the present moment of the application clock.
qint64 LocalUnixSeconds();

} // namespace site
