#pragma once

#include <QString>
#include <QUrl>

namespace flash {

// An address's web origin as pages name it (location.origin): scheme, host and a port other than the
// scheme's own, with nothing after them.
inline QString originOf(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
        .toString(QUrl::FullyEncoded);
}

} // namespace flash
