#pragma once

#include <QString>
#include <QStringList>

class QUrl;

namespace browser {

// The schemes a page may reach inside the program: the web's, the browser's own and the program's. A
// link of any other scheme belongs to another application (mail, a chat program), which only the user
// may hand it to.
class OtherApplicationLinks
{
public:
    static constexpr int ShownAddressLength = 200;

    static const QStringList &insideSchemes();
    static bool isOtherApplicationAddress(const QUrl &url);

    // The address as the user is shown it before it is handed on: on one line, every character that
    // is not plainly visible (controls, line and paragraph separators, format and bidirectional marks,
    // spaces other than the ASCII one) as a \uXXXX escape, so that a page can neither add lines to the
    // question nor turn its text around; at most ShownAddressLength characters, the rest an ellipsis.
    static QString shownAddress(const QUrl &url);
};

} // namespace browser
