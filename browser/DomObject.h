#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoroTask>

namespace browser {

class BrowserEngine;

// A late-bound reference into a browser's document: a path of member names from the browser object.
// Nothing is looked up until a member is read or written, and each read or write walks the path
// from the browser again. Reads are awaited: the page answers from the event loop. Writes go to the
// page in a DomWriteBatch.
class DomObject
{
public:
    DomObject(BrowserEngine *engine, QStringList path);

    DomObject member(const QString &name) const;
    DomObject operator[](const QString &name) const { return member(name); }

    QCoro::Task<QString> get(const QString &memberName) const;

    const QStringList &path() const { return m_path; }
    // Null once the browser is gone.
    BrowserEngine *engine() const { return m_engine.data(); }

private:
    BrowserEngine *liveEngine() const;

    QPointer<BrowserEngine> m_engine;
    QStringList m_path;
};

} // namespace browser
