#pragma once

#include <QByteArray>
#include <QString>

#include <ostream>

// Failure messages show a QString as its text, not as a list of UTF-16 units.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

// And a QByteArray as its bytes, not as a list of chars.
inline void PrintTo(const QByteArray &bytes, std::ostream *out)
{
    *out << '"' << bytes.toStdString() << '"';
}
