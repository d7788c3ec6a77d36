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

namespace {
// The page's answer goes on to the handler that waits for it from an event of its own. A window
// destroyed in between takes its browsers with it, and the handler must not go on in a window that
// is gone: it ends there, with an error that no box shows (its window is gone).
QCoro::Task<QString> answerWhileTheBrowserLives(QPointer<BrowserEngine> engine, QCoro::Task<QString> access)
{
    QString answer = co_await access;
    if (!engine)
        throw DomError::browserGone();
    co_return answer;
}
} // namespace

// Not a coroutine itself: the engine's coroutine gets copies of the path and name, so the access does
// not depend on this object, which is often a temporary of the awaiting expression.
QCoro::Task<QString> DomObject::get(const QString &memberName) const
{
    return answerWhileTheBrowserLives(m_engine, liveEngine()->readMember(m_path, memberName));
}

BrowserEngine *DomObject::liveEngine() const
{
    if (!m_engine)
        throw DomError::browserGone();
    return m_engine.data();
}

} // namespace browser
