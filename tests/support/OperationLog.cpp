/*
 * Keeps one list of lines for the whole process, created on first use and without a lock; entries
 * stay until clear() runs.
 */
#include "tests/support/OperationLog.h"

namespace {
QStringList &store()
{
    static QStringList entries;
    return entries;
}
} // namespace

void OperationLog::add(const QString &entry)
{
    store().append(entry);
}

QStringList OperationLog::entries()
{
    return store();
}

QStringList OperationLog::matching(const QString &prefix)
{
    QStringList found;
    for (const QString &entry : store()) {
        if (entry.startsWith(prefix))
            found.append(entry);
    }
    return found;
}

void OperationLog::clear()
{
    store().clear();
}
