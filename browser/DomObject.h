#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoroTask>

namespace browser {

class BrowserEngine;

// A late-bound reference into a browser's document: a path of member names from the browser object.
// Nothing is looked up until a member is read or written, and each read or write walks the path
// from the browser again. Reads and writes are awaited: the page answers from the event loop.
class DomObject
{
public:
    DomObject(BrowserEngine *engine, QStringList path);

    DomObject member(const QString &name) const;
    DomObject operator[](const QString &name) const { return member(name); }

    QCoro::Task<QString> get(const QString &memberName) const;
    QCoro::Task<> set(const QString &memberName, const QString &value) const;

    const QStringList &path() const { return m_path; }

private:
    BrowserEngine *liveEngine() const;

    QPointer<BrowserEngine> m_engine;
    QStringList m_path;
};

} // namespace browser
