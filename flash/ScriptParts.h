#pragma once

#include <QString>
#include <QStringList>

namespace flash {

// A page script of one closure whose parts, each a concern of its own, are files of their own: the
// parts, in their order, take the script's one place for them. All are the program's resources.
class ScriptParts
{
public:
    static QString join(const QString &script, const QStringList &parts, const QString &place);
};

} // namespace flash
