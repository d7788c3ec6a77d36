#pragma once

#include <QString>
#include <QStringList>

namespace browser {

// One late-bound write into a browser's document: the object reached by path from the browser object
// ("Document", "Body", ...), the member written, and the value it gets.
struct MemberWrite
{
    QStringList path;
    QString member;
    QString value;
};

} // namespace browser
