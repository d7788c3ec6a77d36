#include "browser/DomObject.h"

#include "browser/BrowserEngine.h"
#include "browser/DomError.h"

#include <utility>

namespace browser {

DomObject::DomObject(BrowserEngine *engine, QStringList path)
    : m_engine(engine), m_path(std::move(path))
{
}

DomObject DomObject::member(const QString &name) const
{
    QStringList longer = m_path;
    longer.append(name);
    return DomObject(m_engine.data(), longer);
}

// Not coroutines themselves: the engine's coroutine gets copies of the path and names, so the access
// does not depend on this object, which is often a temporary of the awaiting expression.
QCoro::Task<QString> DomObject::get(const QString &memberName) const
{
    return liveEngine()->readMember(m_path, memberName);
}

QCoro::Task<> DomObject::set(const QString &memberName, const QString &value) const
{
    return liveEngine()->writeMember(m_path, memberName, value);
}

BrowserEngine *DomObject::liveEngine() const
{
    if (!m_engine)
        throw DomError(QStringLiteral("The browser is no longer there."));
    return m_engine.data();
}

} // namespace browser
