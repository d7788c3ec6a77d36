#pragma once

#include <QString>

#include <ostream>

// Failure messages show a QString as its text, not as a list of UTF-16 units.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
