#pragma once

#include <QString>

namespace site {

// Whether the piece stands anywhere in the text, letter case counting. An empty piece is never found.
inline bool addressContains(const QString &text, const QString &piece)
{
    return !piece.isEmpty() && text.contains(piece, Qt::CaseSensitive);
}

} // namespace site
