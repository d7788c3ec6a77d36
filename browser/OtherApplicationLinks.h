#pragma once

#include <QStringList>

class QUrl;

namespace browser {

// The schemes a page may reach inside the program: the web's, the browser's own and the program's. A
// link of any other scheme belongs to another application (mail, a chat program), which only the user
// may hand it to.
class OtherApplicationLinks
{
public:
    static const QStringList &insideSchemes();
    static bool isOtherApplicationAddress(const QUrl &url);
};

} // namespace browser
