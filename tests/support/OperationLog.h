#pragma once

#include <QString>
#include <QStringList>

// What the scripted browsers and the other test seams were asked to do, in order, one line each
// ("WbVideo.Navigate http://...", "Cache.remove http://...").
class OperationLog
{
public:
    static void add(const QString &entry);
    static QStringList entries();
    // The entries that start with the prefix.
    static QStringList matching(const QString &prefix);
    static void clear();
};
